// The table operations as the editor runs them: the questions on row 25, the messages, the
// redraws and the tone around the data operations of row_ops.h, find_datum.h and
// print_table.h. Every operation that changes the study data marks it unsaved and tells the
// shell.
#include "spreadma/table_ops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/event.h"
#include "console/input_controls.h"
#include "dialogma/help.h"
#include "spreadma/data/number_text.h"
#include "spreadma/find_datum.h"
#include "spreadma/print_table.h"
#include "spreadma/row_ops.h"

namespace spreadma {

namespace {

namespace scan = console::scan;

constexpr int kQuestionRow = 25;
constexpr int kQuestionWidth = 79;
constexpr int kTextCursorStartLine = 7;
constexpr int kEntryRow = 3;
constexpr int kFindFieldColumn = 25;
constexpr std::size_t kFindFieldWidth = 15;
constexpr int kFindCursorColumn = 3;  // clamped by the field to its first cell

constexpr std::string_view kFillHint =
    "Enter the (fill) number in the column (to be filled) & highlight with cursor";
constexpr std::string_view kTableFull = "Table Full (32767 Rows): Row Not Inserted";
constexpr std::string_view kPrinterNotResponding = "Printer Not Responding";

// The cursor cell's place in the tables.
struct Cursor {
  int row;
  int column;
};

Cursor At(EditorContext& ctx) {
  const ViewState& v = ctx.Model().view();
  return {v.cursor_row, v.cursor_column};
}

float& CursorValue(EditorContext& ctx) {
  const Cursor c = At(ctx);
  return ctx.Model().values()[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)];
}

const std::string& CursorHeading(EditorContext& ctx) {
  return ctx.Model().headings()[static_cast<std::size_t>(At(ctx).column)];
}

// The undo history of the table.
UndoHistory& History(EditorContext& ctx) {
  return ctx.Model().history();
}

// The study data changed: it is unsaved, and the shell hears of it.
void Changed(EditorContext& ctx) {
  ctx.Shared().DataSaved = 0;
  ctx.NotifyChanged();
}

// The question line's 79 blanks at row 25 in black on grey, the cursor at row 25, column 1.
void BlankQuestionLine(EditorContext& ctx) {
  console::Screen& scr = ctx.Con().screen();
  scr.WriteTextAt(std::string(kQuestionWidth, ' '), kQuestionRow, 1, console::attr::kBlackOnGrey);
  scr.Locate(kQuestionRow, 1);
}

// Asks the question on row 25 with a full-block cursor after it; true only for "Y" or "y".
bool AskYes(EditorContext& ctx, const std::string& question) {
  console::Screen& scr = ctx.Con().screen();
  BlankQuestionLine(ctx);
  scr.WriteTextAt(question, kQuestionRow, 1, console::attr::kBlackOnGrey);
  scr.Locate(kQuestionRow, static_cast<int>(question.size()) + 3);
  scr.SetCursorShape(0, 7);
  scr.ShowCursor(true);
  const std::string key = ctx.Con().WaitKey();
  return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == 'Y';
}

// F5: fills the cursor's column with the cursor cell's value after two questions.
void FillColumnKey(EditorContext& ctx) {
  BlankQuestionLine(ctx);
  const float value = CursorValue(ctx);
  if (value == BlankValue) {
    ctx.ShowStatus(kFillHint);
    return;
  }
  const std::string& heading = CursorHeading(ctx);
  if (AskYes(ctx, "  Set " + heading + " for all branches to " + NumberText(value) + " (Y/N) ?") &&
      AskYes(ctx, "Overwrite all existing " + heading + " data (Y/N) ?")) {
    ctx.BeginStep({StepKind::kFill, At(ctx).row, At(ctx).column, 0});
    History(ctx).RememberColumn(ctx.Model().data(), At(ctx).column);
    FillColumn(ctx.Model().data(), At(ctx).column, value);
    Changed(ctx);
    ctx.ShowStatus("Column Filled");
  }
  console::Screen& scr = ctx.Con().screen();
  scr.SetCursorShape(kTextCursorStartLine, scr.CursorState().endLine);
  BlankQuestionLine(ctx);
  ctx.Redraw();
}

// F12: erases the cursor's column after the question.
void EraseColumnKey(EditorContext& ctx) {
  BlankQuestionLine(ctx);
  BlankQuestionLine(ctx);
  if (AskYes(ctx, "ARE YOU SURE you want to erase the " + CursorHeading(ctx) + " column (Y/N) ?")) {
    ctx.BeginStep({StepKind::kEraseColumn, At(ctx).row, At(ctx).column, 0});
    History(ctx).RememberColumn(ctx.Model().data(), At(ctx).column);
    EraseColumn(ctx.Model().data(), At(ctx).column);
    Changed(ctx);
    ctx.ShowStatus("Column Erased");
  }
  ctx.Redraw();
}

// F11: erases every row from the cursor's row down after the question.
void EraseRowsKey(EditorContext& ctx) {
  BlankQuestionLine(ctx);
  BlankQuestionLine(ctx);
  const int row = At(ctx).row;
  if (AskYes(ctx, "ARE YOU SURE you want to erase all from Row" +
                      NumberText(static_cast<std::int32_t>(row)) + " down (Y/N) ?")) {
    ctx.BeginStep({StepKind::kEraseRows, row, At(ctx).column, 0});
    History(ctx).RememberRowsFrom(ctx.Model().data(), row);
    EraseRowsFrom(ctx.Model().data(), row);
    Changed(ctx);
    ctx.ShowStatus("Rows Erased");
  }
  ctx.Redraw();
}

// F7: deletes the cursor's row into the row clipboard.
void DeleteRowKey(EditorContext& ctx) {
  const int row = At(ctx).row;
  ctx.BeginStep({StepKind::kDeleteRow, row, At(ctx).column, 0});
  History(ctx).RememberRemoval(ctx.Model().data(), row);
  DeleteRow(ctx.Model(), row);
  Changed(ctx);
  ctx.Redraw();
  ctx.ShowStatus("ClipBoard:  Row" + NumberText(static_cast<std::int32_t>(row)));
}

// F8: inserts the row clipboard at the cursor's row; a full table refuses with the tone.
void InsertRowKey(EditorContext& ctx) {
  ctx.BeginStep({StepKind::kInsertRow, At(ctx).row, At(ctx).column, 0});
  History(ctx).RememberInsertion(ctx.Model().data(), At(ctx).row);
  const InsertOutcome outcome = InsertClipboardRow(ctx.Model(), At(ctx).row);
  if (outcome == InsertOutcome::kTableFull) {
    History(ctx).Abandon();
    ctx.Beep();
    ctx.ShowStatus(kTableFull);
    return;
  }
  ctx.Shared().MaxRows = static_cast<std::int16_t>(ctx.Model().MaxRows());
  Changed(ctx);
  ctx.Redraw();
}

// F9 / Delete: cuts the cursor cell into the cell clipboard; an empty cell does nothing.
void CutCellKey(EditorContext& ctx) {
  const Cursor c = At(ctx);
  ctx.BeginStep({StepKind::kCut, c.row, c.column, 0});
  History(ctx).RememberRow(ctx.Model().data(), c.row);
  if (!CutCell(ctx.Model(), c.row, c.column)) {
    History(ctx).Abandon();
    return;
  }
  Changed(ctx);
  ctx.Redraw();
  ctx.ShowStatus("ClipBoard:" + NumberText(ctx.Model().cell_clipboard().value));
}

// F10 / Insert: pastes the cell clipboard into the cursor cell as a typed entry and converts
// the row; an empty clipboard does nothing.
void PasteCellKey(EditorContext& ctx) {
  const Cursor c = At(ctx);
  ctx.BeginStep({StepKind::kPaste, c.row, c.column, 0});
  History(ctx).RememberRow(ctx.Model().data(), c.row);
  if (!PasteCell(ctx.Model(), c.row, c.column, ctx.Reporter())) {
    History(ctx).Abandon();
    return;
  }
  Changed(ctx);
  ctx.Redraw();
  ctx.ShowStatus("ClipBoard:" + NumberText(ctx.Model().cell_clipboard().value));
}

// A 78-character line at row 3 holding text from the left, the attributes on screen kept.
void WriteEntryLine(EditorContext& ctx, std::string text) {
  text.resize(78, ' ');
  ctx.Con().screen().WriteTextAt(text, kEntryRow, 2, console::attr::kKeep);
}

// The Find prompt: the field on the entry line starts with the cursor cell's number text.
// Returns the exit key (a mouse click counts as Enter) and leaves the typed text in buffer.
int FindPrompt(EditorContext& ctx, std::string& buffer) {
  WriteEntryLine(ctx, " Find numerical data:");
  const float value = CursorValue(ctx);
  buffer.clear();
  if (value != BlankValue) buffer = BareNumberText(value);
  buffer.resize(std::max(buffer.size(), kFindFieldWidth), ' ');
  ctx.Con().screen().ShowCursor(false);
  console::FieldOptions options;
  options.numbersOnly = false;
  options.upperCase = false;
  options.exitAttr = console::attr::kWhiteOnBlue;
  options.editAttr = console::attr::kBlackOnGrey;
  int trimmed = 0, exitKey = 0, row = kEntryRow, col = kFindFieldColumn;
  int cursorCol = kFindCursorColumn;
  console::EditField(ctx.Con(), buffer, trimmed, exitKey, options, row, col, cursorCol);
  return exitKey >= console::exitcode::kLeftClick ? console::key::kEnter : exitKey;
}

// Asks for numbers until one is found or the user gives up with Escape; the cell found, or
// nothing when cancelled. Each miss beeps, says so and waits for a key.
std::optional<CellPosition> AskAndSearch(EditorContext& ctx) {
  while (true) {
    std::string buffer;
    if (FindPrompt(ctx, buffer) == console::key::kEscape) return std::nullopt;
    if (std::optional<CellPosition> found = FindDatum(ctx.Model().data(), buffer)) return found;
    ctx.Beep();
    WriteEntryLine(ctx, std::string(20, ' ') + "Data Not Found");
    ctx.ShowStatus("Press Any Key");
    const std::string key = ctx.Con().WaitKey();
    if (key.size() == 1 && key[0] == console::key::kEscape) return std::nullopt;
  }
}

// F4: finds a number and moves the cursor (and the view, when the cell is not shown) to it.
// The highlight leaves the starting cell before the cursor moves, so that cell keeps its own
// colour.
void FindKey(EditorContext& ctx) {
  const std::optional<CellPosition> found = AskAndSearch(ctx);
  ctx.RemoveHighlight();
  if (found) {
    ViewState& v = ctx.Model().view();
    v.cursor_row = static_cast<std::int16_t>(found->row);
    v.cursor_column = static_cast<std::int16_t>(found->column);
  }
  ctx.DrawEntryLine();
  const ViewMove moved = BringCellIntoView(ctx.Model());
  if (moved.columns) ctx.DrawHeadingRow();
  if (moved.Any()) {
    ctx.DrawStudyRows();
    ctx.ShowStatus("Datum Found");
    ctx.Beep();
  }
  ctx.DrawHighlight();
}

// The print-out's code page 437 characters as the bytes the printer takes (UTF-8 above 127).
std::string PrinterBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 16);
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 128) {
      bytes.push_back(ch);
    } else {
      console::AppendUtf8(bytes, console::Cp437ToUnicode(u));
    }
  }
  return bytes;
}

// The tone and the information box of a printer that stopped taking the print-out.
void ReportPrinterFailure(EditorContext& ctx) {
  ctx.ShowStatus(kPrinterNotResponding);
  ctx.Beep();
  std::vector<std::string> lines(6);
  lines[5] = std::string(kPrinterNotResponding);
  ctx.Reporter().ShowInfo(lines);
}

struct Operation {
  int scan;
  void (*run)(EditorContext&);
};

constexpr std::array<Operation, 10> kOperations = {{
    {scan::kF4, FindKey},
    {scan::kF5, FillColumnKey},
    {scan::kF7, DeleteRowKey},
    {scan::kF8, InsertRowKey},
    {scan::kF9, CutCellKey},
    {scan::kDelete, CutCellKey},
    {scan::kF10, PasteCellKey},
    {scan::kInsert, PasteCellKey},
    {scan::kF11, EraseRowsKey},
    {scan::kF12, EraseColumnKey},
}};

}  // namespace

bool RunTableOperation(EditorContext& ctx, int scanCode) {
  for (const Operation& op : kOperations) {
    if (op.scan == scanCode) {
      op.run(ctx);
      return true;
    }
  }
  return false;
}

// The printer is checked first (which reports a printer that does not answer); a printer that
// stops part-way is reported the same way, and only a print-out that arrived whole is "Done".
void PrintTable(EditorContext& ctx) {
  console::Console& con = ctx.Con();
  std::int16_t ready = 0;
  dialogma::PrinterCheck(con, ready);
  if (ready != -1) return;
  ctx.ShowStatus("Printing  . . .");
  TableModel& model = ctx.Model();
  model.ComputeLayout();
  const PrintStamp stamp{dialogma::LocalDate(), con.clock().TimeOfDay()};
  console::Printer& printer = con.printer();
  bool arrived = WriteTablePrintout(
      model, ctx.Shared().DataFileName, stamp,
      [&printer](std::string_view piece) { return printer.Write(PrinterBytes(piece)); });
  arrived = printer.FinishJob() && arrived;
  if (!arrived) {
    ReportPrinterFailure(ctx);
    return;
  }
  ctx.ShowStatus("Printing Done");
}

}  // namespace spreadma
