// Tests of funnel asymmetry (small-study effects) over the studies as Fisher's z effects:
// Egger's regression test (Egger, Davey Smith, Schneider and Minder 1997) and Begg and
// Mazumdar's rank correlation (1994).
#pragma once

#include <span>
#include <string>

#include "spreadma/stats/study_effects.h"

namespace stats {

// Egger's test: the ordinary least-squares regression of z_i / se_i on 1 / se_i; the intercept
// is the asymmetry coefficient. `cannot` holds the reason when there is no result.
struct EggerTest {
  std::string cannot;
  int k = 0;
  double coefficient = 0, se = 0, t = 0, p = 0;  // p two-tailed, Student's t at df
  int df = 0;                                    // k - 2
};

// Begg and Mazumdar's test: Kendall's τ-b between the standardised deviates and the variances.
struct BeggTest {
  std::string cannot;
  int k = 0;
  double tau = 0;      // Kendall's τ-b
  double s = 0;        // concordant minus discordant pairs
  double p = 0;        // two-tailed
  bool exact = false;  // p from the exact distribution (no ties, k up to 1,000)
};

EggerTest Egger(const StudyEffects& effects);
BeggTest BeggMazumdar(const StudyEffects& effects);

// Kendall's statistic of x against y: S, the tie groups' sums and whether any tie exists.
struct KendallCount {
  double s = 0;                   // concordant minus discordant pairs
  double pairs = 0;               // n (n - 1) / 2
  double x_ties = 0, y_ties = 0;  // Σ t (t - 1) / 2 over the tie groups of x and of y
  double var_s = 0;               // the tie-corrected variance of S
};

// Counts S of x against y in O(n log n) (Knight's merge sort); x and y of the same size.
KendallCount KendallS(std::span<const double> x, std::span<const double> y);

// P(S >= s) for Kendall's S of n untied pairs, from the exact distribution of the number of
// discordant pairs (n up to about 1,000; the cost grows as n times the pairs in the tail).
double KendallExactUpperTail(int n, double s);

}  // namespace stats
