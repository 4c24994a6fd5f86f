// Whether a reported result can be used and whether its p follows from its statistic.
#pragma once

#include <optional>

#include "reported/reported_result.h"

namespace reported {

// The two-tailed p of a statistic at its degrees of freedom: t, r and F(1, df) through Student's
// t upper tail, F with another numerator df through the F distribution, z and χ²(1) through the
// normal distribution, χ² with more df through the chi-square distribution, d through the t of
// N − 2 df. Nothing where the result lacks the df or N it needs, or its numbers are impossible.
std::optional<double> TwoTailedP(Statistic s, double value, const ReportedResult& result);

// Checks a result read from a text: refuses impossible numbers (sets problem and kRefused),
// marks whether it can go into the table (with a problem text where it cannot), computes the
// two-tailed p and the verdict, allowing for the rounding of the statistic (its value ± half a
// unit of its last printed digit) and of the p (a p printed to k decimals stands for every p
// that rounds to it; "p < v" for every p below v). A reported "p = .05" counts as significant.
void CheckResult(ReportedResult& result);

}  // namespace reported
