#include "console/clock.h"

#include <chrono>
#include <ctime>

namespace console {

std::int64_t SteadyClock::Micros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The steady clock is CLOCK_MONOTONIC; its coarse form reads the time of the last timer tick
// without asking the hardware.
std::int64_t SteadyClock::CoarseMicros() const {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0) {
    return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1000;
  }
#endif
  return Micros();
}

std::int64_t SteadyClock::CoarseLagMicros() const {
  static const std::int64_t lag = [] {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0) {
      return std::int64_t{res.tv_sec} * 1'000'000 + (res.tv_nsec + 999) / 1000 + 1;
    }
#endif
    return std::int64_t{0};
  }();
  return lag;
}

double SteadyClock::TimeOfDay() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto frac = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac / 1e6;
}

void TestClock::AdvanceTicks(int n) {
  // Move to the first microsecond of the tick n ticks on.
  const std::int64_t target = Ticks() + n;
  std::int64_t us = (target * 10'000'000 + 181) / 182;
  if (us < micros_) us = micros_;
  micros_ = us;
  while (Ticks() < target) ++micros_;
}

}  // namespace console
