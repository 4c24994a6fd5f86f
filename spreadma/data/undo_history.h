// The undo history of the table's data. Every change the user makes is one step, however many
// cells it touches; a step keeps only what it changed, compactly: the rows it changed as they
// were, a column as runs of equal cells, or a row taken out of or put into the table (rather
// than every row the move shifted). Undo puts a step's rows back and keeps what it took away,
// so redo can do the step again; nothing is kept twice. Pure data: nothing here touches the
// screen.
//
// A step is recorded in three moves: Begin names it, Remember... calls keep what is about to
// change (before it changes), Commit ends it. A step that remembered nothing is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "spreadma/data/row_text.h"
#include "spreadma/data/table_data.h"

namespace spreadma {

struct TableData;

// Everything the table keeps for one study row (its values, flags, label and further
// columns): what an undo puts back, bit for bit.
struct RowSnapshot {
  ValueRow values = BlankRow();
  OriginRow origins{};
  RowText text;
};

// The whole row as it is, and the row put back whole (CopyRow and PutRow are the one place
// that knows what a row holds).
RowSnapshot CopyRow(const TableData& data, int row);
void PutRow(TableData& data, int row, const RowSnapshot& snapshot);
// True when the row holds nothing: every cell empty, every flag 0, no text.
bool RowIsEmpty(const TableData& data, int row);

// What the user did; with the step's place it names the step ("entry in row 12, t").
enum class StepKind : std::uint8_t {
  kEntry,            // a typed entry and the row conversion it caused
  kEdit,             // F2
  kPaste,            // F10 / Insert, from the cell clipboard
  kPasteBlock,       // a pasted block of several cells
  kCut,              // F9 / Delete
  kFill,             // F5
  kEraseColumn,      // F12
  kEraseRows,        // F11
  kDeleteRow,        // F7
  kInsertRow,        // F8
  kInsertT,          // Statistics > t from M∙SD∙N
  kInsertChiSquare,  // Statistics > X² from Counts
  kReportedResult,   // Statistics > Reported Result
  kLabel,            // a study label or the row's further columns
};

// Where a step happened: the cursor goes there when the step is undone or redone.
struct StepPlace {
  StepKind kind = StepKind::kEntry;
  int row = 1;
  int column = 1;
  int lastRow = 0;  // a block's last row (0: one row)
};

// The step's name on the status line, "entry in row 12, t" (code page 437 text).
std::string StepName(const StepPlace& place);

class UndoHistory {
 public:
  // At least this many steps are kept; older ones are dropped first, also when the steps kept
  // take more than kMaxBytes (the newest step is always kept).
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

  // Opens a step (a step still open is committed first).
  void Begin(const TableData& data, StepPlace place);
  bool Recording() const { return open_.has_value(); }
  // Keeps the row as it is now, once per step (later calls for the same row keep nothing).
  // Does nothing while no step is open, and for rows outside the table.
  void RememberRow(const TableData& data, int row);
  // Keeps every row from `first` to the last that holds anything (F11).
  void RememberRowsFrom(const TableData& data, int first);
  // Keeps the column's cells of every study row (F5, F12).
  void RememberColumn(const TableData& data, int column);
  // The step is about to take row `row` out of the table, moving the rows below it up and
  // leaving the last row empty (F7).
  void RememberRemoval(const TableData& data, int row);
  // The step is about to put a row in at `row`, moving that row and the ones below it down;
  // the last row falls off, or the table grows by one row (F8).
  void RememberInsertion(const TableData& data, int row);
  // The step is about to grow or shrink the table (new rows empty): the row count comes back
  // on undo. Remember the rows the step then fills after this call.
  void RememberResize(const TableData& data);
  // Ends the open step: kept when it remembered anything (the steps that could be redone are
  // then gone), dropped otherwise.
  void Commit(const TableData& data);
  // Ends the open step without keeping it: the action changed nothing after all.
  void Abandon();

  // Undoes the newest step, or redoes the step undone last; false when there is none. place
  // tells where the step happened.
  bool Undo(TableData& data, StepPlace& place);
  bool Redo(TableData& data, StepPlace& place);
  const StepPlace* NextUndo() const;
  const StepPlace* NextRedo() const;
  std::size_t UndoCount() const { return undo_.size(); }
  std::size_t RedoCount() const { return redo_.size(); }

  // Forgets every step (a load, New Data, Exit): the data as it is now is where it starts.
  void Clear();
  // The data as it is now is what was last saved; an undo or redo that comes back to it makes
  // the data saved again.
  void MarkSaved();
  // No state the history reaches is known to be saved (a failed save, results computed anew).
  void ForgetSaved() { saved_.reset(); }
  bool AtSaved() const { return saved_ && *saved_ == Current(); }

  // True when older steps were dropped since the last Clear; the note about it is given once.
  bool Dropped() const { return dropped_; }
  bool TakeDroppedNote();
  // The memory the steps take (their own and what they keep), in bytes.
  std::size_t Bytes() const { return bytes_; }

  // One cell of a column, and a run of equal cells (count rows).
  struct CellRun {
    float value;
    std::int16_t origin;
    std::uint16_t count;
  };
  struct RowsChange {
    std::vector<std::pair<int, RowSnapshot>> rows;  // swapped with the table's
  };
  struct ColumnChange {
    int column = 1;
    std::vector<CellRun> runs;  // rows 1 to MaxRows; swapped with the table's
  };
  struct ShiftChange {
    int row = 1;
    bool removesNext = false;  // applying it takes the row out (else puts `moved` in)
    bool resizes = false;      // the table grows on the insertion, shrinks on the removal
    int rowsBefore = 0;        // while recording: MaxRows before the step
    RowSnapshot moved;         // the row put in or taken out
    RowSnapshot last;          // the last row an insertion pushed off
  };
  struct ResizeChange {
    int rows = 0;  // the row count applying it gives; swapped with the table's
  };
  using Change = std::variant<RowsChange, ColumnChange, ShiftChange, ResizeChange>;

 private:
  struct Step {
    // Declared, so that std::optional<Step> below can tell it is default-constructible before
    // the class is complete (clang asks while the enclosing class is still being read).
    Step() {}
    StepPlace place;
    std::uint64_t serial = 0;
    std::vector<Change> changes;
    std::size_t bytes = 0;
  };

  std::uint64_t Current() const { return undo_.empty() ? base_ : undo_.back().serial; }
  void DropOldest();
  static void Apply(TableData& data, Change& change);
  static std::size_t BytesOf(Step& step);

  std::deque<Step> undo_;
  std::vector<Step> redo_;
  std::optional<Step> open_;
  std::unordered_set<int> remembered_;  // rows kept by the open step's last RowsChange
  bool rowsOpen_ = false;               // RememberRow may add to that change
  std::uint64_t next_ = 1;
  std::uint64_t base_ = 0;  // the state before the oldest step kept
  std::optional<std::uint64_t> saved_;
  std::size_t bytes_ = 0;
  bool dropped_ = false;
  bool droppedNoted_ = false;
};

}  // namespace spreadma
