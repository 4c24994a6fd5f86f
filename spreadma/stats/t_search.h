// The bisection that finds the t of a one-tailed probability. TFromP runs it; it is offered
// here on its own so that its two ways of deciding each step can be compared.
#pragma once

#include <cstdint>

#include "spreadma/stats/progress.h"

namespace stats {

// How each step's tail probability is evaluated.
enum class TailForm : std::uint8_t {
  kFast,    // UpperTail
  kSeries,  // SeriesUpperTail, term by term
};

struct TSearchResult {
  float t = 0.0f;          // the last midpoint
  std::int16_t steps = 0;  // steps counted (and shown)
  int evaluations = 0;     // tail probabilities actually evaluated
};

inline constexpr float kLowestT = 0.001f;
inline constexpr float kHighestT = 200000.0f;
inline constexpr std::int16_t kMaxSearchSteps = 100;

// Bisects [0.001, 200000] for the t whose tail probability at n whole degrees of freedom
// (n >= 1) is pa (0 <= pa < 0.5): midpoints are singles, and a step is accepted when the
// single-precision ratio tail(mid) / pa lies strictly between 0.99999 and 1.00001. The search
// also ends when the midpoint no longer changes or after kMaxSearchSteps steps; the result is
// the last midpoint. A pa of 0 drives t to the upper bound without dividing by it.
// With guided set, the band's edges in t are placed first, from one or a few tail evaluations
// near the answer (an estimate, then Newton steps), with a margin that covers their error; steps
// whose midpoint lies clearly beside an edge are decided by where it lies, the tail being
// monotone, and only a midpoint within a margin is evaluated. The midpoints, the steps and the
// result are those of the unguided search.
// Each step's number is written to the step counter through reporter when it is not null.
TSearchResult SearchT(float pa, double n, TailForm form, bool guided, Reporter* reporter);

}  // namespace stats
