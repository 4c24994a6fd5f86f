// The table editor: draws the table's contents, acts once on the shell's command and runs the
// editing loop (cursor keys, cell entry, F2 edit, F3 combination, the mouse) until the user
// turns to the menu bar. It is also the context the table operations work through.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "reported/table_cells.h"
#include "spreadma/console_reporter.h"
#include "spreadma/editor_context.h"
#include "spreadma/table_view.h"

namespace spreadma {

// The entry text a cell entry starts with, and the message when it cannot start a number.
inline constexpr std::string_view kValidFirstCharacters = "+-.0123456789";
inline constexpr std::string_view kNumbersOnlyMessage =
    "  Enter numbers only (such as 17 -1.43 +98 .00083 1.243e-7  -5.275999E11)      ";
inline constexpr std::string_view kIntroStatus =
    "F1=KeyChart   Arrows=MoveCursor   NumberKeys=AddDatum   Alt=Menu";

class TableEditor final : public EditorContext {
 public:
  TableEditor(console::Console& con, TableModel& model);

  // One run of the editor for the shared variables: draws, acts on TableCommand in the first
  // pass and edits until Escape, Alt held or a press on row 1. observer (may be empty) is called
  // after changes of the study data, before the loop waits again, with the kind of the last one.
  void Run(SharedVariables& shared, const std::function<void(DataChange)>& observer);
  // Asks for the change observer to be called before the loop next waits (or when it ends);
  // the latest kind marked is the one it gets.
  void MarkChanged(DataChange kind = DataChange::kEdited) { changed_ = kind; }
  // A status text to show once the window is drawn anew at the next start, in place of the key
  // help (a save's "File ... Saved", which the redraw would otherwise cover at once).
  void ShowAfterDrawing(std::string text) { afterDrawing_ = std::move(text); }
  // Enters cells into the cursor's row as typed (each checked, converting the row), makes the
  // next row the cursor's row and tells the change observer at once; draws nothing. For
  // entries made while the editor does not run (the viewer's list of reported results).
  // Returns the row the cells went into.
  int EnterAtCursorRow(const std::vector<reported::TableCell>& cells);
  int RepeatMode() const { return repeatMode_; }
  float RepeatCounter() const { return repeatK_; }

  // EditorContext.
  console::Console& Con() override { return con_; }
  TableModel& Model() override { return model_; }
  SharedVariables& Shared() override { return *shared_; }
  stats::Reporter& Reporter() override { return reporter_; }
  void RemoveHighlight() override { view_.RemoveHighlight(); }
  void DrawHighlight() override { view_.DrawHighlight(); }
  void DrawEntryLine() override { view_.DrawEntryLine(); }
  void DrawHeadingRow() override { view_.DrawHeadingRow(); }
  void DrawStudyRows() override { view_.DrawStudyRows(); }
  void DrawResultRows() override { view_.DrawResultRows(); }
  void Redraw() override;
  void ShowStatus(std::string_view text) override { con_.ShowStatus(text); }
  void Beep() override { con_.Tone(450, 2); }
  void NotifyChanged() override { MarkChanged(); }
  void BeginStep(const StepPlace& place) override;
  stats::EntryResult EnterValue(int row, int column, float value,
                                const stats::EntryOptions& options) override;

 private:
  // What a pass of the loop got from the user.
  enum class Input { kKey, kMouse, kLeave };

  void Start();
  void DrawContents();
  void Loop();
  bool FirstPassCommand(int& scan);
  Input WaitForInput(std::string& key);
  void FlushChanges();
  void Dispatch(int scan);
  void ControlKey(char c);
  bool DispatchOwnKey(int scan);

  // Navigation (the key table).
  void Down();
  void Up();
  void Wheel(int rows);
  void Left(bool shiftTab);
  void Right(bool tab);
  void PageUp();
  void PageDown();
  void Home();
  void End();
  void BringCursorColumnIntoView();
  void ScrollRightOneColumn();
  void KeepViewInTable();

  // Undo and redo (undo_keys.cpp).
  void UndoOrRedo(bool redo);
  void ShowStepPlace(const StepPlace& place);

  // Entry and editing (cell_entry.cpp).
  int CellEntry(char first);
  int CellEdit();
  void BeginCellStep(StepKind kind);
  int AcceptEdit(const std::string& buffer, int exitKey, float value,
                 const stats::EntryOptions& options);
  int RunField(std::string& buffer, bool numbersOnly);
  void MetaAnalyze();
  // F6: the window of the more results, the studies named by their labels.
  void MoreResults();
  int InsertStatistic(int column);
  int EnterReportedResult();
  void Help();

  // Pasted blocks (editor_paste.cpp).
  void PasteBlock();
  bool AskOnStatusLine(const std::string& question);

  // The mouse (editor_mouse.cpp).
  Input HandleMouse(int& scan);
  void SelectCell(int row, int col);
  bool RepeatDelay();

  ViewState& View() { return model_.view(); }

  console::Console& con_;
  TableModel& model_;
  ConsoleReporter reporter_;
  TableView view_;
  SharedVariables* shared_ = nullptr;
  std::function<void(DataChange)> observer_;
  std::optional<DataChange> changed_;  // a change not yet reported
  std::string afterDrawing_;           // see ShowAfterDrawing
  std::string reportedSentence_;       // the last sentence of the Reported Result box
  int repeatMode_ = 0;                 // set by a press on a scroll bar, kept until the next one
  float repeatK_ = 0.0f;               // the repeat counter k, 0 at every start
};

}  // namespace spreadma
