// F7 in the viewer: the results the text reports, in a list over the window; the one chosen is
// handed on (the shell enters it into the table's cursor row) and the view goes on where it was.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "console/cp437.h"
#include "console/input_controls.h"
#include "reported/reader.h"
#include "viewfima/view.h"

namespace viewfima {
namespace {

constexpr std::size_t kMostResults = 10000;  // the list's length at most
constexpr std::size_t kReadBlock = 1 << 20;
constexpr int kTone = 450, kToneTicks = 2;

// A result as a list item of width characters: its line, the text as found, the verdict.
std::string Item(const reported::ReportedResult& r, int width) {
  char line[24];
  std::snprintf(line, sizeof line, "%7llu  ", static_cast<unsigned long long>(r.line));
  std::string verdict(reported::VerdictText(r.verdict));
  if (r.verdict == reported::Verdict::kRefused || !r.convertible) verdict += ": " + r.problem;
  const int text_width = std::max(10, width - 9 - 24);
  std::string text = console::Cp437(r.text);
  if (static_cast<int>(text.size()) > text_width) {
    text.resize(static_cast<std::size_t>(text_width));
    text.back() = '\xAF';  // the code page's >> for a cut text
  }
  text.resize(static_cast<std::size_t>(text_width), ' ');
  std::string item = line + text + " " + console::Cp437(verdict);
  item.resize(static_cast<std::size_t>(width), ' ');
  return item;
}

}  // namespace

// Reads the whole file through the reader of reported results, in blocks, looking at the
// keyboard between them (Escape stops). False when stopped or the file could not be read.
bool View::ReadResults() {
  reported::Reader reader;
  std::string block(kReadBlock, '\0');
  off_t offset = 0;
  results_.clear();
  resultsCut_ = false;
  while (results_.size() < kMostResults) {
    const ssize_t n = ::pread(file_.Descriptor(), block.data(), block.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    offset += n;
    reader.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
    for (reported::ReportedResult& r : reader.Take()) results_.push_back(std::move(r));
    if (!KeepGoing()) return false;
  }
  if (results_.size() < kMostResults) {
    reader.Finish();
    for (reported::ReportedResult& r : reader.Take()) results_.push_back(std::move(r));
  }
  if (results_.size() > kMostResults) {
    results_.resize(kMostResults);
    resultsCut_ = true;
  }
  resultsRead_ = true;
  return true;
}

void View::ListResults() {
  if (!resultsRead_ && !ReadResults()) return;
  if (results_.empty()) {
    con_.ShowStatus("No reported results (t(28) = 2.10, p = .045 ...) were found in this text");
    con_.Tone(kTone, kToneTicks);
    return;
  }
  const int width = s_.width - 2;
  const int rows = std::max(1, s_.rows - 2);
  std::vector<std::string> items;
  items.reserve(results_.size());
  for (const reported::ReportedResult& r : results_) items.push_back(Item(r, width));
  const int top = s_.top + 1, left = s_.left + 1;
  console::SaveBuffer saved;
  screen_.SaveArea(top, left, top + rows + 1, left + width + 1, saved);
  screen_.BlankArea(top, left, top + rows + 1, left + width + 1, attribute_);
  screen_.DrawFrame(top, left, top + rows + 1, left + width + 1, 1, attribute_);
  const std::string title =
      " Reported results: " + std::to_string(results_.size()) + (resultsCut_ ? "+" : "") + " ";
  screen_.WriteTextAt(title, top, left + 2, attribute_);
  screen_.WriteTextAt(" Enter: into the table  Esc: back ", top + rows + 1, left + 2, attribute_);
  int current = std::clamp(resultChosen_ + 1, 1, static_cast<int>(items.size()));
  int first = std::max(1, current - rows / 2);
  int code = 0;
  while (true) {
    int row = top + 1, col = left + 1;
    console::ListOptions options;
    options.rowsShown = rows;
    console::PickFromList(con_, items, current, first, static_cast<int>(items.size()), code,
                          options, row, col);
    if (code == console::key::kEnter || code == console::exitcode::kDoubleClick ||
        code == console::key::kEscape || code == console::exitcode::kLeftClick ||
        code == console::exitcode::kRightClick) {
      break;
    }
  }
  screen_.RestoreArea(top, left, top + rows + 1, left + width + 1, saved);
  if (code == console::key::kEnter || code == console::exitcode::kDoubleClick) {
    resultChosen_ = current;
    (*s_.onResult)(results_[static_cast<std::size_t>(current - 1)]);
  }
}

}  // namespace viewfima
