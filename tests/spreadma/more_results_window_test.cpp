// The window of F6 on the headless console: its first screen, scrolling by keys and the wheel,
// the sections, printing, and the ways it closes.
#include "spreadma/more_results_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/golden.h"
#include "table_fixture.h"

namespace {

using spreadma::ScrollView;
using spreadma::WindowAction;
using table_test::TableTest;
namespace scan = console::scan;

// Ten studies with r, N, t and p (the t and one-tailed p of r at N - 2 df).
const struct {
  float r, n, t, p;
} kStudies[] = {
    {.45f, 20, 2.137880f, .02324811f},  {.30f, 45, 2.062219f, .02263098f},
    {.52f, 18, 2.435123f, .01348154f},  {.20f, 80, 1.802776f, .03764296f},
    {.15f, 400, 3.026735f, .00131640f}, {.38f, 30, 2.173838f, .01916398f},
    {.10f, 900, 3.011761f, .00133507f}, {.61f, 12, 2.434359f, .01759344f},
    {.25f, 60, 1.966384f, .02702298f},  {.05f, 150, .609038f, .2717165f},
};

class MoreResultsWindow : public TableTest {
 public:
  void SetUp() override {
    TableTest::SetUp();
    spreadma::TableData data = spreadma::TableData::Fresh(100);
    int row = 1;
    for (const auto& s : kStudies) {
      auto& v = data.values[static_cast<std::size_t>(row++)];
      v[spreadma::kR] = s.r, v[spreadma::kN] = s.n, v[spreadma::kT] = s.t, v[spreadma::kP] = s.p;
    }
    table.Model().Replace(std::move(data));
    shared.MaxRows = 100;
    shared.TableState = 1;  // draws the table it holds (0 would make a fresh one)
  }
  // The row where the window's frame starts (its title), or 0.
  int TitleRow() {
    for (int r = 2; r <= 24; ++r) {
      if (Text(r, 1, 80).find(" More Results ") != std::string::npos) return r;
    }
    return 0;
  }
  std::string Line(int i) { return Text(TitleRow() + 1 + i, 5, 76); }
};

TEST_F(MoreResultsWindow, FirstScreen) {
  be.Ext(scan::kF6);
  EXPECT_FALSE(Run());
  EXPECT_GOLDEN(con.screen(), "spreadma/more_results_first.golden");
  // The pooled lines stand where the box of F6 showed them.
  EXPECT_EQ(TitleRow(), 8);
  EXPECT_EQ(Line(0).rfind("Studies (r, N > 3) 10", 0), 0u) << Line(0);
}

TEST_F(MoreResultsWindow, TabShowsTheNextSection) {
  be.Ext(scan::kF6).Key("\t");  // the next section: publication bias at the top
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(0).rfind("── Publication bias ", 0), 0u) << Line(0);
  EXPECT_GOLDEN(con.screen(), "spreadma/more_results_bias.golden");
}

TEST_F(MoreResultsWindow, ScrollsByKeysAndWheel) {
  // Robustness at the top, one line up, three down by the wheel, two down, one page down and
  // back up: the line after the robustness heading.
  be.Ext(scan::kF6).Key("\t").Key("\t").Ext(scan::kUp).Ext(scan::kWheelDown);
  be.Ext(scan::kWheelUp).Ext(scan::kDown).Ext(scan::kDown).Ext(scan::kPgDn).Ext(scan::kPgUp);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(0).rfind("Prediction r ", 0), 0u) << Line(0);
}

TEST_F(MoreResultsWindow, EndShowsTheLeaveOneOutTable) {
  be.Ext(scan::kF6).Ext(scan::kEnd);
  EXPECT_FALSE(Run());
  EXPECT_GOLDEN(con.screen(), "spreadma/more_results_end.golden");
  EXPECT_EQ(Line(12).rfind("row 10", 0), 0u) << Line(12);
}

TEST_F(MoreResultsWindow, HomeComesBack) {
  be.Ext(scan::kF6).Ext(scan::kEnd).Ext(scan::kHome);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Line(0).rfind("Studies (r, N > 3) 10", 0), 0u) << Line(0);
}

TEST_F(MoreResultsWindow, PrintsEveryLine) {
  be.Ext(scan::kF6).Key("p");
  EXPECT_FALSE(Run());
  const std::string& out = printer.Output();
  for (const char* part :
       {"Ostrelan  More Results\r\n\r\nStudies (r, N > 3) 10\r\n", "\r\n── Publication bias ──",
        "\r\nEgger's test       intercept ", "\r\nrow 10         ", "\f\r\n"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  }
  EXPECT_NE(con.StatusText().find("Printing Done"), std::string::npos) << con.StatusText();
  EXPECT_NE(TitleRow(), 0);  // the window stays open
}

TEST_F(MoreResultsWindow, APrinterThatStopsIsReported) {
  printer.FailAfter(200);
  be.Ext(scan::kF6).Key("P");
  EXPECT_FALSE(Run());  // waiting in the "Info" box
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown |= Text(r, 1, 80).find("Printer Not Responding") != std::string::npos;
  EXPECT_TRUE(shown);
}

// Escape, any key the window does not use, and a click close it and give back the screen under
// it; an Alt key closes it and ends the table's turn for the menu bar.
TEST_F(MoreResultsWindow, ClosesAndRestoresTheScreen) {
  EXPECT_FALSE(Run());
  const std::string before = golden::Dump(con.screen());
  for (const char* how : {"escape", "key", "click"}) {
    be.Ext(scan::kF6).Ext(scan::kPgDn);
    if (std::string(how) == "escape") be.Key("\x1b");
    if (std::string(how) == "key") be.Key("x");
    if (std::string(how) == "click") be.Click(5, 5);
    EXPECT_FALSE(Run()) << how;
    EXPECT_EQ(TitleRow(), 0) << how;
    EXPECT_EQ(golden::Dump(con.screen()), before) << how;
  }
}

TEST_F(MoreResultsWindow, AnAltKeyClosesItForTheMenuBar) {
  be.Ext(scan::kF6).Alt('f');
  EXPECT_TRUE(Run());  // the table handed over to the menu bar
  EXPECT_EQ(TitleRow(), 0);
}

TEST(MoreResultsKeys, Actions) {
  const struct {
    int code;
    WindowAction action;
  } cases[] = {
      {-scan::kUp, WindowAction::kUp},
      {-scan::kDown, WindowAction::kDown},
      {-scan::kPgUp, WindowAction::kPageUp},
      {-scan::kPgDn, WindowAction::kPageDown},
      {-scan::kHome, WindowAction::kTop},
      {-scan::kEnd, WindowAction::kBottom},
      {-scan::kWheelUp, WindowAction::kWheelUp},
      {-scan::kWheelDown, WindowAction::kWheelDown},
      {'\t', WindowAction::kNextSection},
      {-scan::kShiftTab, WindowAction::kPreviousSection},
      {'p', WindowAction::kPrint},
      {'P', WindowAction::kPrint},
      {-scan::kLeft, WindowAction::kNone},
      {27, WindowAction::kClose},
      {13, WindowAction::kClose},
      {'x', WindowAction::kClose},
      {-scan::kF6, WindowAction::kClose},
  };
  for (const auto& c : cases) EXPECT_EQ(spreadma::ActionOfKey(c.code), c.action) << c.code;
}

TEST(MoreResultsKeys, ScrollingStaysInsideTheText) {
  const std::vector<std::size_t> sections = {12, 20, 40};
  const ScrollView start{0, 50, 13};  // the last first line is 37
  const struct {
    std::size_t first;
    WindowAction action;
    std::size_t expected;
  } cases[] = {
      {0, WindowAction::kUp, 0},
      {0, WindowAction::kDown, 1},
      {36, WindowAction::kPageDown, 37},
      {5, WindowAction::kPageUp, 0},
      {20, WindowAction::kPageUp, 7},
      {0, WindowAction::kBottom, 37},
      {30, WindowAction::kTop, 0},
      {36, WindowAction::kWheelDown, 37},
      {2, WindowAction::kWheelUp, 0},
      {0, WindowAction::kNextSection, 12},
      {12, WindowAction::kNextSection, 20},
      {20, WindowAction::kNextSection, 37},
      {37, WindowAction::kNextSection, 37},
      {20, WindowAction::kPreviousSection, 12},
      {15, WindowAction::kPreviousSection, 12},
      {12, WindowAction::kPreviousSection, 0},
      {5, WindowAction::kPrint, 5},
  };
  for (const auto& c : cases) {
    ScrollView v = start;
    v.first = c.first;
    EXPECT_EQ(spreadma::Scrolled(v, c.action, sections).first, c.expected)
        << c.first << " " << static_cast<int>(c.action);
  }
  EXPECT_EQ(spreadma::Scrolled({0, 5, 13}, WindowAction::kPageDown, sections).first, 0u);
}

}  // namespace
