// Sizes, places and drawing of dialog boxes, and what markup the catalogue never produces does.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "dialogma/dialog.h"

namespace {

using dialog_test::Box;
using dialog_test::DialogTest;
using dialogma::TextArray;

// One catalogue dialog with the box expected in each scheme. A Box is top, left, bottom, right,
// all inclusive and counted from 1; lineCount is the size of the array handed to ShowDialog.
struct CatalogueBox {
  const char* name;
  const char* message;
  int lineCount;
  Box colour;
  Box mono;
};

class CatalogueLayout : public DialogTest {
 protected:
  // Opens the named dialog with nothing to type and leaves it on the screen.
  void Open(const CatalogueBox& c, int displayKind) {
    UseScheme(displayKind);
    screen().Clear();
    con.FlushKeys();
    TextArray lines(static_cast<std::size_t>(c.lineCount));
    // The bullet marks the selected option. The size check matters because Info is also opened
    // with 5 lines, where index 5 does not exist. With 8 lines the 16-character text makes the box
    // 16 + 6 = 22 columns wide.
    if (std::string(c.name) == "PairedBox") lines[5] = std::string(1, dialogma::kBullet);
    if (std::string(c.name) == "Info" && lines.size() > 5) lines[5] = "Faulty File Name";
    std::int16_t result = 0;
    // Running out of events is the wanted end here: the dialog is still waiting, so its box can be
    // read off the screen.
    ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, c.name, c.message, result, lines); }))
        << c.name;
  }
};

TEST_F(CatalogueLayout, BoxesHaveTheirSizeAndPlaceInBothSchemes) {
  dialog_test::TempDir dir;
  dir.Write("data.ol", "1\r\n");  // the file dialogs list 12-character names
  // A box starts at its centre column less half its width, rounded down. The colour scheme centres
  // on column 41, or on 30 for Info; the monochrome one centres both on 51. YNCH is at least 39
  // wide: 41 - 19 = 22 and 51 - 19 = 32. Its 45-character question widens it to 45 + 6 = 51, so it
  // starts at 41 - 25 = 16.
  const CatalogueBox cases[] = {
      {"PairedBox", "t - Test", 7, {1, 26, 7, 55}, {1, 36, 7, 65}},
      {"MeanBox", "UnPaired t-Test", 11, {1, 26, 23, 55}, {1, 36, 23, 65}},
      {"MeanDiffBox", "Paired t - Test", 11, {1, 25, 20, 57}, {1, 35, 20, 67}},
      {"NBox", "t - Test", 10, {1, 26, 16, 55}, {1, 36, 16, 65}},
      {"ChiBox", "Insert X²", 10, {1, 26, 16, 55}, {1, 36, 16, 65}},
      {"YNCH", "OK to lose changes to data?", 1, {12, 22, 18, 60}, {12, 32, 18, 70}},
      {"YNCH",
       "A question that is a good deal longer than 33",
       1,
       {12, 16, 18, 66},
       {12, 26, 18, 76}},
      {"Info", " ", 8, {6, 19, 15, 40}, {6, 40, 15, 61}},
      {"Info", " ", 5, {6, 26, 12, 33}, {6, 47, 12, 54}},
      {"InBoxCW", "  Column Width (minimum of 10): ", 5, {7, 22, 15, 59}, {7, 32, 15, 69}},
      // The file dialogs are 75 columns wide: on column 51 they would not fit, so the
      // monochrome scheme shows them where the colour scheme does.
      {"FOpen", "", 1, {5, 4, 20, 78}, {5, 4, 20, 78}},
      {"FSaveAs", "", 1, {5, 4, 20, 78}, {5, 4, 20, 78}},
  };
  for (const CatalogueBox& c : cases) {
    for (const int kind : {dialog_test::kColour, dialog_test::kMono}) {
      Open(c, kind);
      const Box expected = kind == dialog_test::kColour ? c.colour : c.mono;
      EXPECT_EQ(FindBox(), expected) << c.name << " kind " << kind;
      EXPECT_TRUE(HasShadow(expected)) << c.name << " kind " << kind;
      EXPECT_EQ(screen().BoundsViolations(), 0u) << c.name;
    }
  }
}

TEST_F(CatalogueLayout, MenuBarIsDimmedAndTheTitleCentred) {
  // The two boxes stay empty because Open reads only the name, the message and the line count.
  Open({"YNCH", "OK to lose changes to data?", 1, {}, {}}, dialog_test::kColour);
  EXPECT_EQ(Text(1, 1, 80),
            "▌   File  Edit  Statistics Tools                  Help                         ▐");
  EXPECT_EQ(Attr(1, 40), con.scheme().DimBarColor);
  // Title on the centre column 41, the question on the box's middle text row.
  EXPECT_EQ(FindOnRow(12, "Ostrelan"), 37);
  // 27 is the length of the question; the halving rounds down, so it starts on column 28.
  EXPECT_EQ(FindOnRow(14, "OK to lose changes to data?"), 41 - 27 / 2);
  // Four buttons with a gap of (39 - 31) \ 5 = 1 before each, from column 23.
  EXPECT_EQ(Text(17, 22, 60), "│ < Yes > < No > < Cancel > < Help >  │");
  EXPECT_EQ(Attr(13, 30), 112);
  EXPECT_EQ(Ch(16, 22), 0xC3);  // ├ of the separator
}

TEST_F(DialogTest, SingleButtonDropsTheRowsFirstBlank) {
  // Information box: 4 rows plus one per text row; the button row text is 8 blanks and
  // "< OK >", written from the column after the frame without its first blank.
  TextArray markup = {"Information", "< OK >", "", " ", "Hello there"};
  TextArray values(5);
  TextArray items;
  std::int16_t result = 0, atCursor = 0;
  be.Key("\r");
  // The cursor is put away from the expected box: with atCursor 0 its position must not matter.
  screen().Locate(6, 52);
  dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 48});
  EXPECT_EQ(result, 1);

  // The markup is set again so that the second run does not depend on what the first left in it.
  // This run gets no key, which leaves the box up for measuring.
  markup = {"Information", "< OK >", "", " ", "Hello there"};
  ASSERT_TRUE(RunsOut([&] {
    dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 48});
  }));
  const Box box = FindBox();
  // Seven rows (4 + 3 texts) around row 13 and 17 columns (11 characters + 6) around column 30:
  // rows 10-16, columns 22-38.
  EXPECT_EQ(box, (Box{13 - 7 / 2, 30 - 17 / 2, 13 - 7 / 2 + 6, 30 - 17 / 2 + 16}));
  // The width left over by the 6-character button is shared between the gaps before and after it:
  // 11 / 2 = 5. The caption would start at 22 + 1 + 5 = 28; the dropped blank moves it to 27.
  const int gap = (17 - 6) / 2;
  EXPECT_EQ(FindOnRow(box.bottom - 1, "< OK >"), box.left + 1 + gap - 1);
  EXPECT_EQ(Attr(box.bottom - 1, box.left + gap), 112);     // the default's "<"
  EXPECT_EQ(Attr(box.bottom - 1, box.left + gap + 1), 48);  // its caption
}

// Height and width of the box RunDialog draws for markup over these items.
Box BoxFor(DialogTest& t, TextArray markup, TextArray items, const std::function<Box()>& find) {
  // The script must be empty when this is called, since a key could close the dialog before find
  // looks for the box.
  TextArray values(markup.size());
  std::int16_t result = 0, atCursor = 0;
  t.RunsOut([&] {
    dialogma::RunDialog(t.con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  });
  return find();
}

TEST_F(DialogTest, ListBoxSizesTheBox) {
  const TextArray items = {"", "ITEM01.OL   ", "ITEM02.OL   "};
  auto find = [this] { return FindBox(); };
  const Box alone = BoxFor(*this, {"T", "< OK >", "|05| Pick:"}, items, find);
  // Without clearing, the box of the run before would still be on the screen and could be found
  // instead.
  screen().Clear();
  const Box withText = BoxFor(*this, {"T", "< OK >", "|05| Pick:", ""}, items, find);
  screen().Clear();
  const Box small = BoxFor(*this, {"T", "< OK >", "|01| Pick:", ""}, items, find);
  // A text line beside the list, even an empty one, costs 6 more columns.
  EXPECT_EQ(withText.right - withText.left - (alone.right - alone.left), 6);
  EXPECT_EQ(alone.bottom - alone.top + 1, 13);  // 5 rows + 8
  EXPECT_EQ(small.bottom - small.top + 1, 9);   // never less than 9 with a list
  // The caption two rows below the top border, at the list frame's left edge.
  EXPECT_EQ(FindOnRow(small.top + 2, " Pick:"), small.right - 12 - 2);
  // The list frame's corner stands 14 columns left of the box's right border: 12 cells for the
  // names and one for the frame's right side lie between them.
  EXPECT_EQ(Ch(small.top + 3, small.right - 12 - 2), 0xDA);
}

TEST_F(DialogTest, LongTitleCoversTheCornersWithoutWideningTheBox) {
  TextArray markup = {"A title that is far wider than its box", "< OK >"};
  TextArray values(2), items;
  std::int16_t result = 0, atCursor = 0;
  ASSERT_TRUE(RunsOut([&] {
    dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  }));
  // 4 rows x 8 columns centred on column 41, rows 11-14, columns 37-44.
  EXPECT_EQ(Ch(12, 37), 0xC3);
  // The 38-character title overwrites the top corners, so the frame is checked at the separator's
  // ends and at a bottom corner instead.
  EXPECT_EQ(Ch(12, 44), 0xB4);
  EXPECT_EQ(Text(11, 41 - 19, 41 + 18), "A title that is far wider than its box");
  EXPECT_EQ(Ch(14, 37), 0xC0);
}

TEST_F(DialogTest, AtCursorFlagOffWhenTheValuesReachTooFarDown) {
  TextArray markup = {"T", "< OK >", "text"};
  // The markup needs only 3 values; the others are there to raise the upper bound, which decides
  // whether the box may open at the cursor.
  TextArray values(14), items;  // upper bound 13; 13 + 12 > 23
  std::int16_t result = 0, atCursor = -1;
  screen().Locate(12, 1);
  ASSERT_TRUE(RunsOut([&] {
    dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  }));
  EXPECT_EQ(atCursor, 0);
  // With the flag cleared the box of 4 + 1 rows is centred on row 13 and starts on row 11. Below,
  // where the flag stays, it starts on the cursor's row 12.
  EXPECT_EQ(FindBox().top, 13 - 5 / 2);
  values.resize(12);  // 11 + 12 = 23: the flag stays
  markup = {"T", "< OK >", "text"};
  screen().Clear();
  screen().Locate(12, 1);
  atCursor = -1;
  ASSERT_TRUE(RunsOut([&] {
    dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  }));
  EXPECT_EQ(atCursor, -1);
  EXPECT_EQ(FindBox().top, 12);
}

TEST_F(DialogTest, ClosingRestoresTheScreenUnderTheBoxAndShadow) {
  // Each row has its own letter, so text put back on the wrong row would show in the comparison.
  for (int r = 1; r <= 25; ++r)
    screen().WriteTextAt(std::string(80, static_cast<char>('a' + r % 26)), r, 1, r % 16);
  // This is a copy of the cells, taken before the dialog draws over them.
  const auto before = screen().Cells();
  TextArray markup = {"T", "< OK >", "< Cancel >", "[ ] Tick", "{10} Name"};
  TextArray values(5), items;
  std::int16_t result = 0, atCursor = 0;
  be.Key("\x1b");
  dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(screen().Cells() == before);
}

// One odd markup with the keys that must end it and the result they must give. In most cases
// values is empty, so the dialog also has to cope with fewer values than markup lines.
struct BadMarkup {
  const char* what;
  TextArray markup;
  TextArray values;
  TextArray items;
  const char* keys;
  int result;
};

// Markup the catalogue never produces still gives a working box on the screen.
TEST_F(DialogTest, BadMarkupStaysOnTheScreenAndWorks) {
  const std::string bullet(1, dialogma::kBullet);
  TextArray huge = {"Huge", "< OK >"};
  // 30 lines of 90 characters exceed the screen's 25 rows and 80 columns both ways.
  for (int i = 0; i < 30; ++i) huge.push_back(std::string(90, 'x'));
  TextArray wideList = {"", std::string(70, 'a'), std::string(70, 'b')};
  // Enter gives 1 and Esc -1 even where the markup has no button. The Tabs in some cases check
  // that moving the focus still works with no control, an empty list or a field of no width.
  const BadMarkup cases[] = {
      {"larger than the screen", huge, {}, {}, "\r", 1},
      {"no buttons", {"T", "just text", "[ ] box"}, {}, {}, " \r", 1},
      {"no buttons, no controls", {"T", "text", "more"}, {}, {}, "\t\t\x1b", -1},
      {"title only", {"T"}, {}, {}, "\t\t\r", 1},
      {"nothing at all", {}, {}, {}, "\x1b", -1},
      {"group without bullet", {"T", "< OK >", "( ) a", "( ) b"}, {}, {}, "\r", 1},
      {"group with two bullets",
       {"T", "< OK >", "( ) a", "( ) b"},
       {"", "", bullet, bullet},
       {},
       "\r",
       1},
      {"empty item list", {"T", "< OK >", "|305| L:"}, {}, {}, "\t\t\r", 1},
      {"list wider than the screen", {"T", "< OK >", "|905| L:", "text"}, {}, wideList, "\r", 1},
      {"field wider than the screen", {"T", "< OK >", "{99} F"}, {}, {}, "abc\r", 1},
      {"field of no width", {"T", "< OK >", "{0} F", "{} G"}, {}, {}, "\t\t\r", 1},
      {"two lists", {"T", "< OK >", "|05| A", "|05| B"}, {}, {}, "\r", 1},
      {"button inside the body", {"T", "< OK >", "text", "< Two >"}, {}, {}, "\r", 1},
  };
  for (const BadMarkup& c : cases) {
    screen().Clear();
    con.FlushKeys();
    // RunDialog gets working copies because the cases are const.
    TextArray markup = c.markup, values = c.values, items = c.items;
    std::int16_t result = 0, atCursor = 0;
    be.Type(c.keys);
    const bool ranOut = RunsOut([&] {
      dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
    });
    EXPECT_FALSE(ranOut) << c.what;
    // Keys left over are reported and then used up, so that they do not reach the next case.
    EXPECT_TRUE(be.ScriptDone()) << c.what;
    while (!be.ScriptDone()) con.WaitForInput();
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(screen().BoundsViolations(), 0u) << c.what;
  }
}

TEST_F(DialogTest, GroupWithoutBulletSelectsItsFirstOption) {
  const std::string bullet(1, dialogma::kBullet);
  TextArray markup = {"T", "< OK >", "( ) a", "( ) b", "( ) c"};
  // The bullets are on the second and third options. The first option is on the row below the top
  // border, so the two rows checked are those of "b", which keeps its mark, and "c", which loses
  // it.
  TextArray values = {"", "", "", bullet, bullet};
  TextArray items;
  std::int16_t result = 0, atCursor = 0;
  ASSERT_TRUE(RunsOut([&] {
    dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  }));
  const Box box = FindBox();
  // Of two marked options only the first keeps its bullet.
  EXPECT_EQ(Text(box.top + 2, box.left + 3, box.left + 5), "(•)");
  EXPECT_EQ(Text(box.top + 3, box.left + 3, box.left + 5), "( )");
  be.Key("\r");
  markup = {"T", "< OK >", "( ) a", "( ) b", "( ) c"};
  // With no bullet at all, Enter must return the first option. Its number, counted from 1 and with
  // a blank in front, comes back on the group's first and last lines alike.
  values = {"", "", "", "", ""};
  dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
  EXPECT_EQ(values[2], " 1");
  EXPECT_EQ(values[4], " 1");
}

}  // namespace
