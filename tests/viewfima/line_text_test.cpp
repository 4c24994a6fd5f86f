// The line index over files with every kind of line end, also split between two blocks of the
// scan, and the turning of a line's bytes into shown characters.
#include "viewfima/line_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "viewfima/line_index.h"

namespace {

using viewfima::Encoding;
using viewfima::LineIndex;

// The starts of every line of the bytes, and the line count, as the index learns them.
struct Scanned {
  std::vector<std::int64_t> starts;
  std::int64_t count = 0;
  bool utf8 = true;
};

Scanned Scan(const std::string& bytes) {
  test_common::TempCwd dir;
  test_common::WriteFile("f", bytes);
  const int fd = open("f", O_RDONLY);
  LineIndex index(fd);
  Scanned s;
  for (std::int64_t k = 1; index.Has(k); ++k) s.starts.push_back(index.Start(k));
  s.count = index.LineCount();
  s.utf8 = index.Utf8Valid();
  EXPECT_TRUE(index.Complete());
  close(fd);
  return s;
}

TEST(LineIndex, LineEndsOfEveryKind) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::int64_t> starts;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "ab\r\ncd\r\n", {0, 4}},
      {"LF", "ab\ncd\n", {0, 3}},
      {"CR", "ab\rcd\r", {0, 3}},
      {"no end after the last line", "ab\ncd", {0, 3}},
      {"mixed", "a\r\nb\nc\rd", {0, 3, 5, 7}},
      {"CR then CR LF: an empty line", "a\r\r\nb", {0, 2, 4}},
      {"LF CR: two ends", "a\n\rb", {0, 2, 3}},
      {"empty lines", "\n\n\r\n", {0, 1, 2}},
      {"a lone CR at the end", "a\r", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scanned s = Scan(c.bytes);
    EXPECT_EQ(s.starts, c.starts);
    EXPECT_EQ(s.count, static_cast<std::int64_t>(c.starts.size()));
  }
}

TEST(LineIndex, EndsAndCharactersSplitBetweenBlocks) {
  const auto block = static_cast<std::size_t>(LineIndex::kBlockBytes);
  // A CR as the last byte of the first block and its LF as the first of the second.
  std::string crlf(block - 1, 'x');
  crlf += "\r\nnext\r\n";
  Scanned s = Scan(crlf);
  EXPECT_EQ(s.starts, (std::vector<std::int64_t>{0, static_cast<std::int64_t>(block) + 1}));
  // A lone CR at the end of the block, the next line starting the second block.
  std::string cr(block - 1, 'x');
  cr += "\rnext";
  s = Scan(cr);
  EXPECT_EQ(s.starts, (std::vector<std::int64_t>{0, static_cast<std::int64_t>(block)}));
  // A two-byte character across the boundary is still valid UTF-8; a cut one at the end is not.
  std::string e(block - 1, 'x');
  e += "\xC3\xA9";
  EXPECT_TRUE(Scan(e).utf8);
  EXPECT_FALSE(Scan("ab\xC3").utf8);
}

TEST(LineIndex, LinesBeyondOneChunkOfTheTable) {
  // More lines than one chunk of the start table holds.
  Scanned s = Scan(std::string(200'000, '\n'));
  EXPECT_EQ(s.count, 200'000);
  EXPECT_EQ(s.starts[199'999], 199'999);
}

TEST(Utf8Validator, RejectsWhatIsNotUtf8) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"caf\xC3\xA9 \xE2\x94\x8C", true},
      {"\xF0\x9F\x98\x80", true},
      {"caf\xE9", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\x80", false},
      {"\xE2\x94", false},
  };
  for (const Case& c : cases) {
    viewfima::Utf8Validator v;
    v.Feed(c.bytes, std::string_view(c.bytes).size());
    EXPECT_EQ(v.Finish(), c.valid) << c.bytes;
  }
}

TEST(ExpandTabs, TabStopsEveryEightColumns) {
  EXPECT_EQ(viewfima::ExpandTabs("\tx", 8), std::string(8, ' ') + "x");
  EXPECT_EQ(viewfima::ExpandTabs("abc\tx", 8), "abc" + std::string(5, ' ') + "x");
  EXPECT_EQ(viewfima::ExpandTabs("abcdefg\t\tx", 8), "abcdefg" + std::string(9, ' ') + "x");
  EXPECT_EQ(viewfima::ExpandTabs("no tabs", 8), "no tabs");
}

std::string Shown(std::string_view raw, Encoding e, int strip = 0, std::size_t max = 100,
                  bool cut = false) {
  std::string out;
  const viewfima::Prepared p = viewfima::PrepareLine(raw, e, strip, max, cut, out);
  return p.invalid ? "<invalid>" : out;
}

TEST(PrepareLine, CharactersBecomeCodePage437) {
  // UTF-8: one column per character, "?" for what code page 437 lacks.
  EXPECT_EQ(Shown("\xE2\x94\x8C\xE2\x94\x80 caf\xC3\xA9 \xE4\xB8\xAD\xE2\x82\xAC", Encoding::kUtf8),
            "\xDA\xC4 caf\x82 ??");
  EXPECT_EQ(Shown("caf\xE9", Encoding::kUtf8), "<invalid>");
  // Bytes: each is its own glyph; controls stay as their codes (glyphs on the screen).
  EXPECT_EQ(Shown("caf\xE9\x1B[2J", Encoding::kBytes), "caf\xE9\x1B[2J");
  // Tabs expand after decoding: the accented letter is one column.
  EXPECT_EQ(Shown("\xC3\xA9\tx", Encoding::kUtf8), "\x82" + std::string(7, ' ') + "x");
  // The strip flag: top bit cleared, controls blank.
  EXPECT_EQ(Shown("a\x1B\xC1\x89z", Encoding::kBytes, 1), "a A z");
  // At most max characters; a character cut off by the read is not a fault.
  EXPECT_EQ(Shown("abcdef", Encoding::kBytes, 0, 4), "abcd");
  EXPECT_EQ(Shown("ab\tc", Encoding::kBytes, 0, 5), "ab   ");
  EXPECT_EQ(Shown("ab\xC3", Encoding::kUtf8, 0, 100, true), "ab");
  EXPECT_EQ(Shown("ab\xC3", Encoding::kUtf8, 0, 100, false), "<invalid>");
}

}  // namespace
