// The viewer's search (F6): the search box, the search through the file's lines, and the
// match shown in the window or the "Match not found!" box.
#include <algorithm>

#include "console/attributes.h"
#include "console/input_controls.h"
#include "viewfima/view.h"

namespace viewfima {
namespace {

constexpr int kFieldLength = 37;
constexpr int kBoxAttr = console::attr::kBlackOnGrey;
constexpr int kShadow = console::attr::kShadow;

// The longest run of the text's characters that stand in the file as they are in every line
// that holds the text: bytes 33-126 other than "?" (a blank may come from a tab, a "?" or a
// character above 127 from a character of several bytes). Empty when the strip flag is set.
std::string FilterOf(const std::string& text, int stripFlag) {
  std::string best, run;
  if (stripFlag != 0) return best;
  for (char c : text + ' ') {
    if (c > ' ' && c < 127 && c != '?') {
      run += c;
    } else {
      if (run.size() > best.size()) best = run;
      run.clear();
    }
  }
  return best;
}

}  // namespace

// Asks for the search text in a box over rows 4-9; true when Enter ended it with a text that is
// not blank. typed gets the text without its trailing blanks.
bool View::AskSearchText(std::string& typed) {
  console::SaveBuffer saved;
  screen_.SaveArea(4, 1, 9, 80, saved);
  screen_.BlankArea(4, 10, 8, 70, kBoxAttr);
  screen_.DrawFrame(4, 10, 8, 70, 2, kBoxAttr);
  screen_.ColorAreaHidingMouse(5, 71, 8, 72, kShadow);
  screen_.ColorAreaHidingMouse(9, 12, 9, 72, kShadow);
  screen_.DrawFrame(5, 31, 7, 69, 1, kBoxAttr);
  screen_.WriteTextAt(" Enter Search Text: ", 6, 11, kBoxAttr);

  std::string text = searchText_.substr(0, kFieldLength);
  text.resize(kFieldLength, ' ');
  console::FieldOptions options;
  options.exitAttr = options.editAttr = kBoxAttr;
  options.row = 6;
  options.col = 32;
  int trimmed = 0, mode = 0;
  while (true) {
    console::EditLine(con_, text, trimmed, mode, options);
    if (mode == console::key::kEnter || mode == console::key::kEscape) break;
    mode = 1;  // any other key: go on editing the same field
  }
  screen_.RestoreArea(4, 1, 9, 80, saved);
  typed = text.substr(0, static_cast<std::size_t>(std::clamp(trimmed, 0, kFieldLength)));
  return mode == console::key::kEnter && !typed.empty();
}

void View::Search() {
  std::string typed;
  if (!AskSearchText(typed)) return;
  if (typed != searchText_ || nextLine_ != searchView_) {
    searchText_ = typed;
    UpperAscii(searchText_);
    searchFilter_ = FilterOf(searchText_, s_.stripFlag);
    searchLine_ = topLine_;
    searchPosition_ = 0;
  }
  searchStart_ = searchLine_;
  if (FindNext()) {
    ShowMatch();
  } else {
    ShowNoMatch();
  }
}

// Looks for the search text from the search line and position on, through the end of the file
// and on from line 1, until a match or until every line was looked at (then false).
bool View::FindNext() {
  const auto maxChars = static_cast<std::size_t>(kScrollLimit + s_.width);
  int wraps = 0;
  // Past the last line: on from line 1; a second wrap in one search means every line was
  // looked at.
  const auto wrap = [&] {
    searchLine_ = 1;
    return ++wraps < 2;
  };
  while (true) {
    if (searchPosition_ == 0) {
      SkipToCandidate();
      if (!file_.Has(searchLine_)) {
        if (!wrap()) return false;
        continue;
      }
      if (wraps > 0 && searchStart_ < searchLine_) return false;
      file_.ShownLine(searchLine_, s_.stripFlag, maxChars, searchLineText_);
      UpperAscii(searchLineText_);
    }
    const std::size_t at = searchLineText_.find(searchText_, searchPosition_);
    searchPosition_ = at == std::string::npos ? 0 : at + 1;
    if (searchPosition_ != 0) return true;
    ++searchLine_;
    if (!file_.Has(searchLine_) && !wrap()) return false;
    if (wraps > 0 && searchStart_ < searchLine_) return false;
  }
}

// Moves the search line on to the first line from it that can hold a match: the lines passed
// over do not hold the search filter.
void View::SkipToCandidate() {
  if (searchFilter_.empty() || !file_.Has(searchLine_)) return;
  LineIndex& index = file_.Index();
  const std::int64_t at = file_.FindCaseless(index.Start(searchLine_), searchFilter_);
  if (at < 0) {
    index.ScanAll();
    searchLine_ = index.KnownLines();
  } else if (at >= index.End(searchLine_)) {
    searchLine_ = index.LineOf(at);
  }
}

void View::ShowNoMatch() {
  console::SaveBuffer saved;
  screen_.SaveArea(4, 1, 7, 80, saved);
  screen_.BlankArea(4, 30, 6, 49, kBoxAttr);
  screen_.DrawFrame(4, 30, 6, 49, 2, kBoxAttr);
  screen_.WriteTextAt("Match not found!", 5, 32, kBoxAttr);
  screen_.ColorAreaHidingMouse(5, 50, 6, 51, kShadow);
  screen_.ColorAreaHidingMouse(7, 32, 7, 51, kShadow);
  con_.WaitKey();
  screen_.RestoreArea(4, 1, 7, 80, saved);
}

// Brings the match into the window (a line above it shown too, where there is one), scrolls
// sideways so that it can be seen, and paints it in the inverse of the window's colours.
void View::ShowMatch() {
  if (searchLine_ < topLine_ || searchLine_ >= nextLine_) {
    FillPage(std::max<std::int64_t>(searchLine_ - 1, 1));
  }
  const auto row = static_cast<int>(searchLine_ - topLine_ + 1);
  const auto position = static_cast<int>(searchPosition_);
  const auto length = static_cast<int>(searchText_.size());
  if (firstColumn_ >= position) firstColumn_ = 1;
  int offset = position - firstColumn_ + 1;
  if (s_.width - length < offset) {
    firstColumn_ = std::max(1, position - s_.width / 2);
    offset = position - firstColumn_ + 1;
  }
  DrawWindow();
  attribute_ = console::attr::kKeep;
  const int t = s_.top, l = s_.left;
  screen_.ColorArea(t + row, l + offset, t + row, std::min(l + offset + length - 1, l + s_.width),
                    inverse_);
  searchView_ = nextLine_;
}

}  // namespace viewfima
