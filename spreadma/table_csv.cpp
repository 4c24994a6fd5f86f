/*
 * Routes opening and saving by file name, to the CSV code or to the table's own data file, and
 * provides the text box that reports refused entries. An import fills a separate TableData while
 * ImportProgress shows the line count and watches for Escape. The model is replaced after the
 * import succeeds, and then RefusalLines supplies the text for ShowTextBox.
 */
#include "spreadma/table_csv.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/event.h"
#include "console/screen.h"
#include "spreadma/data/csv.h"
#include "spreadma/stats/csv_import.h"

namespace spreadma {
namespace {

constexpr int kBoxTextWidth = 72;
constexpr std::size_t kRefusalsShown = 8;
constexpr int kLastStudyRow = 19;

// Waits until a key is waiting (read unless it is an Alt key, which the menu bar is to see) or
// a mouse button has been pressed and released.
void WaitToClose(console::Console& con) {
  for (;;) {
    if (con.AltHeld()) return;
    if (!con.InKey().empty()) return;
    int col = 0, row = 0, buttons = 0;
    con.MouseReadCell(col, row, buttons);
    if (buttons != 0) {
      // Waits for the release as well, because the table editor takes a button still held down as
      // a click of its own.
      while (buttons != 0) {
        con.WaitForInput();
        con.MouseReadCell(col, row, buttons);
      }
      return;
    }
    con.WaitForInput();
  }
}

// The lines of the box after an import with refusals: their count, the first few, the rest.
std::vector<std::string> RefusalLines(const stats::ImportResult& import) {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(import.refused) +
                  (import.refused == 1 ? " entry or line was" : " entries or lines were") +
                  " refused:");
  std::size_t shown = 0;
  for (const stats::ImportNote& note : import.notes) {
    if (!note.refused) continue;
    // Leaves the loop at the ninth refusal. With 11 refused, eight are listed and the last line
    // reads "and 3 more".
    if (shown++ == kRefusalsShown) break;
    std::string line = "line " + std::to_string(note.line) + ": ";
    if (!note.column.empty()) line += "column " + note.column + ": ";
    lines.push_back(line + note.message);
  }
  if (import.refused > static_cast<int>(kRefusalsShown)) {
    lines.push_back("and " + std::to_string(import.refused - static_cast<int>(kRefusalsShown)) +
                    " more");
  }
  return lines;
}

std::string Thousands(int n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // 1234567 gets one at i = 1 and i = 4. The count must not be negative, since a minus sign
    // would be counted as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The import's progress on the status line (when a present is due, so a short import shows
// nothing) and Escape: false stops it. Other keys typed meanwhile stay waiting, in order.
bool ImportProgress(console::Console& con, int lines) {
  con.ShowStatus("Reading CSV file: " + Thousands(lines) + " lines  (Escape stops)");
  // Keys are looked at just when a present is due, so Escape takes effect at the next one.
  if (!con.PresentIfDue()) return true;
  con.WaitForInput(0);
  std::vector<std::string> kept;
  bool escape = false;
  for (std::string key = con.InKey(); !key.empty(); key = con.InKey()) {
    if (key.size() == 1 && key[0] == console::key::kEscape) {
      escape = true;
    } else {
      kept.push_back(key);
    }
  }
  // Each push goes to the front, so the keys are returned last first: for A then B, B is pushed
  // before A and A is read first again.
  for (auto k = kept.rbegin(); k != kept.rend(); ++k) con.PushKeyFront(*k);
  return !escape;
}

}  // namespace

FileResult LoadTableOrCsv(console::Console& con, TableModel& model, const std::string& name) {
  if (!IsCsvFileName(name)) return LoadTable(model, name);
  TableData data;
  stats::ImportOptions options;
  options.progress = [&con](int lines) { return ImportProgress(con, lines); };
  const stats::ImportResult import = stats::ImportStudiesCsvFile(name, data, options);
  // Tested ahead of the general failure so that a stop by the user gets its own message.
  if (import.error == kCsvErrorStopped) {
    return {import.error, "Reading stopped: the table is as it was"};
  }
  if (!import.ok()) {
    std::string message = import.message;
    if (import.line > 0) message = "Line " + std::to_string(import.line) + ": " + message;
    return {import.error, message};
  }
  model.Replace(std::move(data));
  // Refusals do not make the load fail: the usable studies are already in the model, and the
  // result is the empty one for success.
  if (import.refused > 0) ShowTextBox(con, "CSV File", RefusalLines(import));
  return {};
}

FileResult SaveTableOrCsv(const TableData& data, const std::string& name) {
  return IsCsvFileName(name) ? SaveStudiesCsv(data, name) : SaveTableFile(data, name);
}

void ShowTextBox(console::Console& con, const std::string& title,
                 const std::vector<std::string>& lines) {
  console::Screen& scr = con.screen();
  // Lines past the fifteenth are not drawn. RefusalLines stays within this with at most ten: the
  // count, eight refusals and the remainder.
  const int count = std::min<int>(static_cast<int>(lines.size()), 15);
  // Ten lines give top = (24 - 13) / 2 + 1 = 6 and bottom = 18.
  const int top = std::max(2, (kLastStudyRow + 5 - (count + 3)) / 2 + 1);
  const int bottom = top + count + 2;  // the lines, one blank line, the frame
  // The frame stands in columns 3 and 78, which leaves a blank column on each side of the text in
  // columns 5 to 76.
  const int left = (80 - (kBoxTextWidth + 4)) / 2 + 1, right = left + kBoxTextWidth + 3;
  const int attr = con.scheme().HighlightColor;
  console::SaveBuffer saved;
  // The pointer is hidden before the area is saved and again before it is restored, so that it
  // does not become part of the picture.
  con.MouseHide();
  scr.SaveArea(top, left, bottom, right, saved);
  scr.BlankArea(top, left, bottom, right, attr);
  scr.DrawFrame(top, left, bottom, right, 1, attr);
  const std::string heading = " " + console::Cp437(title) + " ";
  scr.WriteTextAt(heading, top, left + (right - left + 1 - static_cast<int>(heading.size())) / 2,
                  attr);
  for (int i = 0; i < count; ++i) {
    std::string text = console::Cp437(lines[static_cast<std::size_t>(i)]);
    // Cutting the converted text cannot split a character, as cutting the UTF-8 could.
    if (text.size() > kBoxTextWidth) text.resize(kBoxTextWidth);
    scr.WriteTextAt(text, top + 1 + i, left + 2, attr);
  }
  const std::string footer = " Press any key ";
  scr.WriteTextAt(footer, bottom, left + (right - left + 1 - static_cast<int>(footer.size())) / 2,
                  attr);
  con.MouseShow();
  WaitToClose(con);
  con.MouseHide();
  scr.RestoreArea(top, left, bottom, right, saved);
  con.MouseShow();
}

}  // namespace spreadma
