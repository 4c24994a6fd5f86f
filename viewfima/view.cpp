#include "viewfima/view.h"

#include <algorithm>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/event.h"
#include "console/text_ops.h"

namespace viewfima {
namespace {

// The title line: the frame's top with the name inset near its right end and the search hint
// near its left end, where they fit.
std::string TitleLine(const std::string& name, int width) {
  std::string title = console::Cp437("╔") + std::string(static_cast<std::size_t>(width), '\xCD') +
                      console::Cp437("╗");
  const auto length = static_cast<int>(title.size());
  const auto n = static_cast<int>(name.size());
  if (n + 6 < length) {
    const std::string inset = console::Cp437("╡ ") + name + console::Cp437(" ╞");
    title.replace(static_cast<std::size_t>(length - n - 6 - 1), inset.size(), inset);
  }
  if (n + 17 < length) {
    const std::string hint = console::Cp437("╡ Search=F6 ╞");
    title.replace(2, hint.size(), hint);
  }
  return title;
}

}  // namespace

View::View(console::Console& con, const ViewSettings& settings, int fd, int& attribute,
           std::string& searchText)
    : con_(con),
      screen_(con.screen()),
      s_(settings),
      attribute_(attribute),
      searchText_(searchText),
      file_(fd),
      shownEncoding_(Encoding::kUtf8) {
  int fg = 0, bg = 0;
  console::Screen::SplitAttribute(attribute, fg, bg);
  inverse_ = console::Screen::CombineAttribute(bg, fg & 7);
  window_.resize(static_cast<std::size_t>(std::max(s_.rows, 0)));
  int col = 0, row = 0;
  con_.MouseReadCell(col, row, heldButtons_);
}

void View::DrawFrame(const std::string& shownName) {
  const int t = s_.top, l = s_.left, w = s_.width, r = s_.rows;
  std::string title = TitleLine(shownName, w);
  // The key that lists the reported results, after the search's key when the name leaves room.
  const std::string results = console::Cp437("╡ F7=Results ╞");
  const std::size_t after_search = 2 + console::Cp437("╡ Search=F6 ╞").size();
  const std::size_t name_start = title.size() - shownName.size() - 7;
  if (s_.onResult != nullptr && after_search + results.size() < name_start) {
    title.replace(after_search, results.size(), results);
  }
  screen_.WriteTextAt(title, t, l, attribute_);
  const std::string side = console::Cp437("║"), cross = console::Cp437("╫");
  for (int i = 1; i <= r; ++i) {
    screen_.WriteTextAt(side, t + i, l, attribute_);
    screen_.WriteTextAt(i == 1 || i == r ? cross : side, t + i, l + w + 1, attribute_);
  }
  const std::string bottom = console::Cp437("╚═╪═") +
                             std::string(static_cast<std::size_t>(std::max(w - 5, 0)), '\xCD') +
                             console::Cp437("╪═╝");
  screen_.WriteTextAt(bottom, t + r + 1, l, attribute_);
}

// Reads line k into out as shown, keeping the part the horizontal scroll can reach.
void View::ReadLine(std::int64_t k, std::string& out) {
  file_.ShownLine(k, s_.stripFlag, static_cast<std::size_t>(kScrollLimit + s_.width), out);
  longest_ = std::max(longest_, std::min(static_cast<int>(out.size()), kScrollLimit));
}

// The window from line first on, as far as the file goes; rows past the end are blank. Lines
// the scan has not reached after a short way (the window shows a very long line) are left
// blank and the window unfinished, unless wait asks to scan as far as needed.
// Should the scan find on the way that the file is not UTF-8, the lines are read once more.
void View::FillFrom(std::int64_t first, bool wait) {
  LineIndex& index = file_.Index();
  do {
    shownEncoding_ = file_.CurrentEncoding();
    topLine_ = nextLine_ = std::max<std::int64_t>(first, 1);
    unfinished_ = false;
    std::int64_t budget = kFillScanBytes;
    for (std::string& line : window_) {
      line.clear();
      if (unfinished_) continue;
      const std::int64_t before = index.Scanned();
      const LineIndex::Known known =
          wait ? (index.Has(nextLine_) ? LineIndex::Known::kYes : LineIndex::Known::kNotYet)
               : index.Probe(nextLine_, budget);
      budget -= index.Scanned() - before;
      if (known == LineIndex::Known::kYes) {
        ReadLine(nextLine_, line);
        ++nextLine_;
      } else {
        unfinished_ = known == LineIndex::Known::kNotYet && !index.Complete();
      }
    }
  } while (file_.CurrentEncoding() != shownEncoding_);
}

// The window from line first on; when the file ends before the window is full, the last full
// page instead.
void View::FillPage(std::int64_t first) {
  FillFrom(first);
  const auto rows = static_cast<std::int64_t>(window_.size());
  if (!unfinished_ && nextLine_ - topLine_ < rows && topLine_ > 1) FillFrom(nextLine_ - rows);
}

// Fills the rows still waiting for their lines, scanning as far as needed.
void View::Finish() {
  if (unfinished_) FillFrom(topLine_, true);
}

void View::Down() {
  Finish();
  if (window_.empty() || unfinished_ || !file_.Has(nextLine_)) return;
  console::RotateTextsUp(window_, static_cast<int>(window_.size()) - 1);
  ReadLine(nextLine_, window_.back());
  ++nextLine_;
  ++topLine_;
}

void View::Up() {
  if (window_.empty() || topLine_ <= 1) return;
  if (unfinished_) {
    FillFrom(topLine_ - 1);
    return;
  }
  std::string line;
  ReadLine(topLine_ - 1, line);
  console::PushTextFront(window_, line, static_cast<int>(window_.size()) - 1);
  --topLine_;
  nextLine_ = topLine_ + static_cast<std::int64_t>(window_.size());
}

void View::PageDown() {
  Finish();
  if (!unfinished_ && file_.Has(nextLine_)) FillPage(nextLine_);
}

void View::PageUp() {
  FillFrom(topLine_ - static_cast<std::int64_t>(window_.size()));
}

void View::End() {
  if (!file_.Index().ScanAll()) return;  // stopped by Escape: the window stays
  NoteLongest();
  FillFrom(file_.Index().KnownLines() - static_cast<std::int64_t>(window_.size()));
}

// Lines a notch of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

// Acts on an extended key (the negative scan code).
void View::Act(int code) {
  switch (-code) {
    case console::scan::kDown:
      Down();
      break;
    case console::scan::kPgDn:
      PageDown();
      break;
    case console::scan::kUp:
      Up();
      break;
    case console::scan::kPgUp:
      PageUp();
      break;
    case console::scan::kHome:
      FillFrom(1);
      firstColumn_ = 1;
      break;
    case console::scan::kEnd:
      End();
      break;
    case console::scan::kLeft:
      if (firstColumn_ > 1) --firstColumn_;
      break;
    case console::scan::kRight:
      if (longest_ >= firstColumn_) ++firstColumn_;
      break;
    case console::scan::kCtrlLeft:
      firstColumn_ = 1;
      break;
    case console::scan::kWheelDown:  // a notch of the mouse wheel: three lines
    case console::scan::kWheelUp:
      for (int i = 0; i < kWheelLines; ++i) -code == console::scan::kWheelUp ? Up() : Down();
      break;
    case console::scan::kF6:
      Search();
      break;
    case console::scan::kF7:
      if (s_.onResult != nullptr) ListResults();
      break;
    default:
      break;
  }
}

// The longest line the scan found by its bytes is read to learn its shown length, when it may
// be longer than any seen. (A line whose tabs make it longer than its bytes counts when it is
// shown.)
void View::NoteLongest() {
  const LineIndex::Longest& longest = file_.Index().LongestLine();
  if (longest.bytes == 0 || longest.start == longestSeen_) return;
  longestSeen_ = longest.start;
  if (longest.bytes - 1 > longest_ && longest_ < kScrollLimit) {
    file_.ShownLineAt(longest.start, s_.stripFlag,
                      static_cast<std::size_t>(kScrollLimit + s_.width), scratch_);
    longest_ = std::max(longest_, std::min(static_cast<int>(scratch_.size()), kScrollLimit));
  }
}

void View::ScanSlice() {
  LineIndex& index = file_.Index();
  const bool done = index.ScanSome(kScanSliceBytes);
  NoteLongest();
  RefreshEncoding();
  if (unfinished_ && index.Probe(nextLine_, 0) != LineIndex::Known::kNotYet) {
    FillFrom(topLine_);
    DrawWindow();
  }
  if (done) DrawMarkers();
}

// Between the blocks of long work, every kPollMicros: presents what changed, takes the input
// that came, and stops the work on Escape or a new mouse button, which are spent on that (the
// keys typed before the Escape go with it; those after it wait).
bool View::KeepGoing() {
  if (stopped_) return false;
  const std::int64_t now = con_.clock().Micros();
  if (now - lastPoll_ < kPollMicros) return true;
  lastPoll_ = now;
  con_.WaitForInput(0);
  std::vector<std::string> waiting;
  while (con_.KeysPending() > 0) {
    std::string key = con_.InKey();
    if (console::KeyCode(key) == console::key::kEscape) {
      stopped_ = true;
      waiting.clear();
    } else {
      waiting.push_back(std::move(key));
    }
  }
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) con_.PushKeyFront(*it);
  int col = 0, row = 0, buttons = 0;
  con_.MouseReadCell(col, row, buttons);
  if ((buttons & ~heldButtons_) != 0) stopped_ = true;
  heldButtons_ = buttons;
  return !stopped_;
}

// Once the file turned out not to be UTF-8, the lines shown are read again byte by byte.
void View::RefreshEncoding() {
  if (file_.CurrentEncoding() == shownEncoding_) return;
  const std::int64_t top = topLine_;
  FillFrom(top);
  DrawWindow();
}

// The next extended key (negative scan code) or Esc (27, also for a mouse button); plain
// characters are ignored. While the scan has work left it runs a slice whenever no input
// waits; otherwise this sleeps until input comes.
int View::NextKey() {
  while (true) {
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    heldButtons_ &= buttons;
    if ((buttons & ~heldButtons_) != 0) return console::key::kEscape;
    const std::string key = con_.InKey();
    if (!key.empty()) {
      const int code = console::KeyCode(key);
      if (code == console::key::kEscape || code < 0) return code;
      continue;
    }
    if (file_.Index().Complete()) {
      con_.WaitForInput();
    } else if (!con_.WaitForInput(0)) {
      ScanSlice();
    }
  }
}

void View::DrawWindow() {
  screen_.Locate(s_.top + 1, s_.left + 1);
  screen_.WriteTextBlock(window_, static_cast<int>(window_.size()), firstColumn_, s_.width,
                         attribute_);
}

void View::DrawMarkers() {
  const int t = s_.top, l = s_.left, w = s_.width;
  const auto rows = static_cast<std::int64_t>(window_.size());
  if (firstColumn_ != markerColumn_ && longest_ > firstColumn_) {
    const int x = std::max(1, (firstColumn_ + 1) * (w - 4) / longest_);
    screen_.WriteTextAt("\xCD", t + s_.rows + 1, l + markerX_ + 2, attribute_);
    screen_.WriteTextAt("\xB1", t + s_.rows + 1, l + x + 2, attribute_);
    markerX_ = x;
    markerColumn_ = firstColumn_;
  }
  const LineIndex& index = file_.Index();
  if (index.Complete() && nextLine_ > rows) {
    // A file of exactly rows lines has nowhere to move: the marker stays at the top.
    const std::int64_t span = index.KnownLines() - rows - 1;
    const std::int64_t room = std::max<std::int64_t>(rows - 3, 0);
    const int y = span > 0 ? static_cast<int>(std::clamp<std::int64_t>(
                                 (nextLine_ - rows - 1) * room / span, 0, room))
                           : 0;
    if (y != markerY_) {
      if (markerY_ >= 0) screen_.WriteTextAt("\xBA", t + markerY_ + 2, l + w + 1, attribute_);
      screen_.WriteTextAt("\xB1", t + y + 2, l + w + 1, attribute_);
      markerY_ = y;
    }
  }
}

void View::Run() {
  file_.SetPacer(this);
  FillFrom(1);
  NoteLongest();
  DrawMarkers();
  while (true) {
    DrawWindow();
    const int code = NextKey();
    if (code == console::key::kEscape) break;
    file_.Forget();
    stopped_ = false;
    lastPoll_ = con_.clock().Micros();
    Act(code);
    RefreshEncoding();
    DrawMarkers();
  }
}

}  // namespace viewfima
