/*
 * Shows a long text in a fixed frame over the screen and lets the user scroll or print it. Run
 * saves the area under the frame, then loops: NextKey yields a code, ActionOfKey turns it into an
 * action, and Scrolled computes a new view from the old one without touching the screen. Only a
 * view whose first line changed is drawn again. The saved area is put back with the same
 * coordinates when the loop ends. Printing takes its lines from the same text object, but all of
 * them and at full length.
 */
#include "spreadma/more_results_window.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "console/event.h"
#include "console/screen.h"
#include "dialogma/dialog.h"
#include "dialogma/help.h"

namespace spreadma {
namespace {

namespace scan = console::scan;

constexpr int kTextWidth = 72;
// The frame is 76 columns wide: (80 - 76) / 2 + 1 = 3, and kRight is 3 + 72 + 3 = 78. Text fills
// columns 5 to 76, which leaves one blank column inside each border.
constexpr int kLeft = (80 - (kTextWidth + 4)) / 2 + 1;  // the frame's columns, as the box had
constexpr int kRight = kLeft + kTextWidth + 3;
constexpr int kBottom = 22;  // the frame's last row: the window stays above the table's end
constexpr int kLastStudyRow = 19;
constexpr int kPooledLines = 7;  // the lines of the pooled results when they can be computed
constexpr std::size_t kWheelStep = 3;
constexpr std::string_view kPrinterNotResponding = "Printer Not Responding";

struct KeyAction {
  int code;
  WindowAction action;
};
// Characters are listed by their positive code and scan codes as negatives, so the two cannot
// collide. Left and Right are listed with kNone because a key missing from this table closes the
// window.
constexpr std::array<KeyAction, 16> kKeys = {{
    {-scan::kUp, WindowAction::kUp},
    {-scan::kDown, WindowAction::kDown},
    {-scan::kPgUp, WindowAction::kPageUp},
    {-scan::kPgDn, WindowAction::kPageDown},
    {-scan::kHome, WindowAction::kTop},
    {-scan::kEnd, WindowAction::kBottom},
    {-scan::kCtrlHome, WindowAction::kTop},
    {-scan::kCtrlEnd, WindowAction::kBottom},
    {-scan::kWheelUp, WindowAction::kWheelUp},
    {-scan::kWheelDown, WindowAction::kWheelDown},
    {console::key::kTab, WindowAction::kNextSection},
    {-scan::kShiftTab, WindowAction::kPreviousSection},
    {'P', WindowAction::kPrint},
    {'p', WindowAction::kPrint},
    {-scan::kLeft, WindowAction::kNone},
    {-scan::kRight, WindowAction::kNone},
}};

// The top row of the frame: where the box of the pooled results stood, so that those lines keep
// their rows (one row higher when they cannot be computed and take one line more).
int TopRow(const stats::MoreResults& results) {
  const int count = results.heterogeneity.computed ? kPooledLines : kPooledLines + 1;
  // With 7 lines the top row is (24 - 10) / 2 + 1 = 8; with 8 lines it is (24 - 11) / 2 + 1 = 7,
  // the division dropping the half.
  return std::max(2, (kLastStudyRow + 5 - (count + 3)) / 2 + 1);
}

class Window {
 public:
  Window(console::Console& con, const stats::MoreResults& results, const stats::RowNamer& name)
      : con_(con), text_(results, name), top_(TopRow(results)) {
    view_.count = text_.size();
    // The rows strictly between the two borders: 22 - 8 - 1 = 13 for top row 8, or 14 for top row
    // 7.
    view_.page = static_cast<std::size_t>(kBottom - top_ - 1);
  }

  void Run();

 private:
  void DrawFrame();
  void DrawLines();
  void Print();
  // Waits for a key or a mouse click; the key code, or 0 for a click or a waiting Alt key.
  int NextKey();

  console::Console& con_;
  stats::MoreResultsText text_;
  int top_;
  ScrollView view_;
};

void Window::DrawFrame() {
  console::Screen& scr = con_.screen();
  const int attr = con_.scheme().HighlightColor;
  // Blanking first removes the previous lines, which a shorter new line would not cover
  // completely.
  scr.BlankArea(top_, kLeft, kBottom, kRight, attr);
  scr.DrawFrame(top_, kLeft, kBottom, kRight, 1, attr);
  const std::string heading = " More Results ";
  scr.WriteTextAt(heading, top_,
                  kLeft + (kRight - kLeft + 1 - static_cast<int>(heading.size())) / 2, attr);
}

void Window::DrawLines() {
  console::Screen& scr = con_.screen();
  const int attr = con_.scheme().HighlightColor;
  // The frame is redrawn with every scroll because the foot is written over its bottom border and
  // changes in length with the line numbers.
  DrawFrame();
  for (std::size_t i = 0; i < view_.page && view_.first + i < view_.count; ++i) {
    // The conversion comes before the length test: in code page 437 one byte is one screen column,
    // so cutting at kTextWidth cannot split a character.
    std::string line = console::Cp437(text_.Line(view_.first + i));
    if (line.size() > static_cast<std::size_t>(kTextWidth)) line.resize(kTextWidth);
    scr.WriteTextAt(line, top_ + 1 + static_cast<int>(i), kLeft + 2, attr);
  }
  // The frame's foot: the lines shown and the keys.
  const std::size_t last = std::min(view_.count, view_.first + view_.page);
  // Lines count from 1 here: with first = 13, a page of 13 and 40 lines it reads "14-26 of 40".
  const std::string foot =
      console::Cp437(" " + std::to_string(view_.first + 1) + "-" + std::to_string(last) + " of " +
                     std::to_string(view_.count) + "  ↑↓ PgUp PgDn Tab  P Print  Esc Close ");
  scr.WriteTextAt(foot, kBottom, kLeft + (kRight - kLeft + 1 - static_cast<int>(foot.size())) / 2,
                  attr);
}

int Window::NextKey() {
  for (;;) {
    // Tested before InKey, so the keyboard is not read and the Alt key is left for whoever runs
    // after the window closes.
    if (con_.AltHeld()) return 0;
    const std::string key = con_.InKey();
    if (!key.empty()) return console::KeyCode(key);
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    if (buttons != 0) {
      // A click counts only once all buttons are up, so the press that closes the window is not
      // still held when Run returns.
      while (buttons != 0) {
        con_.WaitForInput();
        con_.MouseReadCell(col, row, buttons);
      }
      return 0;
    }
    con_.WaitForInput();
  }
}

// The printer is checked first; a printer that stops part-way is reported like one that never
// answered, and only a print-out that arrived whole is "Printing Done".
void Window::Print() {
  std::int16_t ready = 0;
  dialogma::PrinterCheck(con_, ready);
  // Only -1 lets the job start; any other value ends the command here without a further message.
  if (ready != -1) return;
  con_.ShowStatus("Printing  . . .");
  console::Printer& printer = con_.printer();
  // FinishJob is called only when Write succeeded, and both must succeed for the job to count as
  // arrived.
  const bool arrived = printer.Write(MoreResultsPrintout(text_)) && printer.FinishJob();
  if (arrived) {
    con_.ShowStatus("Printing Done");
    return;
  }
  con_.ShowStatus(kPrinterNotResponding);
  con_.Tone(450, 2);
  dialogma::TextArray lines(6);
  lines[5] = std::string(kPrinterNotResponding);
  std::int16_t result = 0;
  dialogma::ShowDialog(con_, "Info", " ", result, lines);
}

void Window::Run() {
  console::Screen& scr = con_.screen();
  console::SaveBuffer saved;
  // The mouse pointer is hidden around each save, draw and restore, so that it is neither stored
  // with the saved area nor overwritten by the drawing.
  con_.MouseHide();
  scr.SaveArea(top_, kLeft, kBottom, kRight, saved);
  DrawLines();
  con_.MouseShow();
  for (;;) {
    const int code = NextKey();
    const WindowAction action = code == 0 ? WindowAction::kClose : ActionOfKey(code);
    if (action == WindowAction::kClose) break;
    if (action == WindowAction::kPrint) {
      Print();
      continue;
    }
    const ScrollView next = Scrolled(view_, action, text_.SectionStarts());
    // Nothing is drawn when the view is already at its limit, as with Up on the first line, or
    // when the action was kNone.
    if (next.first == view_.first) continue;
    view_ = next;
    con_.MouseHide();
    DrawLines();
    con_.MouseShow();
  }
  con_.MouseHide();
  scr.RestoreArea(top_, kLeft, kBottom, kRight, saved);
  con_.MouseShow();
}

}  // namespace

WindowAction ActionOfKey(int code) {
  for (const KeyAction& k : kKeys) {
    if (k.code == code) return k.action;
  }
  return WindowAction::kClose;
}

// Works on its own copy of the view and keeps first between 0 and Last(). The section starts must
// be in ascending order, since both section searches are binary.
ScrollView Scrolled(ScrollView v, WindowAction action,
                    const std::vector<std::size_t>& section_starts) {
  const std::size_t last = v.Last();
  auto up = [&](std::size_t n) { v.first = v.first > n ? v.first - n : 0; };
  // With 40 lines and a page of 13 the last start is 27, so a page down from 20 stops at 27
  // instead of 33.
  auto down = [&](std::size_t n) { v.first = std::min(last, v.first + n); };
  switch (action) {
    case WindowAction::kUp:
      up(1);
      break;
    case WindowAction::kDown:
      down(1);
      break;
    case WindowAction::kPageUp:
      up(v.page);
      break;
    case WindowAction::kPageDown:
      down(v.page);
      break;
    case WindowAction::kWheelUp:
      up(kWheelStep);
      break;
    case WindowAction::kWheelDown:
      down(kWheelStep);
      break;
    case WindowAction::kTop:
      v.first = 0;
      break;
    case WindowAction::kBottom:
      v.first = last;
      break;
    case WindowAction::kNextSection: {
      const auto next = std::upper_bound(section_starts.begin(), section_starts.end(), v.first);
      if (next != section_starts.end()) v.first = std::min(last, *next);
      break;
    }
    case WindowAction::kPreviousSection: {
      const auto at = std::lower_bound(section_starts.begin(), section_starts.end(), v.first);
      v.first = at == section_starts.begin() ? 0 : *std::prev(at);
      break;
    }
    default:
      break;
  }
  return v;
}

std::string MoreResultsPrintout(const stats::MoreResultsText& text) {
  std::string out = "Ostrelan  More Results\r\n\r\n";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Going through code page 437 and back gives the paper the same character set as the window.
    // Lines are not cut to kTextWidth here.
    std::string line = console::Utf8FromCp437(console::Cp437(text.Line(i)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    (out += line) += "\r\n";
  }
  // The form feed ejects the page, so the next job starts on a new sheet.
  out += "\f\r\n";
  return out;
}

void ShowMoreResults(console::Console& con, const ValueTable& values, const stats::RowNamer& name) {
  // The computed results are a temporary that lives until this call returns, and so for as long as
  // the window is open.
  ShowMoreResults(con, stats::ComputeMoreResults(values), name);
}

void ShowMoreResults(console::Console& con, const stats::MoreResults& results,
                     const stats::RowNamer& name) {
  Window window(con, results, name);
  window.Run();
}

}  // namespace spreadma
