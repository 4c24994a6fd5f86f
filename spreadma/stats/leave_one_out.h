// Leave-one-out: the DerSimonian-Laird pooled r, Q, I² and τ² of the studies without each one
// in turn, and the study whose removal moves the pooled r most. O(k): Q and τ² from running
// sums, the random-effects sums at each τ² from power sums about the full τ² (exact to
// rounding; a study whose τ² lies too far for them is summed directly).
#pragma once

#include <string>
#include <vector>

#include "spreadma/stats/study_effects.h"

namespace stats {

struct LeaveOneOutRow {
  int row = 0;               // the table row left out
  PooledCorrelation random;  // the DerSimonian-Laird pooled r without it
  double q = 0, i2 = 0, tau2 = 0;
};

struct LeaveOneOut {
  std::string cannot;
  std::vector<LeaveOneOutRow> rows;  // in the order of the studies
  std::size_t most = 0;              // the index in rows whose pooled r moves most
  double change = 0;                 // that r minus the pooled r of all studies
};

LeaveOneOut LeaveEachOut(const StudyEffects& effects);

}  // namespace stats
