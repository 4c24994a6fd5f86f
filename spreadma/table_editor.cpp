#include "spreadma/table_editor.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "console/event.h"
#include "dialogma/help.h"
#include "spreadma/more_results_window.h"
#include "spreadma/study_label.h"
#include "spreadma/table_csv.h"
#include "spreadma/table_ops.h"

namespace spreadma {

namespace {

using namespace place;
namespace scan = console::scan;

constexpr int kTextCursorStartLine = 7;
constexpr int kWheelRows = 3;  // rows a notch of the mouse wheel scrolls
constexpr char kCtrlL = 12;
constexpr std::string_view kRedrawStatus = "Screen Redraw is Complete";

// A control character typed (Ctrl+letter, Backspace) that is not Tab, Enter or Escape.
bool IsControlKey(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u < 32 && u != console::key::kTab && u != console::key::kEnter &&
         u != console::key::kEscape;
}

}  // namespace

TableEditor::TableEditor(console::Console& con, TableModel& model)
    : con_(con), model_(model), reporter_(con), view_(con, model) {}

void TableEditor::Redraw() {
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

stats::EntryResult TableEditor::EnterValue(int row, int column, float value,
                                           const stats::EntryOptions& options) {
  model_.history().RememberRow(model_.data(), row);
  return stats::EnterValue(model_.values(), model_.origins(), row, column, value, options,
                           reporter_);
}

void TableEditor::Run(SharedVariables& shared, const std::function<void(DataChange)>& observer) {
  shared_ = &shared;
  observer_ = observer;
  Start();
  Loop();
  FlushChanges();
}

// Starts a run of the editor: sets the text cursor's shape, shows the mouse, draws the window
// when TableState asks for it (and marks it drawn), draws the contents, and on the program's
// first call shows the introduction help.
void TableEditor::Start() {
  auto& scr = con_.screen();
  scr.SetCursorShape(kTextCursorStartLine, scr.CursorState().endLine);
  con_.MouseShow();
  repeatK_ = 0.0f;
  if (shared_->TableState == 0 || shared_->TableState == 1) {
    model_.SetHeadingsAndDecimals();
    view_.DrawWindow(shared_->DataFileName);
    model_.ResetView();
    con_.ShowStatus(afterDrawing_.empty() ? std::string_view(kIntroStatus)
                                          : std::string_view(afterDrawing_));
    shared_->TableState = 2;
  }
  afterDrawing_.clear();
  DrawContents();
  if (shared_->TableCommand == command::kFirstCall) {
    con_.ShowStatus(kIntroStatus);
    shared_->TableCommand = 0;
    dialogma::ShowHelp(con_, "IntroScreen");
  }
}

void TableEditor::DrawContents() {
  model_.ComputeLayout();
  KeepViewInTable();
  con_.screen().ShowCursor(false);
  view_.DrawMenuBarLine();
  view_.DrawHeadingRow();
  view_.DrawStudyRows();
  view_.DrawEntryLine();
  view_.DrawHighlight();
  view_.DrawResultRows();
}

// The view state kept from an earlier call may not fit a table that has since changed its row
// count or its column widths: the cursor stays in the table and its column in the window.
void TableEditor::KeepViewInTable() {
  ViewState& v = View();
  const int maxRows = model_.MaxRows();
  v.cursor_row = static_cast<std::int16_t>(std::clamp<int>(v.cursor_row, 1, maxRows));
  v.cursor_column = static_cast<std::int16_t>(std::clamp<int>(v.cursor_column, 1, 8));
  v.top_row = static_cast<std::int16_t>(
      std::clamp<int>(v.top_row, std::max(1, v.cursor_row - 14), v.cursor_row));
  v.top_row = static_cast<std::int16_t>(std::min<int>(v.top_row, std::max(1, maxRows - 14)));
  v.left_column = static_cast<std::int16_t>(std::clamp<int>(v.left_column, 1, v.cursor_column));
  const auto& start = model_.column_start();
  const auto& width = model_.column_widths();
  while (start[v.cursor_column] + width[v.cursor_column] - start[v.left_column] > 74 &&
         v.left_column < v.cursor_column) {
    ++v.left_column;
  }
}

// The user's action is over: its undo step ends, then the shell hears of the change.
void TableEditor::FlushChanges() {
  model_.history().Commit(model_.data());
  if (!changed_) return;
  const DataChange kind = *changed_;
  changed_.reset();
  if (observer_) observer_(kind);
}

// The first pass's command: true when it was one of the table's (scan then holds the key it
// stands for, 0 for none), false when the pass should wait for input.
bool TableEditor::FirstPassCommand(int& scan) {
  scan = 0;
  switch (shared_->TableCommand) {
    case command::kPrintTable:
      PrintTable(*this);
      return true;
    case command::kDeleteRow:
      scan = scan::kF7;
      return true;
    case command::kDeleteColumn:
      scan = scan::kF12;
      return true;
    case command::kDeleteHereAndDown:
      scan = scan::kF11;
      return true;
    case command::kFind:
      scan = scan::kF4;
      return true;
    case command::kStudyLabel:
      EditStudyLabel(*this);
      return true;
    case command::kMetaAnalyze:
      scan = scan::kF3;
      return true;
    case command::kMoreResults:
      scan = scan::kF6;
      return true;
    case command::kInsertT:
      scan = InsertStatistic(kT);
      return true;
    case command::kInsertChiSquare:
      scan = InsertStatistic(kX2);
      return true;
    case command::kUndo:
    case command::kRedo:
      UndoOrRedo(shared_->TableCommand == command::kRedo);
      return true;
    case command::kReportedResult:
      scan = EnterReportedResult();
      return true;
    default:
      return false;
  }
}

// Waits for the user: sleeps until a key waits, an Alt key is held or a mouse button is down. An
// Alt key is looked at before the key is read, so the shell's menu bar gets it.
TableEditor::Input TableEditor::WaitForInput(std::string& key) {
  FlushChanges();
  while (true) {
    if (con_.AltHeld()) {
      con_.HoldAltKey();  // the following hand-overs end on it too, until the menu bar has it
      return Input::kLeave;
    }
    key = con_.InKey();
    if (!key.empty()) return Input::kKey;
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    if (buttons != 0) return Input::kMouse;
    // A block pasted while the table waits for its next key comes as one (PasteBlock); one
    // pasted while an entry or a box is open is typed there.
    con_.TakeBlockPastes(true);
    con_.WaitForInput();
    con_.TakeBlockPastes(false);
  }
}

void TableEditor::Loop() {
  auto& scr = con_.screen();
  bool first = true;
  while (true) {
    con_.MouseShow();
    scr.Locate(kEntryRow, kEntryValueColumn);
    scr.ShowCursor(true);
    std::string key;
    int scan = 0;
    bool fromMouse = false;
    const std::uint64_t before = scr.Version();
    bool waited = false;
    if (!(first && FirstPassCommand(scan))) {
      const Input input = WaitForInput(key);
      if (input == Input::kLeave) return;
      if (input == Input::kMouse) {
        fromMouse = true;
        const Input outcome = HandleMouse(scan);
        if (outcome == Input::kLeave) return;
        if (outcome == Input::kMouse) waited = true;  // a cell was chosen and the delay ran
        if (con_.AltHeld()) {
          con_.HoldAltKey();
          return;
        }
      } else if (key.size() == 1 &&
                 (key[0] == console::key::kCtrlZ || key[0] == console::key::kCtrlY)) {
        UndoOrRedo(key[0] == console::key::kCtrlY);
      } else if (key.size() == 1 && key[0] == console::key::kTab) {
        scan = console::key::kTab;
      } else if (key.size() == 1 && key[0] == console::key::kCtrlE) {
        EditStudyLabel(*this);
      } else if (key.size() == 1 && IsControlKey(key[0])) {
        ControlKey(key[0]);
      } else if (key.size() == 1 && key[0] != console::key::kEnter &&
                 key[0] != console::key::kEscape) {
        scan = CellEntry(key[0]);
      } else if (key.size() == 2 && key[0] == '\0') {
        scan = static_cast<unsigned char>(key[1]);
      }
    }
    first = false;
    shared_->TableCommand = 0;
    if (scan != 0) Dispatch(scan);
    scr.SetCursorShape(kTextCursorStartLine, scr.CursorState().endLine);
    if (repeatMode_ > 0) waited = RepeatDelay() || waited;
    // A held button whose action changed nothing (an arrow at the end of its way, a dead part
    // of a bar) waits for the next event instead of polling.
    if (fromMouse && !waited && scr.Version() == before) con_.WaitForInput();
    if (key.size() == 1 && key[0] == console::key::kEscape) return;
  }
}

// A control key: Ctrl+L draws the screen anew, as Tools > ReDraw Screen does, and sends all of
// it to the terminal; any other control key has no use in the table and only beeps (it starts
// no entry and leaves the status line as it is).
void TableEditor::ControlKey(char c) {
  if (c != kCtrlL) {
    Beep();
    return;
  }
  con_.MouseHide();
  view_.DrawWindow(shared_->DataFileName);
  DrawContents();
  con_.ShowStatus(kRedrawStatus);
  con_.RepaintTerminal();
  con_.MouseShow();
}

// Dispatches an extended key by its scan code: the table operations first, then the editor's
// own keys; any other key does nothing.
void TableEditor::Dispatch(int scan) {
  if (RunTableOperation(*this, scan)) return;
  DispatchOwnKey(scan);
}

bool TableEditor::DispatchOwnKey(int scan) {
  struct Entry {
    int scan;
    void (*act)(TableEditor&);
  };
  static constexpr std::array<Entry, 19> kKeys = {{
      {scan::kDown, [](TableEditor& e) { e.Down(); }},
      {scan::kUp, [](TableEditor& e) { e.Up(); }},
      {scan::kLeft, [](TableEditor& e) { e.Left(false); }},
      {scan::kShiftTab, [](TableEditor& e) { e.Left(true); }},
      {scan::kRight, [](TableEditor& e) { e.Right(false); }},
      {console::key::kTab, [](TableEditor& e) { e.Right(true); }},
      {scan::kPgUp, [](TableEditor& e) { e.PageUp(); }},
      {scan::kPgDn, [](TableEditor& e) { e.PageDown(); }},
      {scan::kHome, [](TableEditor& e) { e.Home(); }},
      {scan::kEnd, [](TableEditor& e) { e.End(); }},
      {scan::kF1, [](TableEditor& e) { e.Help(); }},
      {scan::kF2, [](TableEditor& e) { e.Dispatch(e.CellEdit()); }},
      {scan::kF3, [](TableEditor& e) { e.MetaAnalyze(); }},
      {scan::kF6, [](TableEditor& e) { e.MoreResults(); }},
      {scan::kAltBackspace, [](TableEditor& e) { e.UndoOrRedo(false); }},
      {scan::kWheelUp, [](TableEditor& e) { e.Wheel(-kWheelRows); }},
      {scan::kWheelDown, [](TableEditor& e) { e.Wheel(kWheelRows); }},
      {scan::kPastedBlock, [](TableEditor& e) { e.PasteBlock(); }},
      {0, nullptr},
  }};
  for (const Entry& entry : kKeys) {
    if (entry.act != nullptr && entry.scan == scan) {
      entry.act(*this);
      return true;
    }
  }
  return false;
}

void TableEditor::MoreResults() {
  const TableData& data = model_.data();
  ShowMoreResults(con_, data.values, [&data](int row) { return StudyName(data, row); });
}

void TableEditor::Down() {
  ViewState& v = View();
  if (v.cursor_row >= model_.MaxRows()) return;
  view_.RemoveHighlight();
  ++v.cursor_row;
  view_.DrawEntryLine();
  if (v.cursor_row - v.top_row == kRowsShown) {
    ++v.top_row;
    con_.MouseHide();
    con_.screen().ScrollAreaUp(kFirstStudyRow, 2, kLastStudyRow, kDataRight, 1);
    view_.DrawRow(v.top_row + kRowsShown - 1, kLastStudyRow);
    con_.MouseShow();
  }
  view_.DrawHighlight();
}

// A notch of the mouse wheel: the window moves rows study rows (up when negative) and the cursor
// with it, keeping its place in the window; where the window can move no further, the cursor
// alone moves. Only the rows that come into view are drawn.
void TableEditor::Wheel(int rows) {
  ViewState& v = View();
  const int maxRows = model_.MaxRows();
  const int top = std::clamp(v.top_row + rows, 1, std::max(1, maxRows - (kRowsShown - 1)));
  const int moved = top - v.top_row;
  const int cursor = std::clamp(v.cursor_row + (moved != 0 ? moved : rows), std::max(1, top),
                                std::min(maxRows, top + kRowsShown - 1));
  if (moved == 0 && cursor == v.cursor_row) return;
  view_.RemoveHighlight();
  v.cursor_row = static_cast<std::int16_t>(cursor);
  if (moved != 0) {
    const int n = std::abs(moved);
    con_.MouseHide();
    auto& scr = con_.screen();
    if (moved > 0) {
      scr.ScrollAreaUp(kFirstStudyRow, 2, kLastStudyRow, kDataRight, n);
    } else {
      scr.ScrollAreaDown(kFirstStudyRow, 2, kLastStudyRow, kDataRight, n);
    }
    v.top_row = static_cast<std::int16_t>(top);
    for (int i = 0; i < n; ++i) {
      const int shown = moved > 0 ? kRowsShown - n + i : i;  // 0 is the first row shown
      view_.DrawRow(top + shown, kFirstStudyRow + shown);
    }
    con_.MouseShow();
  }
  view_.DrawEntryLine();
  view_.DrawHighlight();
}

void TableEditor::Up() {
  ViewState& v = View();
  if (v.cursor_row <= 1) return;
  view_.RemoveHighlight();
  --v.cursor_row;
  view_.DrawEntryLine();
  if (v.top_row > v.cursor_row) {
    --v.top_row;
    con_.MouseHide();
    con_.screen().ScrollAreaDown(kFirstStudyRow, 2, kLastStudyRow, kDataRight, 1);
    view_.DrawRow(v.top_row, kFirstStudyRow);
    con_.MouseShow();
  }
  view_.DrawHighlight();
}

// The data area moves right by the width of the column coming into view at the left.
void TableEditor::ScrollRightOneColumn() {
  ViewState& v = View();
  con_.MouseHide();
  con_.screen().ScrollAreaRight(kFirstStudyRow, kDataLeft, kLastStudyRow, kDataRight,
                                model_.column_widths()[v.cursor_column]);
  con_.MouseShow();
  --v.left_column;
  view_.DrawHeadingRow();
  view_.DrawStudyRows();
}

void TableEditor::Left(bool shiftTab) {
  ViewState& v = View();
  if (v.cursor_column > 1) {
    view_.RemoveHighlight();
    --v.cursor_column;
    view_.DrawEntryLine();
    if (v.left_column > v.cursor_column) ScrollRightOneColumn();
    view_.DrawHighlight();
    return;
  }
  if (!shiftTab) return;
  view_.RemoveHighlight();
  v.cursor_column = 8;
  --v.cursor_row;
  if (v.cursor_row < 1) {
    v.cursor_row = 1;
    v.cursor_column = 1;
  }
  if (v.cursor_row < v.top_row) {
    v.top_row = v.cursor_row;
    view_.DrawStudyRows();
  }
  view_.DrawEntryLine();
  BringCursorColumnIntoView();
  if (v.left_column > v.cursor_column) ScrollRightOneColumn();
  view_.DrawHighlight();
}

void TableEditor::Right(bool tab) {
  ViewState& v = View();
  if (v.cursor_column < 8) {
    view_.RemoveHighlight();
    ++v.cursor_column;
    view_.DrawEntryLine();
    BringCursorColumnIntoView();
    view_.DrawHighlight();
    return;
  }
  if (!tab) return;
  view_.RemoveHighlight();
  v.cursor_column = 1;
  if (v.cursor_row >= model_.MaxRows()) {  // counted in 16 bits: never past the last row
    v.cursor_row = static_cast<std::int16_t>(model_.MaxRows());
    v.cursor_column = 8;
  } else {
    ++v.cursor_row;
  }
  if (v.cursor_row - v.top_row == kRowsShown) {
    ++v.top_row;
    view_.DrawStudyRows();
  }
  view_.DrawEntryLine();
  BringCursorColumnIntoView();
  // At the last row the cursor stays in column N, which must stay in the window.
  if (v.left_column > 1 && v.cursor_column == 1) {
    v.left_column = 1;
    view_.DrawHeadingRow();
    view_.DrawStudyRows();
  }
  view_.DrawHighlight();
}

void TableEditor::PageUp() {
  ViewState& v = View();
  if (v.top_row - kWindowHeight - 2 < 1) {
    v.cursor_row = static_cast<std::int16_t>(v.cursor_row - v.top_row + 1);
    v.top_row = 1;
  } else {
    v.cursor_row = static_cast<std::int16_t>(v.cursor_row - kRowsShown);
    v.top_row = static_cast<std::int16_t>(v.top_row - kRowsShown);
  }
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

void TableEditor::PageDown() {
  ViewState& v = View();
  const int maxRows = model_.MaxRows();
  if (maxRows < v.top_row + 2 * kRowsShown) {
    v.cursor_row = static_cast<std::int16_t>(v.cursor_row - v.top_row + maxRows - 14);
    v.top_row = static_cast<std::int16_t>(maxRows - 14);
  } else {
    v.cursor_row = static_cast<std::int16_t>(v.cursor_row + kRowsShown);
    v.top_row = static_cast<std::int16_t>(v.top_row + kRowsShown);
  }
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

void TableEditor::Home() {
  view_.RemoveHighlight();
  View() = ViewState{};
  view_.DrawHeadingRow();
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

void TableEditor::End() {
  view_.RemoveHighlight();
  ViewState& v = View();
  v.top_row = static_cast<std::int16_t>(model_.MaxRows() - 14);
  v.left_column = 1;
  v.cursor_row = static_cast<std::int16_t>(model_.MaxRows());
  v.cursor_column = 1;
  view_.DrawHeadingRow();
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

// Moves LeftColumn right until the cursor column ends within the 74 columns of the data area,
// scrolling the area left by the first column that leaves it.
void TableEditor::BringCursorColumnIntoView() {
  ViewState& v = View();
  const auto& start = model_.column_start();
  const auto& width = model_.column_widths();
  const int before = v.left_column;
  while (start[v.cursor_column] + width[v.cursor_column] - start[v.left_column] > 74) {
    if (v.left_column == before) {
      con_.MouseHide();
      con_.screen().ScrollAreaLeft(kFirstStudyRow, kDataLeft, kLastStudyRow, kDataRight,
                                   width[v.left_column]);
      con_.MouseShow();
    }
    ++v.left_column;
  }
  if (v.left_column != before) {
    view_.DrawHeadingRow();
    view_.DrawStudyRows();
  }
}

}  // namespace spreadma
