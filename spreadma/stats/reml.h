// The restricted maximum-likelihood estimate of τ² (Fisher scoring, as Viechtbauer 2005) and
// the pooled r with the Knapp-Hartung (2003) interval: a t with k - 1 df on the weighted
// residual variance, untruncated.
#pragma once

#include <string>

#include "spreadma/stats/study_effects.h"

namespace stats {

struct RemlResult {
  std::string cannot;
  int k = 0;
  double tau2 = 0;
  int iterations = 0;
  bool estimated = false;  // τ² converged (the interval may still be missing: see cannot)
  bool boundary = false;   // τ² ended at 0
  double z = 0, se = 0;    // the pooled z and its Knapp-Hartung standard error
  double t = 0, p = 0;     // z / se and its two-tailed p with df
  int df = 0;              // k - 1
  double r = 0, lower = 0, upper = 0;  // tanh of z and of z ∓ t(.975, df) se
};

// REML from the Hedges start max(0, Σ(z - z̄)² / (k - 1) - Σv / k); steps that would make τ²
// negative are halved; stops when a step is below 1e-10, after at most 100 steps.
RemlResult Reml(const StudyEffects& effects);

}  // namespace stats
