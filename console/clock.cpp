#include "console/clock.h"

#include <chrono>
#include <ctime>

namespace console {

std::int64_t SteadyClock::Micros() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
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
