// Small tables of studies for the tests of the methods beyond the pooled estimates.
#pragma once

#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/study_effects.h"

namespace stats_test {

struct Study {
  float r, n;
  float t = spreadma::BlankValue, p = spreadma::BlankValue;
};

inline spreadma::ValueTable TableOf(const std::vector<Study>& studies) {
  spreadma::ValueTable values(studies.size() + 1, spreadma::BlankRow());
  for (std::size_t i = 0; i < studies.size(); ++i) {
    values[i + 1][spreadma::kR] = studies[i].r;
    values[i + 1][spreadma::kN] = studies[i].n;
    values[i + 1][spreadma::kT] = studies[i].t;
    values[i + 1][spreadma::kP] = studies[i].p;
  }
  return values;
}

inline stats::StudyEffects EffectsOf(const std::vector<Study>& studies) {
  return stats::ComputeStudyEffects(TableOf(studies));
}

// r = .3, .5, .1 with N = 28, 53, 103 (weights 25, 50, 100).
inline const std::vector<Study> kThree = {{.3f, 28}, {.5f, 53}, {.1f, 103}};
// r = .2, .4, .1, -.1, .35 with N = 13, 23, 43, 33, 103 (weights 10, 20, 40, 30, 100).
inline const std::vector<Study> kFive = {{.2f, 13}, {.4f, 23}, {.1f, 43}, {-.1f, 33}, {.35f, 103}};

// Ten studies with r, N and the t and one-tailed p of r at N - 2 df (as the conversion fills
// them); small studies with large r, so funnel asymmetry shows.
inline const std::vector<Study> kTen = {
    {.45f, 20, 2.137880f, .02324811f},  {.30f, 45, 2.062219f, .02263098f},
    {.52f, 18, 2.435123f, .01348154f},  {.20f, 80, 1.802776f, .03764296f},
    {.15f, 400, 3.026735f, .00131640f}, {.38f, 30, 2.173838f, .01916398f},
    {.10f, 900, 3.011761f, .00133507f}, {.61f, 12, 2.434359f, .01759344f},
    {.25f, 60, 1.966384f, .02702298f},  {.05f, 150, .609038f, .2717165f},
};

}  // namespace stats_test
