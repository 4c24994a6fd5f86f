// The data table as the shell reaches it: the six variables the two share, and the table itself,
// which keeps its tables and the editor's state for the whole run of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/console.h"
#include "spreadma/data/table_model.h"

namespace spreadma {

// The six variables the shell shares with the table on every call (16-bit as the shell keeps them).
struct SharedVariables {
  std::int16_t MaxRows = 100;
  std::int16_t ColumnWidth = 9;
  std::int16_t TableState = 0;  // 0 create + draw, 1 keep data + draw, 2 in place
  std::int16_t TableCommand = -999;
  std::int16_t DataSaved = 1;  // 1 no unsaved changes, 0 unsaved
  std::string DataFileName;
};

// Table commands the shell sends (besides the Edit and Statistics command codes).
namespace command {
inline constexpr std::int16_t kFirstCall = -999;  // draw, then show the "IntroScreen" help
inline constexpr std::int16_t kNone = 0;
inline constexpr std::int16_t kLoad = 2;
inline constexpr std::int16_t kSave = 4;
inline constexpr std::int16_t kSaveAs = 5;
inline constexpr std::int16_t kPrintTable = 8;
inline constexpr std::int16_t kDeleteRow = 101;
inline constexpr std::int16_t kDeleteColumn = 102;
inline constexpr std::int16_t kDeleteHereAndDown = 103;
inline constexpr std::int16_t kFind = 104;
inline constexpr std::int16_t kMetaAnalyze = 201;
inline constexpr std::int16_t kInsertT = 204;
inline constexpr std::int16_t kInsertChiSquare = 205;
inline constexpr std::int16_t kMoreResults = 208;  // the more results box, as F6
}  // namespace command

class TableEditor;

// The data table: owns the TableModel and the editor's state for the whole run.
class DataTable {
 public:
  explicit DataTable(console::Console& con);
  ~DataTable();
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  // The table entry routine: draws as TableState asks, acts once on TableCommand, then runs the
  // editing loop until the user turns to the menu bar (Escape, Alt held, a press on row 1).
  void TableEntry(SharedVariables& shared);
  // Called after every accepted change of the study data (typed entry, F2 edit, paste, every
  // table operation, an insert dialog, a successful load), before the loop waits for the next
  // key; the shell uses it to keep the recovery file up to date.
  void SetChangeObserver(std::function<void()> observer);
  const TableModel& Model() const { return model_; }
  TableModel& Model() { return model_; }

 private:
  console::Console& con_;
  TableModel model_;
  std::unique_ptr<TableEditor> editor_;
  std::function<void()> observer_;
  std::string lastFileName_;  // DataFileName as the last call left it
};

}  // namespace spreadma
