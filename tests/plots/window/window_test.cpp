// The plot windows on the headless console: golden screens of the forest and funnel plots of
// seven studies, scrolling, sorting, printing and closing.
#include <gtest/gtest.h>

#include "common/golden.h"
#include "common/headless_console.h"
#include "console/event.h"
#include "plots/seven_studies.h"
#include "plots/window/plot_window.h"

namespace {

namespace scan = console::scan;

// One console serves a whole test, so the screen, status text and printer output of one Show are
// still there in the next. Each Show computes effects afresh and passes on whatever labels holds
// at that time.
class PlotWindowTest : public ::testing::Test {
 protected:
  // Shows the plot until the script ends (the window then still stands) or it closes.
  bool Show(plots::PlotKind kind, const spreadma::ValueTable& values) {
    effects = stats::ComputeStudyEffects(values);
    try {
      plots::ShowPlotWindow(h.con, effects, labels, kind);
    } catch (const console::ScriptEnded&) {
      // The script ran out while the window was waiting for input, which leaves the plot on the
      // screen for the caller to compare.
      return false;
    }
    return true;
  }

  test_common::HeadlessConsole h;
  stats::StudyEffects effects;
  std::vector<std::string> labels = plot_test::SevenLabels();
};

TEST_F(PlotWindowTest, GoldenForestAndFunnel) {
  h.screen().WriteTextAt("under the window", 10, 30, 7);
  // No event is scripted, so the plot is seen as first drawn.
  EXPECT_FALSE(Show(plots::PlotKind::kForest, plot_test::SevenStudies()));
  EXPECT_GOLDEN(h.screen(), "plots/window/forest.golden");
  EXPECT_FALSE(Show(plots::PlotKind::kFunnel, plot_test::SevenStudies()));
  EXPECT_GOLDEN(h.screen(), "plots/window/funnel.golden");
}

TEST_F(PlotWindowTest, EscapeClosesAndRestoresTheScreen) {
  h.screen().WriteTextAt("under the window", 10, 30, 7);
  const std::string before = h.Row(10);
  // Escape is the only event: had the window ignored it, the script would have run out and Show
  // returned false.
  h.input.Key("\x1b");
  EXPECT_TRUE(Show(plots::PlotKind::kForest, plot_test::SevenStudies()));
  EXPECT_EQ(h.Row(10), before);
  h.con.MouseInit();
  h.input.Click(5, 5);
  EXPECT_TRUE(Show(plots::PlotKind::kFunnel, plot_test::SevenStudies())) << "a click closes";
}

TEST_F(PlotWindowTest, ScrollsSortsAndPrints) {
  spreadma::ValueTable many(101, spreadma::BlankRow());
  // Each row gets a usable r from 0 to .45, and N rises from 21 to 120, so Study 100 is the
  // largest.
  for (std::size_t r = 1; r < many.size(); ++r) {
    many[r][spreadma::kR] = static_cast<float>(r % 10) / 20.0f;
    many[r][spreadma::kN] = static_cast<float>(20 + r);
  }
  // Without labels the rows are named "Study n", which the searches below rely on.
  labels.clear();
  h.input.Ext(scan::kDown).Ext(scan::kPgDn);
  Show(plots::PlotKind::kForest, many);
  // A page is the rows between the column titles and the pooled lines.
  const int page = 22 - 1 - 6;
  // Down moves the top line from study 1 to 2 and PgDn adds a page of 15, which makes Study 17.
  EXPECT_EQ(h.FindOnRow(3, "Study " + std::to_string(2 + page)), 2) << h.Row(3);
  EXPECT_NE(h.FindOnRow(24, " of 100 "), 0) << h.Row(24);
  h.input.Ext(scan::kEnd);
  Show(plots::PlotKind::kForest, many);
  // End keeps the last page full: 100 - 15 + 1 puts Study 86 at the top.
  EXPECT_EQ(h.FindOnRow(3, "Study " + std::to_string(100 - page + 1)), 2) << h.Row(3);
  h.input.Key("s").Key("s");
  Show(plots::PlotKind::kForest, many);
  EXPECT_NE(h.FindOnRow(2, "Study (by N)"), 0) << h.Row(2);
  EXPECT_EQ(h.FindOnRow(3, "Study 100"), 2) << "the largest study first: " << h.Row(3);
  h.input.Key("p");
  Show(plots::PlotKind::kForest, many);
  EXPECT_NE(h.con.StatusText().find("Plot Printed"), std::string::npos);
  const std::string printed = h.printer.Output();
  // The space after the number keeps "Study 1 " from matching Study 10 or Study 100.
  EXPECT_NE(printed.find("Study 1 "), std::string::npos);
  EXPECT_NE(printed.find("Study 100 "), std::string::npos) << "the print-out holds every study";
  EXPECT_EQ(printed.back(), '\f');
}

}  // namespace
