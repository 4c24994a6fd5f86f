// Work that takes long on a big file (End, a search, the lines after a very long line) looks at
// the keyboard as it goes: Escape stops it and leaves the window as it was, the keys typed after
// Escape wait for their turn, and the window shows the lines after a long line once the scan in
// the background has reached them.
#include <string>

#include "console/event.h"
#include "viewer_fixture.h"

namespace {

using namespace viewer_test;
namespace scan = console::scan;

// A clock that moves on 60 ms each time it is read, so that long work looks at the input at
// every step.
class RunningClock final : public console::Clock {
 public:
  std::int64_t Micros() const override { return micros_ += 60'000; }
  double TimeOfDay() const override { return 36000.0 + static_cast<double>(micros_) / 1e6; }

 private:
  mutable std::int64_t micros_ = 1'000'000;
};

class LongWorkTest : public ViewerTest {
 protected:
  RunningClock running;
  console::Console timed{backend, running, printer};
  int lines = 0;

  void SetUp() override {
    ViewerTest::SetUp();
    // 8 MiB of numbered lines: End and a search read eight blocks.
    std::string text;
    while (text.size() < (8u << 20)) text += "line " + std::to_string(++lines) + "\n";
    test_common::WriteFile("big.txt", text);
  }
  void ViewTimedAndStop() {
    timed.screen().Locate(kTop, kLeft);
    std::string name = "big.txt";
    int mode = 0;
    EXPECT_THROW(viewer.ViewText(timed, name, width, rows, attribute, strip, mode),
                 console::ScriptEnded);
  }
  std::string TimedLine(int i) {
    std::string r = console::Utf8FromCp437(timed.screen().Text(kTop + i, kLeft + 1, kLeft + width));
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  }
};

TEST_F(LongWorkTest, EscapeStopsEndAndTheKeysAfterItWait) {
  script.Ext(scan::kEnd).Key("\x1b").Ext(scan::kDown);
  ViewTimedAndStop();  // the view is still open: the Escape went into stopping End
  EXPECT_EQ(TimedLine(1), "line 2");
  EXPECT_EQ(TimedLine(rows), "line 20");
}

TEST_F(LongWorkTest, EndWithoutEscapeShowsTheLastPage) {
  script.Ext(scan::kEnd).Ext(scan::kUp);
  for (int i = 0; i < 20; ++i) script.Wait(1);  // nothing typed while End works
  ViewTimedAndStop();
  EXPECT_EQ(TimedLine(rows), "line " + std::to_string(lines - 1));  // Up after End
  EXPECT_EQ(TimedLine(1), "line " + std::to_string(lines - rows));
}

TEST_F(LongWorkTest, EscapeStopsASearchWithoutTheNoMatchBox) {
  script.Ext(scan::kF6).Type("no such text").Key("\r").Key("\x1b").Ext(scan::kDown);
  ViewTimedAndStop();
  EXPECT_EQ(timed.screen().RowText(5).find("Match not found!"), std::string::npos);
  EXPECT_EQ(TimedLine(1), "line 2");
  EXPECT_EQ(attribute, kAttr);
}

TEST_F(ViewerTest, LinesAfterAVeryLongLineComeWithTheBackgroundScan) {
  // 5 MiB in line 1: the first page shows it at once and the lines after it once the scan
  // has passed its end.
  std::string text(5u << 20, 'x');
  text += "\n" + NumberedLines(30);
  test_common::WriteFile("long.txt", text);
  script.Wait(1);
  ViewAndStop("long.txt");
  EXPECT_EQ(Line(1), std::string(71, 'x'));
  EXPECT_EQ(Line(2), "") << "not yet scanned";
  for (int i = 0; i < 6; ++i) script.Wait(1);
  ViewAndStop("long.txt");
  EXPECT_EQ(Line(2), "line 1");
  EXPECT_EQ(Line(rows), "line 18");
  // Down at once scans as far as it must.
  script.Ext(scan::kDown);
  ViewAndStop("long.txt");
  EXPECT_EQ(Line(1), "line 1");
  EXPECT_EQ(Line(rows), "line 19");
}

}  // namespace
