// Seven studies of r and N, one row left out (r without N), for the plot tests.
#pragma once

#include <string>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/study_effects.h"

namespace plot_test {

inline spreadma::ValueTable SevenStudies() {
  spreadma::ValueTable v(12, spreadma::BlankRow());
  const float rs[] = {.31f, .12f, .45f, -.05f, .22f, .6f, .18f};
  const float ns[] = {40, 120, 25, 60, 300, 12, 80};
  for (int i = 0; i < 7; ++i) {
    v[static_cast<std::size_t>(i + 1)][spreadma::kR] = rs[i];
    v[static_cast<std::size_t>(i + 1)][spreadma::kN] = ns[i];
  }
  v[9][spreadma::kR] = .5f;  // no N: left out
  return v;
}

inline std::vector<std::string> SevenLabels() {
  return {"",    "Smith 2001", "Jones", "Lee", "Park", "Molloy et al. 2014 (replication)",
          "Kim", "Brown"};
}

}  // namespace plot_test
