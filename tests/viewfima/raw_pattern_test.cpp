// The search pattern of the file's bytes: which part of a search text it checks, where it
// stands with tabs for blanks, and that a line whose shown characters hold the text always
// holds the pattern (the search reads only such lines).
#include "viewfima/raw_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "viewfima/line_text.h"

namespace {

using viewfima::RawPattern;

// The start of the first place in bytes where the pattern stands, or -1.
long Find(RawPattern pattern, const std::string& bytes) {
  std::string buf = bytes + std::string(8, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::size_t start = 0;
    const char b = bytes[i];
    if ((b == pattern.AnchorUpper() || b == pattern.AnchorLower()) &&
        pattern.MatchesAt(buf.data(), bytes.size(), i, start)) {
      return static_cast<long>(start);
    }
  }
  return -1;
}

TEST(RawPattern, ThePartOfTheTextThatIsChecked) {
  struct Case {
    const char* text;
    const char* pattern;
  } cases[] = {
      {"ABC", "ABC"},
      {"  A B  ", "A B"},
      {"X?Y", "X"},  // "?" may stand for a character of several bytes
      {"CAF\x82 AU LAIT", "AU LAIT"},
      {"???", ""},
      {"A\x01"
       "BCD",
       "BCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RawPattern(c.text, 0).Text(), c.pattern);
  }
  EXPECT_TRUE(RawPattern("ABC", 1).Empty()) << "the strip flag changes the bytes shown";
}

TEST(RawPattern, WhereItStands) {
  struct Case {
    const char* text;
    std::string bytes;
    long at;
  } cases[] =
      {
          {"ABC", "xxabcxx", 2},       {"ABC", "xxaBxcx", -1}, {"A B", "a b", 0},
          {"A B", "a\tb", 0},          {"A  B", "a\tb", 0},    {"A  B", "a \tb", 0},
          {"A  B", "a b", -1},                                // one blank is one column
          {"A B", "a  b", -1},         {"A B", "a \tb", -1},  // two bytes give at least two columns
          {"IT: X", "it: y it: x", 6}, {"1.5", "x1.5", 1},
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + c.bytes);
    RawPattern p(c.text, 0);
    for (const char* sample : {"", "zzzz", "abcabcab"}) {
      p.ChooseAnchor(sample);
      EXPECT_EQ(Find(p, c.bytes), c.at) << "anchor " << p.AnchorUpper();
    }
  }
}

TEST(RawPattern, TheAnchorIsTheByteLeastCommonInTheSample) {
  RawPattern p("EXIT", 0);
  p.ChooseAnchor("exexexexiiii");
  EXPECT_EQ(p.AnchorUpper(), 'T');
  EXPECT_EQ(p.AnchorLower(), 't');
  p.ChooseAnchor("tttttiiiieeeeexx");
  EXPECT_EQ(p.AnchorUpper(), 'X');
  RawPattern colon("A:B", 0);
  colon.ChooseAnchor("aabb");
  EXPECT_EQ(colon.AnchorUpper(), ':');
  EXPECT_EQ(colon.AnchorLower(), ':');
}

TEST(RawPattern, EveryLineThatShowsTheTextHoldsThePattern) {
  std::mt19937 random(11);
  const std::string alphabet[] = {"a", "B", " ", "\t", "?", "\xC3\xA9", "\xE4\xB8\xAD", "1", ":"};
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int n = 1 + static_cast<int>(random() % 30);
    for (int i = 0; i < n; ++i) bytes += alphabet[random() % std::size(alphabet)];
    std::string shown;
    viewfima::PrepareLine(bytes, viewfima::Encoding::kUtf8, 0, 4096, false, shown);
    viewfima::UpperAscii(shown);
    const std::size_t from = random() % shown.size();
    std::string text = shown.substr(from, 1 + random() % (shown.size() - from));
    RawPattern pattern(text, 0);
    if (pattern.Empty()) continue;
    pattern.ChooseAnchor(bytes);
    ++found;
    ASSERT_GE(Find(pattern, bytes), 0) << "\"" << text << "\" shown in \"" << shown << "\"";
  }
  EXPECT_GT(found, 1000);
}

}  // namespace
