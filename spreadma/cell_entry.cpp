// The editor's cell entry, F2 edit, accepting an edit, F1, F3 and the insert commands.
#include <cstdlib>
#include <cstring>

#include "console/input_controls.h"
#include "dialogma/help.h"
#include "spreadma/data/number_text.h"
#include "spreadma/insert_dialogs.h"
#include "spreadma/reported_dialog.h"
#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/table_editor.h"

namespace spreadma {

namespace {

using namespace place;

constexpr std::size_t kEntryWidth = 15;
constexpr int kEntryCursorColumn = 3;  // clamped by the field to its first cell
constexpr std::string_view kEditStatus = "Edit number with:  Delete Backspace Alt-C Alt-R Esc";

bool IsValidFirst(char c) {
  return kValidFirstCharacters.find(c) != std::string_view::npos;
}

// The number a buffer reads as, kept within what a cell can store: a number below the most
// negative storable single would read back from a file as an empty cell.
float CellNumber(std::string_view text) {
  const float v = ReadSingle(text);
  return v < stats::kLowestStorable ? stats::kLowestStorable : v;
}

std::string Trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The number text without the sign character, as the entry line and F2 show it.
std::string EntryText(float value) {
  return BareNumberText(value);
}

}  // namespace

// Runs the 15-cell field on the entry line; an exit by a mouse click counts as Enter.
int TableEditor::RunField(std::string& buffer, bool numbersOnly) {
  con_.screen().ShowCursor(false);
  console::FieldOptions options;
  options.numbersOnly = numbersOnly;
  options.upperCase = false;
  options.exitAttr = console::attr::kWhiteOnBlue;
  options.editAttr = console::attr::kBlackOnGrey;
  int trimmed = 0, exitKey = 0, row = kEntryRow, col = kEntryValueColumn;
  int cursorCol = kEntryCursorColumn;
  console::EditField(con_, buffer, trimmed, exitKey, options, row, col, cursorCol);
  return exitKey >= console::exitcode::kLeftClick ? console::key::kEnter : exitKey;
}

// A cell entry started by the character first; returns the key to dispatch next. The
// character goes in front of any keys typed after it, so a quick "2.5" and Enter arrive whole.
int TableEditor::CellEntry(char first) {
  const bool numbersOnly = IsValidFirst(first);
  if (!numbersOnly) {
    Beep();
    con_.screen().WriteTextAt(kNumbersOnlyMessage, console::kRows, 1, console::attr::kBlackOnGrey);
  }
  std::string buffer(kEntryWidth, ' ');
  con_.PushKeyFront(std::string(1, first));
  const int exitKey = RunField(buffer, numbersOnly);
  BeginCellStep(StepKind::kEntry);
  // The buffer's number (0 when it holds none) goes through the entry rules and, when they
  // accept it, converts the row; Escape cancels all of that (see AcceptEdit).
  return AcceptEdit(buffer, exitKey, CellNumber(buffer), stats::EntryOptions{});
}

// F2: edits the cell's unrounded number text; the row is not converted.
int TableEditor::CellEdit() {
  con_.ShowStatus(kEditStatus);
  const ViewState& v = View();
  const float value = model_.values()[static_cast<std::size_t>(v.cursor_row)]
                                     [static_cast<std::size_t>(v.cursor_column)];
  std::string buffer = value == BlankValue ? std::string() : EntryText(value);
  buffer.resize(std::max(buffer.size(), kEntryWidth), ' ');
  const int exitKey = RunField(buffer, false);
  BeginCellStep(StepKind::kEdit);
  stats::EntryOptions edit;
  edit.check = false;
  edit.convert = false;
  return AcceptEdit(buffer, exitKey, CellNumber(buffer), edit);
}

// Accepting an edit: the data is marked unsaved and, unless the edit was left with Escape, value
// is entered into the cursor cell with options (EnterValue) while the cell keeps the buffer's
// number, or becomes empty when the buffer does not start as a number. Returns the key that
// ended the edit, to be carried out.
int TableEditor::AcceptEdit(const std::string& buffer, int exitKey, float value,
                            const stats::EntryOptions& options) {
  shared_->DataSaved = 0;
  // Ctrl+Z while a number is typed takes the typing back, as Escape does.
  if (exitKey == console::key::kCtrlZ) exitKey = console::key::kEscape;
  const int next = std::abs(exitKey);
  if (exitKey == console::key::kEscape) {
    view_.DrawEntryLine();
    return next;
  }
  const std::string text = Trimmed(buffer);
  stats::EntryOptions entry = options;
  entry.kept = !text.empty() && IsValidFirst(text[0]) ? CellNumber(text) : BlankValue;
  const ViewState& v = View();
  EnterValue(v.cursor_row, v.cursor_column, value, entry);
  MarkChanged();
  view_.DrawStudyRows();
  view_.DrawEntryLine();
  if (exitKey == console::key::kEnter) view_.DrawHighlight();
  return next;
}

// Opens the undo step of an entry into the cursor cell.
void TableEditor::BeginCellStep(StepKind kind) {
  const ViewState& v = View();
  BeginStep({kind, v.cursor_row, v.cursor_column, 0});
}

void TableEditor::Help() {
  con_.screen().Locate(kFirstStudyRow, 1);
  dialogma::ShowHelp(con_, "KeyHelp");
}

// F3: combines every study into the result rows and draws them. Results that changed are not
// undone, so no step leads back to the saved data any more.
void TableEditor::MetaAnalyze() {
  const ResultTable before = model_.results();
  stats::CombineStudies(model_.values(), model_.results(), reporter_);
  if (std::memcmp(before.data(), model_.results().data(), sizeof before) != 0)
    model_.history().ForgetSaved();
  view_.DrawResultRows();
  MarkChanged();
}

// The insert commands (command::kInsertT for column t, kInsertChiSquare for X²): the dialog's
// result goes into the cursor's row with origin 2, the row is converted and the entry line is
// accepted as if closed with Enter. Returns the key to dispatch (none when the dialog was cancelled
// or refused).
int TableEditor::InsertStatistic(int column) {
  float value = BlankValue, n = BlankValue;
  if (column == kT) {
    InsertT(con_, reporter_, value, n);
  } else {
    InsertChiSquare(con_, reporter_, value);
  }
  if (value == BlankValue) return 0;
  ViewState& v = View();
  BeginStep(
      {column == kT ? StepKind::kInsertT : StepKind::kInsertChiSquare, v.cursor_row, column, 0});
  model_.history().RememberRow(model_.data(), v.cursor_row);
  const auto row = static_cast<std::size_t>(v.cursor_row);
  model_.origins()[row][static_cast<std::size_t>(column)] = kDerived;
  view_.RemoveHighlight();
  v.cursor_column = static_cast<std::int16_t>(column);
  if (v.left_column > v.cursor_column) {
    v.left_column = v.cursor_column;
    view_.DrawHeadingRow();
    view_.DrawStudyRows();
  }
  BringCursorColumnIntoView();
  std::string buffer = EntryText(value);
  buffer.resize(std::max(buffer.size(), kEntryWidth), ' ');
  con_.screen().WriteTextAt(EntryLabel(v.cursor_row, model_.headings()[column]) + " " + buffer,
                            kEntryRow, 2, console::attr::kKeep);
  // The result is entered unchecked (the dialog checked its own fields) and keeps flag 2; a
  // t's N is stored as it is, and the t converts the row only with an N above 2.
  stats::EntryOptions derived;
  derived.check = false;
  derived.origin = kDerived;
  if (column == kT) {
    stats::EntryOptions stored;
    stored.check = false;
    stored.convert = false;
    EnterValue(v.cursor_row, kN, n, stored);
    derived.convert = n > 2.0f;
  }
  return AcceptEdit(buffer, console::key::kEnter, value, derived);
}

// Statistics > Reported Result: the cells read from the sentence go into the cursor's row as if
// typed (N first, then the statistic, each checked and converting the row), the cursor moves to
// the statistic's column. Returns the key to dispatch (none).
int TableEditor::EnterAtCursorRow(const std::vector<reported::TableCell>& cells) {
  ViewState& v = View();
  const int row = v.cursor_row;
  if (!cells.empty()) BeginStep({StepKind::kReportedResult, row, cells.back().column, 0});
  for (const reported::TableCell& cell : cells) {
    EnterValue(row, cell.column, cell.value, stats::EntryOptions{});
  }
  if (row < model_.MaxRows()) {
    ++v.cursor_row;
    if (v.cursor_row >= v.top_row + kRowsShown) ++v.top_row;
  }
  if (!cells.empty() && shared_ != nullptr) shared_->DataSaved = 0;
  MarkChanged();
  FlushChanges();
  return row;
}

int TableEditor::EnterReportedResult() {
  const std::optional<std::vector<reported::TableCell>> cells =
      AskReportedResult(con_, reportedSentence_);
  if (!cells || cells->empty()) return 0;
  ViewState& v = View();
  BeginStep({StepKind::kReportedResult, v.cursor_row, cells->back().column, 0});
  view_.RemoveHighlight();
  for (const reported::TableCell& cell : *cells) {
    EnterValue(v.cursor_row, cell.column, cell.value, stats::EntryOptions{});
  }
  shared_->DataSaved = 0;
  MarkChanged();
  v.cursor_column = static_cast<std::int16_t>(cells->back().column);
  if (v.left_column > v.cursor_column) {
    v.left_column = v.cursor_column;
    view_.DrawHeadingRow();
  }
  BringCursorColumnIntoView();
  view_.DrawStudyRows();
  view_.DrawEntryLine();
  view_.DrawHighlight();
  return 0;
}

}  // namespace spreadma
