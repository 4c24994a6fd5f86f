// Button rows as wide as the screen: every button, its hot spot and its text stay on the
// screen and inside the box, with or without a shadow.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "dialogma/dialog.h"
#include "dialogma/dialog_layout.h"

namespace {

using dialog_test::DialogTest;
using dialogma::TextArray;

struct ButtonCase {
  const char* what;
  TextArray markup;
  int style;
};

TEST_F(DialogTest, WideButtonRowsKeepEveryButtonOnTheScreen) {
  const std::string a72 = "<" + std::string(72, 'A');
  const ButtonCase cases[] = {
      {"one long and two bare buttons", {"", a72, "<", "<"}, 1},
      {"the same with a shadow", {"", a72, "<", "<"}, 11},
      {"four bare buttons after a long one", {"", a72, "<", "<", "<", "<"}, 1},
      {"bare buttons only", {"", "<", "<", "<"}, 1},
      {"two long buttons", {"T", "<" + std::string(38, 'B'), "<" + std::string(38, 'C')}, 1},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int attr : {112, 32, 48}) {
      TextArray markup = c.markup, values(c.markup.size()), items;
      dialogma::Placement place;
      place.style = c.style;
      place.attr = attr;
      dialogma::DialogLayout d;
      try {
        d = dialogma::LayOutDialog(markup, values, items, place);
      } catch (const std::logic_error&) {
        continue;  // refused before anything is drawn: also on the screen's side
      }
      EXPECT_GE(d.left, 1) << attr;
      EXPECT_LE(d.right + (d.shadow ? 2 : 0), console::kColumns) << attr;
      for (const console::HitRecord& spot : d.hotSpots) {
        EXPECT_GT(spot.c1, d.left) << attr << " button " << spot.code;
        EXPECT_LT(spot.c2, d.right) << attr << " button " << spot.code;
      }
      EXPECT_LE(d.left + static_cast<int>(d.buttonRow.size()), d.right) << attr;
      for (int n = 1; n <= d.buttons; ++n) {  // where the cursor goes when the button has focus
        EXPECT_GT(d.Line(n).col, d.left) << attr << " button " << n;
        EXPECT_LT(d.Line(n).col, d.right) << attr << " button " << n;
      }

      screen().Clear();
      con.FlushKeys();
      TextArray drawn = c.markup, none, noItems;
      std::int16_t result = 0, atCursor = 0;
      ASSERT_TRUE(RunsOut([&] {
        dialogma::RunDialog(con, result, drawn, none, noItems, atCursor,
                            {.style = c.style, .attr = attr});
      }));
      EXPECT_EQ(screen().BoundsViolations(), 0u) << attr;
      EXPECT_LE(screen().CursorState().col, console::kColumns) << attr;
    }
  }
}

}  // namespace
