/*
 * Turns pasted text into rows of trimmed cell strings and enters them into a TableData one cell at
 * a time. ParsePastedBlock does the cutting; PasteCells then passes each non-empty cell through
 * TypedEntryRefusal, ReadSingle and stats::EnterValue. RefusalCollector takes the place of a
 * screen as the engine's reporter, so what EnterValue says about a refused cell ends up as text in
 * PasteResult::refusals.
 */
#include "spreadma/table_paste.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "spreadma/data/number_text.h"
#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/enter_value.h"

namespace spreadma {
namespace {

// The characters of a typed entry: what the entry field takes first, and what it takes after.
constexpr std::string_view kFirstCharacters = "+-.0123456789";
constexpr std::string_view kNumberCharacters = "+-.0123456789Ee";
constexpr std::size_t kEntryWidth = 15;  // the entry field's cells

std::string Trimmed(std::string_view s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

// Keeps what the engine would show while one cell is entered: the lines of information boxes
// joined, and status texts other than the search's progress, as UTF-8.
class RefusalCollector final : public stats::Reporter {
 public:
  void ShowStatus(std::string_view text) override {
    if (text.find_first_not_of(' ') == std::string_view::npos || text == "Please Wait") return;
    Add(Trimmed(text));
  }
  void WriteText(int, int, std::string_view, stats::Paint) override {}
  void ShowInfo(const std::vector<std::string>& lines) override {
    std::string joined;
    for (const std::string& line : lines) {
      const std::string t = Trimmed(line);
      if (t.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += t;
    }
    Add(joined);
  }
  void Tone(int, int) override {}
  void Bell() override {}
  std::string Take() { return std::exchange(text_, std::string()); }

 private:
  // Only the first message since the last Take is kept, so a later one cannot replace the reason
  // given first; an empty text leaves the slot free.
  void Add(const std::string& cp437) {
    if (text_.empty()) text_ = console::Utf8FromCp437(cp437);
  }
  std::string text_;
};

}  // namespace

int PastedBlock::Columns() const {
  std::size_t n = 0;
  for (const auto& r : rows) n = std::max(n, r.size());
  return static_cast<int>(n);
}

PastedBlock ParsePastedBlock(std::string_view text) {
  PastedBlock block;
  // Exactly one line end is dropped: "5\n" gives one row, while "5\n\n" gives two, the second
  // holding one empty cell.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::size_t start = 0;
  // With <= an empty remainder still makes a row, so an empty text gives one row of one empty
  // cell.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::vector<std::string> cells;
    const std::string_view line = text.substr(start, end - start);
    std::size_t cell = 0;
    // Empty cells are kept so that later ones hold their column: "5\t\t7" becomes "5", "" and "7".
    while (true) {
      const std::size_t tab = line.find('\t', cell);
      cells.push_back(
          Trimmed(line.substr(cell, tab == std::string_view::npos ? line.npos : tab - cell)));
      if (tab == std::string_view::npos) break;
      cell = tab + 1;
    }
    block.rows.push_back(std::move(cells));
    start = end + 1;
  }
  return block;
}

std::string TypedEntryRefusal(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kEntryWidth) return "longer than the 15 characters of an entry";
  // An exponent letter is allowed only after the first character: "1E5" passes and "E5" does not.
  if (kFirstCharacters.find(text[0]) == std::string_view::npos) return "not a number";
  for (char c : text) {
    if (c == ',') return "Use a point for decimals (2.1, not 2,1)";
    if (kNumberCharacters.find(c) == std::string_view::npos) return "not a number";
  }
  return {};
}

PasteResult PasteCells(TableData& data, int row, int column, const PastedBlock& block,
                       const std::function<void(int, int)>& afterRow) {
  PasteResult result;
  result.firstRow = row;
  result.lastRow = row - 1;
  RefusalCollector collector;
  // Rows past the table's end are dropped: 5 rows pasted at row 98 of a table with 100 rows give a
  // total of 3.
  const int total = std::min<int>(static_cast<int>(block.rows.size()), data.MaxRows() - row + 1);
  for (int i = 0; i < total; ++i) {
    const std::vector<std::string>& cells = block.rows[static_cast<std::size_t>(i)];
    const int r = row + i;
    for (std::size_t j = 0; j < cells.size() && column + static_cast<int>(j) <= kN; ++j) {
      const std::string& text = cells[j];
      const int c = column + static_cast<int>(j);
      if (text.empty()) continue;
      std::string why = TypedEntryRefusal(text);
      if (why.empty()) {
        const float read = ReadSingle(text);
        const float value = read < stats::kLowestStorable ? stats::kLowestStorable : read;
        const stats::EntryResult entry = stats::EnterValue(data.values, data.origins, r, c, value,
                                                           stats::EntryOptions{}, collector);
        // Taken for each cell entered, accepted or not, so that a message from one cell is not
        // attached to the next.
        why = collector.Take();
        // Stored and accepted are separate answers: a cell stored but not accepted counts in
        // entered and also appears in refusals.
        if (entry.stored) ++result.entered, result.lastRow = r;
        if (entry.accepted) continue;
        if (why.empty()) why = "refused";
      }
      result.refusals.push_back({r, c, text, why});
    }
    if (afterRow) afterRow(i + 1, total);
  }
  return result;
}

}  // namespace spreadma
