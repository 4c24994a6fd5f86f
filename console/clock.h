// Time for the console: the PC's clock tick count (18.2 a second) and the time of day.
// The real clock reads a steady clock; the test clock moves only when a test advances it.
#pragma once

#include <cstdint>

namespace console {

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds on a monotonic scale.
  virtual std::int64_t Micros() const = 0;
  // The same scale read cheaply, as of the last tick of a coarser clock: never later than
  // Micros() and at most CoarseLagMicros() earlier. For checks made at a high rate.
  virtual std::int64_t CoarseMicros() const { return Micros(); }
  virtual std::int64_t CoarseLagMicros() const { return 0; }
  // Seconds since midnight, as the PC's TIMER gives them.
  virtual double TimeOfDay() const = 0;
  // Clock ticks, 18.2 a second, on the same scale as Micros.
  std::int64_t Ticks() const { return Micros() * 182 / 10'000'000; }
};

class SteadyClock final : public Clock {
 public:
  std::int64_t Micros() const override;
  std::int64_t CoarseMicros() const override;
  std::int64_t CoarseLagMicros() const override;
  double TimeOfDay() const override;
};

class TestClock final : public Clock {
 public:
  std::int64_t Micros() const override { return micros_; }
  double TimeOfDay() const override { return 36000.0 + micros_ / 1e6; }
  void AdvanceMicros(std::int64_t us) { micros_ += us; }
  void AdvanceMillis(std::int64_t ms) { micros_ += ms * 1000; }
  // Advances by exactly n ticks as Ticks() counts them.
  void AdvanceTicks(int n);

 private:
  std::int64_t micros_ = 1'000'000;
};

}  // namespace console
