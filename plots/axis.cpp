/*
 * Works out axis ranges, tick values and their texts for the plots. NiceAxis rounds a range out to
 * a round step, and RTicksWithin takes its ticks to mark an axis of Fisher's z in r values. The
 * text functions drop the leading zero and print what rounds to zero as "0".
 */
#include "plots/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plots {

Axis NiceAxis(double lo, double hi, int max_ticks, double limit_lo, double limit_hi) {
  Axis axis;
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) lo = hi = 0;
  if (hi - lo < 1e-9) {
    lo -= 0.1;
    hi += 0.1;
  }
  // For 0 to 0.5 with 5 ticks and a lower limit of 0, raw is 0.125 and power 0.1, so the step
  // becomes 0.2 and the ticks are 0, 0.2, 0.4 and 0.6.
  const double raw = (hi - lo) / std::max(1, max_ticks - 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    step = f * power;
    if (step >= raw) break;
  }
  axis.lo = std::max(limit_lo, std::floor(lo / step - 1e-9) * step);
  axis.hi = std::min(limit_hi, std::ceil(hi / step + 1e-9) * step);
  if (axis.hi - axis.lo < step) axis.hi = axis.lo + step;
  const double first = std::ceil(axis.lo / step - 1e-9) * step;
  for (double t = first; t <= axis.hi + step * 1e-6; t += step) {
    axis.ticks.push_back(std::fabs(t) < step * 1e-6 ? 0.0 : t);
  }
  return axis;
}

Axis RTicksWithin(double z_lo, double z_hi, int max_ticks) {
  const double lo = std::tanh(z_lo), hi = std::tanh(z_hi);
  Axis axis = NiceAxis(lo, hi, max_ticks, -1, 1);
  // NiceAxis rounds outwards, so ticks past the true ends are dropped.
  std::erase_if(axis.ticks, [&](double t) { return t < lo - 1e-12 || t > hi + 1e-12; });
  axis.lo = lo;
  axis.hi = hi;
  return axis;
}

int Position(const Axis& axis, double value, int cells) {
  const double f = (value - axis.lo) / (axis.hi - axis.lo);
  return static_cast<int>(std::lround(f * (cells - 1)));
}

namespace {

std::string WithoutLeadingZero(std::string s) {
  if (s.starts_with("0.")) s.erase(0, 1);
  if (s.starts_with("-0.")) s.erase(1, 1);
  return s;
}

}  // namespace

std::string RText(double r, int decimals) {
  if (!std::isfinite(r)) return "?";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, r);
  std::string s = text;
  if (std::strtod(text, nullptr) == 0) return "0";
  return WithoutLeadingZero(s);
}

std::string TickText(double value, double step) {
  // A step of 0.25 needs two decimals, so 0.5 reads ".50" on that axis.
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (std::strtod(text, nullptr) == 0) return "0";
  return WithoutLeadingZero(text);
}

}  // namespace plots
