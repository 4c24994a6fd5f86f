/*
 * Shows one plot in a framed window over the screen and puts back what was there when it closes.
 * The constructor lays the plot out as text; Run saves the area, draws the frame once and then
 * loops over keys and the mouse. Key changes the scroll position or the sort order, and Draw
 * refills the inside of the frame from the stored layout. Whether forest_ is set tells the other
 * methods which kind of plot they handle.
 */
#include "plots/window/plot_window.h"

#include <algorithm>
#include <memory>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/event.h"
#include "plots/text_plot.h"

namespace plots {
namespace {

constexpr int kTop = 1, kLeft = 1, kRight = 80;
constexpr int kInnerWidth = kRight - kLeft - 1;  // 78
constexpr int kPrinter = 1;
constexpr int kWheelStep = 3;

// What the window shows and where it stands.
class PlotWindow {
 public:
  // The effects and labels are kept by reference and must outlive the window, since a new sort
  // order reads them again.
  PlotWindow(console::Console& con, const stats::StudyEffects& effects,
             const std::vector<std::string>& labels, PlotKind kind)
      : con_(con),
        effects_(effects),
        labels_(labels),
        kind_(kind),
        kBottom(con.screen().LastBoxRow()),
        kInnerRows(kBottom - kTop - 1) {
    Build();
  }

  void Run();

 private:
  void Build();
  void Draw();
  void Print();
  int BodyRows() const;
  int LastTop() const;
  void ScrollTo(int top);
  bool Key(const std::string& key);

  console::Console& con_;
  const stats::StudyEffects& effects_;
  const std::vector<std::string>& labels_;
  PlotKind kind_;
  // The frame's last row: 24, or 23 on a terminal that leaves row 24 out; 22 or 21 rows inside.
  const int kBottom;
  // Members are initialised in the order of their declaration, so this must stay below kBottom,
  // from which it is computed.
  const int kInnerRows;
  SortOrder sort_ = SortOrder::kRow;
  std::unique_ptr<ForestText> forest_;
  std::vector<std::string> funnel_;
  int top_ = 0;  // the first study line shown
};

// ForestText sorts when it is constructed, so a change of sort_ takes effect through a new object.
// The 78 cells inside the frame give names 16 cells and the axis 78 - 16 - 35 = 27.
void PlotWindow::Build() {
  TextPlotOptions options;
  options.width = kInnerWidth;
  options.sort = sort_;
  options.rows = kInnerRows;
  if (kind_ == PlotKind::kForest) {
    forest_ = std::make_unique<ForestText>(effects_, labels_, options);
  } else {
    funnel_ = FunnelText(effects_, options);
  }
}

// With 22 rows inside, 1 header line and 6 footer lines leave 15 for studies.
int PlotWindow::BodyRows() const {
  if (!forest_) return 0;
  return kInnerRows - static_cast<int>(forest_->Header().size() + forest_->Footer().size());
}

// 40 studies in 15 rows can scroll to 25, so that the last page is full; if all fit, the result is
// 0.
int PlotWindow::LastTop() const {
  if (!forest_) return 0;
  return std::max(0, static_cast<int>(forest_->StudyCount()) - BodyRows());
}

// Callers may pass a position out of range, such as -1 from the top line. The funnel has a LastTop
// of 0 and so stays put.
void PlotWindow::ScrollTo(int top) {
  top = std::clamp(top, 0, LastTop());
  if (top == top_) return;
  top_ = top;
  Draw();
}

void PlotWindow::Draw() {
  console::Screen& scr = con_.screen();
  const int attr = con_.scheme().NormalColor;
  std::vector<std::string> lines;
  if (forest_) {
    lines = forest_->Header();
    const int rows = BodyRows();
    for (int i = 0; i < rows; ++i) {
      const std::size_t index = static_cast<std::size_t>(top_ + i);
      // Empty lines fill up a short list, which keeps the footer at the bottom of the window.
      lines.push_back(index < forest_->StudyCount() ? forest_->StudyLine(index) : std::string());
    }
    lines.insert(lines.end(), forest_->Footer().begin(), forest_->Footer().end());
  } else {
    lines = funnel_;
  }
  for (int i = 0; i < kInnerRows; ++i) {
    std::string line =
        static_cast<std::size_t>(i) < lines.size() ? lines[static_cast<std::size_t>(i)] : "";
    // Padding to the full inner width wipes what the row showed before.
    line.resize(kInnerWidth, ' ');
    scr.WriteTextAt(line, kTop + 1 + i, kLeft + 1, attr);
  }
  if (forest_ && forest_->StudyCount() > static_cast<std::size_t>(BodyRows())) {
    const std::string where =
        " " + std::to_string(top_ + 1) + "-" +
        std::to_string(std::min<std::size_t>(forest_->StudyCount(),
                                             static_cast<std::size_t>(top_ + BodyRows()))) +
        " of " + std::to_string(forest_->StudyCount()) + " ";
    // The position note is right-aligned and varies in length, so the frame's line is redrawn
    // under it first. Otherwise going back from " 10-24 of 40 " to " 9-23 of 40 " would leave a
    // stray character.
    scr.WriteTextAt(console::Cp437("══════════════════"), kBottom, kRight - 19, attr);
    scr.WriteTextAt(where, kBottom, kRight - 1 - static_cast<int>(where.size()), attr);
  }
}

// Prints the whole plot, including studies scrolled out of view. The form feed at the end ejects
// the page.
void PlotWindow::Print() {
  std::vector<std::string> lines = forest_ ? forest_->AllLines() : funnel_;
  std::string text;
  for (std::string& line : lines) {
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\r\n";
  }
  text += '\f';
  int result = 0;
  con_.SendToPrinter(kPrinter, text, result);
  // SendToPrinter reports success as -1; other results show the error message and sound a tone.
  con_.ShowStatus(result == -1 ? "Plot Printed" : "Printer Not Responding");
  if (result != -1) con_.Tone(450, 2);
}

// Acts on one key; false when the window closes.
bool PlotWindow::Key(const std::string& key) {
  if (key.size() == 1) {
    const char c = key[0];
    if (c == console::key::kEscape) return false;
    if (c == 'p' || c == 'P') Print();
    if ((c == 's' || c == 'S') && forest_) {
      sort_ = sort_ == SortOrder::kRow      ? SortOrder::kEffect
              : sort_ == SortOrder::kEffect ? SortOrder::kSize
                                            : SortOrder::kRow;
      Build();
      // top_ is set directly because ScrollTo skips the redraw when the position is unchanged, and
      // the new order must be drawn even at the top.
      top_ = 0;
      Draw();
    }
    return true;
  }
  // Special keys arrive as two characters, a zero and then a scan code; anything else is ignored
  // and the window stays open.
  if (key.size() != 2 || key[0] != '\0') return true;
  const int page = std::max(1, BodyRows());
  switch (static_cast<unsigned char>(key[1])) {
    case console::scan::kUp:
      ScrollTo(top_ - 1);
      break;
    case console::scan::kDown:
      ScrollTo(top_ + 1);
      break;
    case console::scan::kWheelUp:
      ScrollTo(top_ - kWheelStep);
      break;
    case console::scan::kWheelDown:
      ScrollTo(top_ + kWheelStep);
      break;
    case console::scan::kPgUp:
      ScrollTo(top_ - page);
      break;
    case console::scan::kPgDn:
      ScrollTo(top_ + page);
      break;
    case console::scan::kHome:
      ScrollTo(0);
      break;
    case console::scan::kEnd:
      ScrollTo(LastTop());
      break;
    default:
      break;
  }
  return true;
}

void PlotWindow::Run() {
  console::Screen& scr = con_.screen();
  const int attr = con_.scheme().NormalColor;
  console::SaveBuffer saved;
  scr.SaveArea(kTop, kLeft, kBottom, kRight, saved);
  const console::Cursor cursor = scr.CursorState();
  con_.MouseHide();
  scr.ShowCursor(false);
  scr.BlankArea(kTop, kLeft, kBottom, kRight, attr);
  scr.DrawFrame(kTop, kLeft, kBottom, kRight, 2, attr);
  const std::string title = kind_ == PlotKind::kForest ? " Forest Plot " : " Funnel Plot ";
  scr.WriteTextAt(title, kTop, (kLeft + kRight - static_cast<int>(title.size())) / 2, attr);
  const std::string help = console::Cp437(
      kind_ == PlotKind::kForest ? " \x18\x19 PgUp PgDn Home End  S Sort  P Print  Esc "
                                 : " P Print  Esc ");
  scr.WriteTextAt(help, kBottom, kLeft + 2, attr);
  Draw();
  con_.MouseShow();
  while (true) {
    const std::string key = con_.InKey();
    // After a key the loop asks for the next one at once, so waiting keys are handled before it
    // sleeps in WaitForInput.
    if (!key.empty()) {
      if (!Key(key)) break;
      continue;
    }
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    if (buttons != 0) {
      while (buttons != 0) {  // a click closes the window once the button is released
        con_.WaitForInput();
        con_.MouseReadCell(col, row, buttons);
      }
      break;
    }
    con_.WaitForInput();
  }
  // The area, the cursor and the mouse pointer are put back here, so each way out of the loop must
  // lead to this point.
  con_.MouseHide();
  scr.RestoreArea(kTop, kLeft, kBottom, kRight, saved);
  scr.SetCursor(cursor);
  con_.MouseShow();
}

}  // namespace

// Returns once the user has closed the window, so the arguments need to live just for the call.
void ShowPlotWindow(console::Console& con, const stats::StudyEffects& effects,
                    const std::vector<std::string>& labels, PlotKind kind) {
  PlotWindow window(con, effects, labels, kind);
  window.Run();
}

}  // namespace plots
