/*
 * Runs the text helpers on small tables of cases and compares the results exactly. Apart from the
 * counting, the helpers change their arguments in place, so each case works on its own copy of the
 * starting texts. The last test compares buffer addresses, not contents.
 */
#include "console/text_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// A ? in the pattern stands for any one character, and a match uses up its characters: in "aaa"
// the pattern "aa" counts once, as a single a is left over.
TEST(CountMatches, NonOverlappingFromTheLeft) {
  const struct {
    const char* text;
    const char* pattern;
    int count;
  } cases[] = {
      {"aaaa", "aa", 2},   {"aaa", "aa", 1},  {"abcabc", "a?c", 2}, {"ABC", "abc", 0},
      {"a\tb\t", "\t", 2}, {"abc", "", 0},    {"", "a", 0},         {"ab", "abc", 0},
      {"x?x", "?", 3},     {"abab", "??", 2}, {"aXbaYb", "a?b", 2}, {"abc", "abc", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::CountMatches(c.text, c.pattern), c.count) << c.text << " / " << c.pattern;
  }
}

TEST(StripHighBit, ClearsBitSeven) {
  std::string text = "A\x80\xC1\xFFz";
  console::StripHighBit(text);
  // 0x80 becomes a zero byte, so the expected text needs its length given, or it would end after
  // the A.
  EXPECT_EQ(text, std::string("A\x00\x41\x7Fz", 5));
}

TEST(ReplaceControlChars, BelowThirtyTwoOnly) {
  const struct {
    std::string text;
    // Only the first character replaces, so ".x" gives dots; an empty replacement means a blank.
    std::string replacement;
    std::string result;
  } cases[] = {
      {"a\tb", "", "a b"},
      {std::string("\x00\x1f\x20\x7f", 4), ".x", "..\x20\x7f"},
      {"\r\n\x1a\xb3", "", "   \xb3"},  // codes of 128 and more are not control characters
  };
  for (auto c : cases) {
    console::ReplaceControlChars(c.text, c.replacement);
    EXPECT_EQ(c.text, c.result);
  }
}

TEST(RotateTextsUp, FirstBecomesElementN) {
  const struct {
    // Counts from 0: with 2, a lands in third place. 9 is cut to the last place, 3.
    int n;
    Texts result;
  } cases[] = {
      {2, {"b", "c", "a", "d"}}, {1, {"b", "a", "c", "d"}}, {3, {"b", "c", "d", "a"}},
      {9, {"b", "c", "d", "a"}}, {0, {"a", "b", "c", "d"}}, {-1, {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    Texts texts = {"a", "b", "c", "d"};
    console::RotateTextsUp(texts, c.n);
    EXPECT_EQ(texts, c.result) << c.n;
  }
}

TEST(PushTextFront, TextBecomesFirstAndElementNComesBack) {
  const struct {
    int n;
    Texts result;
    std::string handedBack;
  } cases[] = {
      {2, {"x", "a", "b", "d"}, "c"},
      {1, {"x", "a", "c", "d"}, "b"},
      {3, {"x", "a", "b", "c"}, "d"},
      {0, {"a", "b", "c", "d"}, "x"},
  };
  for (const auto& c : cases) {
    Texts texts = {"a", "b", "c", "d"};
    std::string text = "x";
    console::PushTextFront(texts, text, c.n);
    EXPECT_EQ(texts, c.result) << c.n;
    EXPECT_EQ(text, c.handedBack) << c.n;
  }
}

// Texts of 1000 characters live on the heap, so an unchanged data() address proves a move.
TEST(TextArrays, LongLinesMoveWithoutCopying) {
  Texts texts = {std::string(1000, 'a'), std::string(1000, 'b'), std::string(1000, 'c')};
  const char* storage[3] = {texts[0].data(), texts[1].data(), texts[2].data()};
  console::RotateTextsUp(texts, 2);
  EXPECT_EQ(texts[0].data(), storage[1]);
  EXPECT_EQ(texts[1].data(), storage[2]);
  EXPECT_EQ(texts[2].data(), storage[0]);
  std::string line(1000, 'x');
  const char* lineStorage = line.data();
  console::PushTextFront(texts, line, 2);
  EXPECT_EQ(texts[0].data(), lineStorage);
  EXPECT_EQ(line.data(), storage[0]);
}

}  // namespace
