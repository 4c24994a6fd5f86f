// The editor's pasted blocks: a paste of cells with tabs or line ends fills the table from the
// cursor cell, each cell as if typed; growing the table is asked first, a cut is told, and the
// refusals are listed in one box at the end.
#include <cctype>
#include <string>
#include <vector>

#include "console/attributes.h"
#include "spreadma/table_csv.h"
#include "spreadma/table_editor.h"
#include "spreadma/table_paste.h"

namespace spreadma {

namespace {

using namespace place;

constexpr std::size_t kRefusalsListed = 10;
constexpr const char* kColumnNames[] = {"", "p", "d", "t", "r", "F", "X²", "z", "N"};

// The box's lines: what was pasted, what was left out, the first refusals.
std::vector<std::string> PasteReport(const PasteResult& result,
                                     const std::vector<std::string>& cuts) {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(result.entered) + (result.entered == 1 ? " cell" : " cells") +
                  " pasted, " + std::to_string(result.refusals.size()) + " refused");
  for (const std::string& cut : cuts) lines.push_back(cut);
  std::size_t shown = 0;
  for (const PasteRefusal& r : result.refusals) {
    if (shown++ == kRefusalsListed) break;
    lines.push_back("row " + std::to_string(r.row) + ", " + kColumnNames[r.column] + ": \"" +
                    r.text + "\" " + r.message);
  }
  if (result.refusals.size() > kRefusalsListed)
    lines.push_back("and " + std::to_string(result.refusals.size() - kRefusalsListed) + " more");
  return lines;
}

}  // namespace

// Asks the question on the status line; true for Y or y. The line shows the last message again
// afterwards.
bool TableEditor::AskOnStatusLine(const std::string& question) {
  console::Screen& scr = con_.screen();
  Beep();
  scr.WriteTextAt(std::string(console::kColumns, ' '), console::kRows, 1,
                  console::attr::kBlackOnGrey);
  scr.WriteTextAt(question, console::kRows, 1, console::attr::kBlackOnGrey);
  scr.Locate(console::kRows, static_cast<int>(question.size()) + 2);
  scr.ShowCursor(true);
  const std::string key = con_.WaitKey();
  con_.ShowStatus(std::string_view());
  return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == 'Y';
}

// The block waiting in the console goes in from the cursor cell: rows past the last one are
// added when the user agrees (else cut), columns past N are cut; the window is drawn anew at
// most every kPresentIntervalMicros meanwhile, and once at the end.
void TableEditor::PasteBlock() {
  const PastedBlock block = ParsePastedBlock(con_.TakePastedBlock());
  if (block.rows.empty()) return;
  ViewState& v = View();
  std::vector<std::string> cuts;
  const int pastCols = v.cursor_column + block.Columns() - 1 - kN;
  if (pastCols > 0)
    cuts.push_back(std::to_string(pastCols) + (pastCols == 1 ? " column" : " columns") +
                   " past N left out");
  const int needed = v.cursor_row + static_cast<int>(block.rows.size()) - 1;
  if (needed > model_.MaxRows()) {
    const int grown = std::min(needed, kMaximumRows);
    if (AskOnStatusLine("The paste needs " + std::to_string(grown) + " rows, the table has " +
                        std::to_string(model_.MaxRows()) + ".  Add rows (Y/N) ?")) {
      model_.values().resize(static_cast<std::size_t>(grown) + 1, BlankRow());
      model_.origins().resize(static_cast<std::size_t>(grown) + 1, OriginRow{});
      shared_->MaxRows = static_cast<std::int16_t>(grown);
    }
    if (needed > model_.MaxRows()) {
      const int cut = needed - model_.MaxRows();
      cuts.push_back(std::to_string(cut) + (cut == 1 ? " row" : " rows") +
                     " past the last row left out");
    }
  }
  std::int64_t lastFrame = con_.clock().Micros();
  const PasteResult result =
      PasteCells(model_.data(), v.cursor_row, v.cursor_column, block, [&](int done, int total) {
        if (con_.clock().Micros() - lastFrame < console::Console::kPresentIntervalMicros) return;
        con_.ShowStatus("Pasting row " + std::to_string(done) + " of " + std::to_string(total));
        view_.DrawStudyRows();
        con_.Present();
        lastFrame = con_.clock().Micros();
      });
  if (result.entered > 0) {
    shared_->DataSaved = 0;
    NotifyChanged();
  }
  con_.ShowStatus(" ");
  Redraw();
  if (!result.refusals.empty() || !cuts.empty()) {
    Beep();
    ShowTextBox(con_, "Paste", PasteReport(result, cuts));
  }
}

}  // namespace spreadma
