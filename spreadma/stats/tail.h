// The upper tail of Student's t: the closed trigonometric series of the t distribution,
// evaluated in double precision. Two evaluations are offered: the series term by term exactly as
// it is written (the definition, slow at large degrees of freedom, and inexact where its result
// is small, since it subtracts the lower tail from 1), and an accurate one that is fast at every
// number of degrees of freedom and keeps its relative precision however small the tail is.
#pragma once

namespace stats {

// Degrees of freedom as the probability functions use them: df rounded to the nearest whole
// number, halves to the even neighbour (4.5 -> 4, 5.5 -> 6).
double RoundDf(double df);

// The series: the one-tailed probability of T >= 0 at n whole degrees of freedom (n >= 1),
// summed term by term; about n / 2 terms. Odd n scale the sum by 2/pi. The result is 1 minus
// the lower tail, so its absolute (not relative) error is that of double precision.
double SeriesUpperTail(double T, double n);

// The same probability with a relative error below 1e-12 wherever it is above the smallest
// normal double: closed forms at 1 and 2 degrees of freedom; the series with precomputed
// coefficients for n up to kSeriesDfLimit while the tail is at least kSeriesSmallestTail; the
// regularized incomplete beta function of the upper tail itself (no subtraction) otherwise.
// 0.5 at T = 0, 0 at T = infinity.
double UpperTail(double T, double n);

// The series' tail for 3 <= n <= kSeriesDfLimit, 1 minus the lower tail, at any T: its
// absolute error stays below kSeriesTailError (and its relative error is unbounded as the tail
// vanishes). A first estimate where the exact tail is slower. No number for other n.
double SeriesTailEstimate(double T, double n);
inline constexpr double kSeriesTailError = 1e-13;

// The smallest tail the series gives (below it the subtraction from 1 would cost more than
// two of the sixteen digits: its error stays near 5e-13 relative).
inline constexpr double kSeriesSmallestTail = 1e-2;

// The largest n at which UpperTail sums the series itself.
inline constexpr double kSeriesDfLimit = 2500;

}  // namespace stats
