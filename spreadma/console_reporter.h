// The statistics engine's reports shown on the console: the status line, the fixed-place
// progress texts, the "Info" boxes and the tones.
#pragma once

#include "console/console.h"
#include "spreadma/stats/progress.h"

namespace spreadma {

class ConsoleReporter final : public stats::Reporter {
 public:
  explicit ConsoleReporter(console::Console& con) : con_(con) {}
  void ShowStatus(std::string_view text) override;
  void WriteText(int row, int column, std::string_view text, stats::Paint paint) override;
  void ShowInfo(const std::vector<std::string>& lines) override;
  void Tone(int hertz, int ticks) override;
  void Bell() override;

 private:
  // Progress texts come some 35 to a study; the clock is looked at once in this many of them
  // (a few microseconds of work at most lie between two).
  static constexpr int kWritesPerClockRead = 32;

  console::Console& con_;
  int writes_ = 0;
};

}  // namespace spreadma
