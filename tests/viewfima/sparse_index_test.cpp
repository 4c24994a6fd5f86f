// The sparse line index against a plain splitting of the same bytes: every line start found
// again from the kept starts, the line of every byte, the longest line, and the table thinned
// when it reaches its limit (small spacings make that happen on small files).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "viewfima/line_index.h"

namespace {

using viewfima::IndexOptions;
using viewfima::LineIndex;

// The line starts of the bytes, split one byte at a time.
std::vector<std::int64_t> Starts(const std::string& b) {
  std::vector<std::int64_t> starts;
  if (b.empty()) return starts;
  starts.push_back(0);
  for (std::size_t i = 0; i < b.size(); ++i) {
    const bool end = b[i] == '\n' || (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n'));
    if (end && i + 1 < b.size()) starts.push_back(static_cast<std::int64_t>(i) + 1);
  }
  return starts;
}

// Checks the index over the bytes against the plain split, with the given spacing.
void CheckIndex(const std::string& bytes, const IndexOptions& options) {
  test_common::TempCwd dir;
  test_common::WriteFile("f", bytes);
  const int fd = open("f", O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::vector<std::int64_t> starts = Starts(bytes);
  LineIndex index(fd, options);
  index.ScanAll();
  ASSERT_EQ(index.LineCount(), static_cast<std::int64_t>(starts.size()));
  EXPECT_LE(index.KeptStarts(), options.maxKept);
  // Lines in order, then backwards (each from its nearest kept start).
  for (std::size_t k = 0; k < starts.size(); ++k) {
    ASSERT_TRUE(index.Has(static_cast<std::int64_t>(k) + 1));
    ASSERT_EQ(index.Start(static_cast<std::int64_t>(k) + 1), starts[k]) << "line " << k + 1;
  }
  for (std::size_t k = starts.size(); k-- > 0;)
    ASSERT_EQ(index.Start(static_cast<std::int64_t>(k) + 1), starts[k]) << "line " << k + 1;
  EXPECT_FALSE(index.Has(static_cast<std::int64_t>(starts.size()) + 1));
  // The line of every byte.
  std::size_t line = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    while (line + 1 < starts.size() && starts[line + 1] <= static_cast<std::int64_t>(at)) ++line;
    const LineIndex::Place place = index.LineOf(static_cast<std::int64_t>(at));
    ASSERT_EQ(place.line, static_cast<std::int64_t>(line) + 1) << "byte " << at;
    ASSERT_EQ(place.start, starts[line]) << "byte " << at;
  }
  // The longest line by its bytes, with its line end.
  std::int64_t longest = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::int64_t end =
        k + 1 < starts.size() ? starts[k + 1] : static_cast<std::int64_t>(bytes.size());
    longest = std::max(longest, end - starts[k]);
  }
  const LineIndex::Longest& found = index.LongestLine();
  EXPECT_EQ(found.bytes, longest);
  if (!starts.empty()) {
    EXPECT_EQ(found.start, starts[static_cast<std::size_t>(found.line - 1)]);
  }
  close(fd);
}

TEST(SparseIndex, EveryLineFoundFromTheKeptStarts) {
  const IndexOptions tight{3, 16, 4};  // thins again and again
  const IndexOptions loose{256, 1 << 16, 1 << 20};
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one line without an end", "abc"},
      {"short lines", "a\nbb\nccc\n\ndddd\n"},
      {"every kind of end", "a\r\nb\nc\rd\r\r\ne\n\rf\r"},
      {"line ends only", std::string(5000, '\n')},
      {"CR LF only",
       [] {
         std::string s;
         for (int i = 0; i < 700; ++i) s += "\r\n";
         return s;
       }()},
      {"long lines between short ones",
       std::string(300, 'x') + "\n" + std::string(70, 'y') + "\r\nz\n" + std::string(1000, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckIndex(c.bytes, tight);
    CheckIndex(c.bytes, loose);
  }
}

TEST(SparseIndex, RandomBytesWithManyLineEnds) {
  std::mt19937 random(7);
  const char alphabet[] = "ab\r\n\n\t\xC3\xA9";
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    const int n = static_cast<int>(random() % 3000);
    for (int i = 0; i < n; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
    SCOPED_TRACE(round);
    CheckIndex(bytes, IndexOptions{static_cast<std::int64_t>(1 + random() % 9),
                                   static_cast<std::int64_t>(1 + random() % 200), 4});
  }
}

TEST(SparseIndex, LineEndsAcrossScanBlocksAndLongLines) {
  // A CR LF split between two scan blocks, a lone CR at a block's end, and a line longer than
  // a block.
  const auto block = static_cast<std::size_t>(LineIndex::kBlockBytes);
  std::string bytes(block - 1, 'x');
  bytes += "\r\nnext\r";
  bytes += std::string(block + 100, 'y');
  bytes += "\rlast\n";
  test_common::TempCwd dir;
  test_common::WriteFile("f", bytes);
  const int fd = open("f", O_RDONLY);
  LineIndex index(fd, IndexOptions{2, 8, 4});
  ASSERT_TRUE(index.Has(4));
  EXPECT_EQ(index.Start(2), static_cast<std::int64_t>(block) + 1);
  EXPECT_EQ(index.Start(3), static_cast<std::int64_t>(block) + 6);
  EXPECT_EQ(index.Start(4), static_cast<std::int64_t>(2 * block) + 107);
  EXPECT_EQ(index.LineOf(static_cast<std::int64_t>(block) + 500).line, 3);
  EXPECT_EQ(index.LongestLine().line, 3);
  close(fd);
}

TEST(SparseIndex, TheTableStaysWithinItsLimitForAnyNumberOfLines) {
  // 2,000,000 line ends: with the default spacing the table thins once it holds 2^20 starts
  // would; with a limit of 1,000 it keeps at most 1,000 and still finds every line.
  test_common::TempCwd dir;
  test_common::WriteFile("f", std::string(2'000'000, '\n'));
  const int fd = open("f", O_RDONLY);
  LineIndex index(fd, IndexOptions{256, 1 << 16, 1000});
  index.ScanAll();
  EXPECT_EQ(index.LineCount(), 2'000'000);
  EXPECT_LE(index.KeptStarts(), 1000);
  EXPECT_LE(index.TableBytes(), 1 << 20);
  for (std::int64_t k : {1, 2, 999'999, 1'000'000, 1'999'999, 2'000'000})
    EXPECT_EQ(index.Start(k), k - 1) << k;
  EXPECT_EQ(index.LineOf(1'234'567).line, 1'234'568);
  close(fd);
}

}  // namespace
