// The value axis of a plot: a range rounded out to a step of 1, 2 or 5 times a power of ten, the
// ticks within it, and the texts of tick values on the r scale (".5", "-.25", "0").
#pragma once

#include <string>
#include <vector>

namespace plots {

struct Axis {
  double lo = -1, hi = 1;     // the range shown
  std::vector<double> ticks;  // from lo to hi
};

// An axis covering [lo, hi] with about max_ticks ticks, at most within [limit_lo, limit_hi].
// A range of no width is widened around its value.
Axis NiceAxis(double lo, double hi, int max_ticks, double limit_lo, double limit_hi);

// Ticks of r values for an axis of Fisher's z from z_lo to z_hi: nice r values whose z lies
// within the range (lo and hi are tanh of the ends).
Axis RTicksWithin(double z_lo, double z_hi, int max_ticks);

// Where value falls on an axis of `cells` positions 0 .. cells - 1 (rounded; may lie outside).
int Position(const Axis& axis, double value, int cells);

// A correlation as papers print it: two decimals without the leading zero (".31", "-.05", "0",
// "1.00" for 1; "0" for what rounds to 0).
std::string RText(double r, int decimals = 2);

// A tick's text: as few decimals as the step needs, without the leading zero.
std::string TickText(double value, double step);

}  // namespace plots
