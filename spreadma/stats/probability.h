// The probability functions and numeric solvers every conversion goes through: the one-tailed
// probability of Student's t, its inverse, the sample size at which a t and a normal deviate
// describe the same correlation, and the text shown for a p.
//
// p values are signed: a one-tailed probability between 0 and 0.5 whose sign is the direction
// of the effect. The normal deviate z is Student's t with kNormalDf degrees of freedom.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spreadma/stats/progress.h"

namespace stats {

inline constexpr float kNormalDf = 1000.0f;

// The signed one-tailed probability of t at df degrees of freedom (df rounded to the nearest
// whole number, halves to even). A t of 0 gives 0.5 whatever df is. Degrees of freedom that
// round to 0 or below have no probability: the bell sounds, the status line says
// "N must be greater than 2" and there is no result.
std::optional<float> TailProbability(float t, float df, Reporter& reporter);

// The signed t whose one-tailed probability at df degrees of freedom is |p| (1 - |p| when
// |p| > 0.5, with the three-line "Info" box after the search), found by bisection. Shows
// "Please Wait" and the step counter, and clears the status line at the end. A p of 0 shows
// "p cannot be equal to zero" and gives no result; a p of +-0.5 gives 0 at once; degrees of
// freedom that round to 0 or below give no result after the one bell and status text of
// TailProbability.
std::optional<float> TFromP(float p, float df, Reporter& reporter);

// The sample size N at which a t statistic at N - 2 degrees of freedom and a normal deviate z
// give the same correlation; both enter as magnitudes. 50000 when |t| does not exceed |z|,
// otherwise a bisection over 0 to 100000000 that gives 3 as soon as a midpoint falls below 3.
float SolveN(float t, float z);

// The text shown for p: "< 1.0E-08" below that floor, else p's number text with at most three
// digits after the point in front of an exponent.
std::string FormatP(float p);

// The information boxes of TFromP, as line lists.
std::vector<std::string> ZeroPInfoLines();
std::vector<std::string> ReplacedPInfoLines();

}  // namespace stats
