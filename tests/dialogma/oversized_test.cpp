// Markup too large for the screen: the box is shrunk to the screen and every control stays
// inside it, or the markup is refused before anything is drawn.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dialog_fixture.h"
#include "dialogma/dialog.h"
#include "dialogma/dialog_layout.h"

namespace {

using dialog_test::DialogTest;
using dialogma::DialogLayout;
using dialogma::LineKind;
using dialogma::TextArray;

// The markup is taken by value, so the caller's array stays as it was and calls can be nested; a
// count of 0 gives it back unchanged.
TextArray With(TextArray markup, int count, const std::string& line) {
  for (int i = 0; i < count; ++i) markup.push_back(line);
  return markup;
}

struct Oversized {
  const char* what;
  TextArray markup;
  TextArray items;
};

std::vector<Oversized> OversizedCases() {
  const std::string longText(100, 't');
  // The controls are appended after the thirty texts, so a layout that simply cut off what comes
  // last would lose the controls instead of the texts. That makes 3 + 30 + 4 = 37 lines.
  TextArray tall = With({"Tall", "< OK >", "< Cancel >"}, 30, longText);
  tall.insert(tall.end(), {"[ ] " + std::string(90, 'c'), "( ) one", "( ) two", "{20} Name"});
  return {
      {"thirty long texts before the controls", tall, {}},
      {"controls after texts that need every row",
       With(With({"T", "< OK >"}, 12, "line"), 1, "{70} " + std::string(80, 'f')),
       {}},
      {"field of 70 beside a wide list",
       {"T", "< OK >", "|905| " + std::string(60, 'l'), "{70} Field"},
       {"", std::string(70, 'a'), std::string(70, 'b')}},
      {"long option labels", With({"T", "< OK >"}, 5, "( ) " + std::string(120, 'o')), {}},
  };
}

// The comparisons are strict, so a cell on the border counts as outside: with top 1 and bottom 20,
// rows 2 to 19 pass.
bool Inside(const DialogLayout& d, int row, int col) {
  return row > d.top && row < d.bottom && col > d.left && col < d.right;
}

TEST_F(DialogTest, OversizedMarkupKeepsEveryControlInsideTheBox) {
  for (const Oversized& c : OversizedCases()) {
    SCOPED_TRACE(c.what);
    TextArray markup = c.markup, values(c.markup.size()), items = c.items;
    // Cases without a list bring no items and get one here, in the same shape as the list case: a
    // blank entry at index 0, the items from index 1.
    if (items.size() <= 1) items = {"", "item"};
    const DialogLayout d = dialogma::LayOutDialog(markup, values, items, {});
    EXPECT_GE(d.top, 1);
    EXPECT_LE(d.bottom + 1, console::kRows);  // the shadow too
    EXPECT_LE(d.right + 2, console::kColumns);
    // Checking two opposite corners is enough, since the rest of a rectangle lies between them.
    for (const console::HitRecord& spot : d.hotSpots) {
      EXPECT_TRUE(Inside(d, spot.r1, spot.c1) && Inside(d, spot.r2, spot.c2))
          << "hot spot of line " << spot.code << " at " << spot.r1 << "," << spot.c1 << "-"
          << spot.r2 << "," << spot.c2;
    }
    int shownTexts = 0;
    for (int i = d.buttons + 1; i <= d.lastLine; ++i) {
      const dialogma::DialogLineInfo& info = d.Line(i);
      // Only a text may be left out. A box, option or field with row 0 goes on to the Inside check
      // and fails there, because 0 cannot be greater than d.top.
      if (info.kind == LineKind::kText && info.row == 0) continue;  // left out
      if (info.kind == LineKind::kText) ++shownTexts;
      // Finds the row of the label, which is not info.row for each kind: a field on row 10 has its
      // label on row 8, and a list's label stands two rows below the top border.
      const int textRow = info.kind == LineKind::kField  ? info.row - 2
                          : info.kind == LineKind::kList ? d.top + 2
                                                         : info.row;
      const int textCol = info.kind == LineKind::kText ? info.col : info.labelCol;
      EXPECT_TRUE(Inside(d, textRow, textCol)) << "line " << i;
      // The last column is start + length - 1: a label of 10 characters from column 5 ends in
      // column 14, which must still be left of the border.
      EXPECT_LT(textCol + info.shown - 1, d.right) << "line " << i;
      // The separator is on row bottom - 2, so a control has to end above that row and not merely
      // above the bottom border.
      EXPECT_LT(info.row, d.bottom - 2) << "line " << i << " reaches the separator";
      if (info.kind == LineKind::kField) {
        // The frame takes one column more than the field's width on its right: labelCol 4 and
        // width 10 put its edge in column 15. Below, it takes the row after the field.
        EXPECT_LT(info.labelCol + info.width + 1, d.right) << "frame of line " << i;
        EXPECT_LT(info.row + 1, d.bottom - 2) << "frame of line " << i;
      }
    }
    // Leaving out every text would pass the checks above, so this case also demands that some
    // remain. It is picked by the start of its description; rewording that would silently drop the
    // check.
    if (std::string(c.what).starts_with("thirty")) {
      EXPECT_GT(shownTexts, 0);
    }
  }
}

// Drawn, the same markup leaves the screen outside the box and its shadow as it was, and the
// box's right border is whole on every row: nothing was written across it.
TEST_F(DialogTest, OversizedMarkupIsDrawnInsideItsBox) {
  for (const Oversized& c : OversizedCases()) {
    SCOPED_TRACE(c.what);
    // Each case needs a blank screen, or the box of the case before would break the search for
    // blanks outside the new one.
    screen().Clear();
    con.FlushKeys();
    TextArray markup = c.markup, values, items = c.items;
    std::int16_t result = 0, atCursor = 0;
    ASSERT_TRUE(RunsOut([&] {
      dialogma::RunDialog(con, result, markup, values, items, atCursor, {.style = 11, .attr = 112});
    }));
    const dialog_test::Box b = FindBox();
    ASSERT_NE(b.top, 0);
    for (int r = b.top + 1; r < b.bottom; ++r) {
      if (r == b.bottom - 2) continue;  // the separator's tee
      EXPECT_EQ(Ch(r, b.right), 0xB3) << "row " << r;
    }
    for (int r = 1; r <= console::kRows; ++r) {
      for (int col = 1; col <= console::kColumns; ++col) {
        // The shadow adds one row below and two columns to the right, so those cells count as part
        // of the box and may change.
        const bool box = r >= b.top && r <= b.bottom + 1 && col >= b.left && col <= b.right + 2;
        if (!box) {
          EXPECT_EQ(Ch(r, col), ' ') << r << "," << col;
        }
      }
    }
    EXPECT_EQ(screen().BoundsViolations(), 0u);
  }
}

// Controls cannot be left out as texts can, so too many of them must end in a logic_error.
TEST_F(DialogTest, MarkupWhoseControlsCannotFitIsRefusedBeforeDrawing) {
  const TextArray cases[] = {
      With({"Boxes", "< OK >"}, 25, "[ ] box"),
      With({"Fields", "< OK >"}, 6, "{10} F"),
      With({"Buttons"}, 8, "< A button of some length >"),
  };
  for (const TextArray& c : cases) {
    SCOPED_TRACE(c[0]);
    screen().Clear();
    const auto before = screen().Cells();
    TextArray markup = c, values, items;
    std::int16_t result = 0, atCursor = 0;
    EXPECT_THROW(dialogma::RunDialog(con, result, markup, values, items, atCursor,
                                     {.style = 11, .attr = 112}),
                 std::logic_error);
    // The snapshot was taken just after the clearing, so even a border drawn before the exception
    // would show up as a difference.
    EXPECT_TRUE(screen().Cells() == before);
  }
}

}  // namespace
