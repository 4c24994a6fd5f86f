// The viewer's search (F6): the search box, the search through the file's lines, and the
// match shown in the window or the "Match not found!" box.
#include <algorithm>
#include <cstdint>

#include "console/attributes.h"
#include "console/input_controls.h"
#include "viewfima/view.h"

namespace viewfima {
namespace {

constexpr int kFieldLength = 37;
constexpr int kBoxAttr = console::attr::kBlackOnGrey;
constexpr int kShadow = console::attr::kShadow;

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
    searchPattern_ = RawPattern(searchText_, s_.stripFlag);
    searchLine_ = topLine_;
    searchPosition_ = 0;
    // The anchor is the pattern's byte least common where the search starts.
    const std::int64_t from = file_.Has(searchLine_) ? file_.Index().Start(searchLine_) : 0;
    searchPattern_.ChooseAnchor(file_.Sample(std::max<std::int64_t>(from, 0), 1 << 16));
  }
  searchStart_ = searchLine_;
  const bool found = FindNext();
  if (stopped_) return;  // Escape stopped the search
  if (found) {
    ShowMatch();
  } else {
    ShowNoMatch();
  }
}

// Looks for the search text from the search line and position on, through the end of the file
// and on from line 1 to the line the search started in, until a match (then true).
bool View::FindNext() {
  if (searchPosition_ > 0) {
    // The rest of the line of the last match.
    const std::size_t at = searchLineText_.find(searchText_, searchPosition_);
    if (at != std::string::npos) {
      searchPosition_ = at + 1;
      return true;
    }
    ++searchLine_;
    searchPosition_ = 0;
  }
  const auto maxChars = static_cast<std::size_t>(kScrollLimit + s_.width);
  for (int pass = 0; pass < 2 && !stopped_; ++pass) {
    const std::int64_t lastLine = pass == 0 ? INT64_MAX : searchStart_;
    for (std::int64_t line = pass == 0 ? searchLine_ : 1;; ++line) {
      line = NextCandidate(line, lastLine);
      if (line == 0) break;
      file_.ShownLine(line, s_.stripFlag, maxChars, searchLineText_);
      UpperAscii(searchLineText_);
      const std::size_t at = searchLineText_.find(searchText_);
      if (at != std::string::npos) {
        searchLine_ = line;
        searchPosition_ = at + 1;
        return true;
      }
    }
  }
  return false;
}

// The first line from line on, up to lastLine, that can hold the search text: the line of the
// next place where the file's bytes hold the search pattern (or, without a pattern, line
// itself). 0 when there is none (or Escape stopped the search).
std::int64_t View::NextCandidate(std::int64_t line, std::int64_t lastLine) {
  if (line > lastLine || !file_.Has(line) || !KeepGoing()) return 0;
  if (searchPattern_.Empty()) return line;
  LineIndex& index = file_.Index();
  const std::int64_t from = index.Start(line);
  if (from < 0) return 0;
  std::int64_t to = INT64_MAX;
  if (lastLine != INT64_MAX && index.Has(lastLine + 1)) {
    const std::int64_t end = index.Start(lastLine + 1);
    if (end >= 0) to = end;
  }
  const std::int64_t at = file_.FindRaw(from, to, searchPattern_);
  if (at < 0 || stopped_) return 0;
  const std::int64_t found = index.LineOf(at).line;
  return found <= lastLine && !stopped_ && file_.Has(found) ? found : 0;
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
