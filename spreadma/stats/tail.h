// The upper tail of Student's t as the program defines it: the closed trigonometric series of
// the t distribution, evaluated in double precision. Two evaluations are offered: the series
// term by term exactly as it is written (the definition, slow at large degrees of freedom), and
// a fast one that agrees with it to single precision wherever the series itself is accurate.
#pragma once

namespace stats {

// Degrees of freedom as the probability functions use them: df rounded to the nearest whole
// number, halves to the even neighbour (4.5 -> 4, 5.5 -> 6).
double RoundDf(double df);

// The series: the one-tailed probability of T >= 0 at n whole degrees of freedom (n >= 1),
// summed term by term; about n / 2 terms. For odd n the series' factor 1 - 0.36338023 is 2/pi
// rounded to eight digits, and the result carries that rounding.
double SeriesUpperTail(double T, double n);

// The same probability, fast at every n: the series with precomputed coefficients for small n,
// the regularized incomplete beta function (with the series' odd-n rounding added) above.
double UpperTail(double T, double n);

// The largest n at which UpperTail sums the series itself.
inline constexpr double kSeriesDfLimit = 2500;

}  // namespace stats
