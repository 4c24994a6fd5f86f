// What a reported result puts into a row of the table, and the line that describes it.
#pragma once

#include <string>
#include <vector>

#include "reported/reported_result.h"

namespace reported {

// The direction of a study's effect: as the meta-analysis expects it (positive statistics) or
// against it (negative ones).
enum class Direction : std::uint8_t { kExpected, kAgainst };

struct TableCell {
  int column = 0;  // 1-8: p, d, t, r, F, X², z, N
  float value = 0;
};

// The cells a convertible result enters, in the order they are to be entered (N first, then the
// statistic): t, r, F(1, df) and χ²(1) with their magnitude and the direction's sign (F and χ²
// as signed squares), z and d likewise, a p given alone as the one-tailed p (half the two-tailed
// one) with the direction's sign. Empty for a result that is not convertible.
std::vector<TableCell> TableCells(const ReportedResult& result, Direction direction);

// A p as papers print it: ".045", ".0449", "1.2e-05".
std::string PText(double p);

// One line saying what was read and found, e.g.
// "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent".
std::string Summary(const ReportedResult& result);

}  // namespace reported
