// A study row's texts: printable, cut and trimmed, further columns packed.
#include "spreadma/data/row_text.h"

#include <gtest/gtest.h>

#include <string>

namespace spreadma {
namespace {

TEST(RowText, TextsArePrintableCutAndTrimmed) {
  const struct {
    std::string in, label;
  } cases[] = {
      {"  Smith 2001 ", "Smith 2001"},
      {"\x1b]0;X\x07", "?]0;X?"},
      {"a\tb", "a?b"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"bad\xC3", "bad?"},
      {"c1\xC2\x9B", "c1??"},  // U+009B, a C1 control
      {"del\x7F", "del?"},
      // Cut at 200 bytes: a blank at the cut goes too, and no UTF-8 sequence is split.
      {std::string(199, 'A') + " B", std::string(199, 'A')},
      {std::string(199, 'A') + "\xC3\xA9", std::string(199, 'A')},
      {std::string(10000, 'x'), std::string(200, 'x')},
  };
  for (const auto& c : cases) {
    RowText text;
    text.SetLabel(c.in);
    EXPECT_EQ(text.label(), c.label) << c.in.substr(0, 20);
    text.SetLabel(text.label());
    EXPECT_EQ(text.label(), c.label) << "a fixed point";
  }
}

TEST(RowText, FurtherColumnsArePackedAndTrailingEmptiesCostNothing) {
  RowText text;
  EXPECT_TRUE(text.Empty());
  text.SetExtra(2, "c");
  EXPECT_EQ(text.Extra(0), "");
  EXPECT_EQ(text.Extra(2), "c");
  EXPECT_EQ(text.Extra(5), "");
  text.SetExtra(0, "a");
  text.SetExtra(1, "b\x1F");
  EXPECT_EQ(text.Extra(1), "b?");  // the packing byte never gets in
  const auto all = text.Extras(4);
  EXPECT_EQ(all, (std::vector<std::string_view>{"a", "b?", "c", ""}));
  text.SetExtra(2, "");
  text.SetExtra(1, "");
  EXPECT_EQ(text.Extras(3), (std::vector<std::string_view>{"a", "", ""}));
  text.SetExtra(0, "");
  EXPECT_FALSE(text.HasExtras());
  EXPECT_TRUE(text.Empty());
  text.AssignExtras({"x", "", "z", ""});
  EXPECT_EQ(text.Extras(3), (std::vector<std::string_view>{"x", "", "z"}));
  text.KeepExtras(2);
  EXPECT_EQ(text.Extras(3), (std::vector<std::string_view>{"x", "", ""}));
  EXPECT_EQ(text, [] {
    RowText other;
    other.SetExtra(0, "x");
    return other;
  }());
}

}  // namespace
}  // namespace spreadma
