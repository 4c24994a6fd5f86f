// Trim-and-fill (Duval and Tweedie 2000) with the estimator L0, for the fixed-effect and the
// DerSimonian-Laird model: how many studies seem to be missing from one side of the funnel,
// and the pooled r once their mirror images are added.
#pragma once

#include <span>
#include <string>

#include "spreadma/stats/study_effects.h"

namespace stats {

enum class PoolModel { kFixed, kDerSimonianLaird };

struct TrimFill {
  std::string cannot;  // the reason when there is no result
  int k = 0;           // studies
  int k0 = 0;          // studies filled in
  bool right = false;  // missing on the right (the side of larger r), else the left
  int iterations = 0;
  PooledCorrelation filled;  // the pooled r of the k + k0 studies
};

// The fit of one model to z with fixed-effect weights w.
ModelFit FitModel(PoolModel model, std::span<const double> z, std::span<const double> w);

// The slope of the meta-regression of z on the standard errors 1 / √w under the model (the
// DerSimonian-Laird model with its own τ² of the regression); false when all w are equal.
bool RegressionSlope(PoolModel model, std::span<const double> z, std::span<const double> w,
                     double& slope);

// Trim-and-fill of the studies under the model; at most 100 rounds of trimming.
TrimFill TrimAndFill(const StudyEffects& effects, PoolModel model);

}  // namespace stats
