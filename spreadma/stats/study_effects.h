// The studies as effects on one scale, shared by the more results, the report and the plots:
// each study with r and N over 3 as Fisher's z of r with its standard error 1 / √(N - 3) and
// 95 % interval, the fixed-effect and DerSimonian-Laird pooled correlations with their
// intervals, Cochran's Q, τ², I², the prediction interval and each study's weight, and the rows
// that were left out with the reason.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "spreadma/data/table_data.h"

namespace stats {

inline constexpr double kZ95OneTailed = 1.6448536;  // z of a one-tailed alpha of .05
inline constexpr double kZ975 = 1.959963984540054;  // z of a two-sided 95 % interval

// A pooled correlation: Fisher's z with its standard error, and both turned back into r.
struct PooledCorrelation {
  double z = 0, se = 0;
  double r = 0, lower = 0, upper = 0;  // tanh of z, z - 1.96 se, z + 1.96 se
};

// One study that enters the pooling.
struct StudyEffect {
  int row = 0;                  // its row in the table
  double r = 0, n = 0;          // as in the table
  double z = 0, se = 0;         // atanh r and 1 / √(N - 3)
  double w = 0;                 // the fixed-effect weight N - 3 (1 / se²)
  double lower = 0, upper = 0;  // tanh(z ∓ 1.959964 se)
  double weight_percent = 0;    // its share of the random-effects weights (100 for one study)
};

// Why a row that holds r or N does not enter the pooling.
enum class LeftOutReason { kNoN, kNoR, kSmallN, kUnitR };

struct LeftOutRow {
  int row = 0;
  LeftOutReason reason = LeftOutReason::kNoN;
};

// The fit of one model to Fisher's z values: the pooled z, its standard error, Q about the
// fixed-effect mean, τ² (0 for the fixed-effect model) and the number of studies.
struct ModelFit {
  double mu = 0, se = 0, q = 0, tau2 = 0;
  int k = 0;
};

struct StudyEffects {
  std::vector<StudyEffect> studies;  // in table order
  std::vector<LeftOutRow> left_out;  // in table order
  int unusable = 0;                  // rows with r and N left out because N <= 3 or r = ±1
  bool pooled = false;               // at least 2 studies: everything below holds numbers
  PooledCorrelation fixed, random;
  double q = 0;     // Cochran's Q
  int df = 0;       // k - 1
  double q_p = 0;   // the chi-square probability of Q at df
  double i2 = 0;    // I² in per cent: 100 (Q - df) / Q, 0 when Q <= df
  double tau2 = 0;  // the DerSimonian-Laird τ², at least 0
  double prediction_lower = 0, prediction_upper = 0;  // tanh(z_RE ∓ 1.959964 √(τ² + se²))
};

// The study effects of study rows 1 to the end of values (blank cells skipped).
StudyEffects ComputeStudyEffects(const spreadma::ValueTable& values);

// The reason a row was left out, as a short text ("no N", "N <= 3", ...).
std::string LeftOutText(LeftOutReason reason);

// The fixed-effect fit of z with weights w (inverse variances); k >= 1.
ModelFit FitFixed(std::span<const double> z, std::span<const double> w);

// The DerSimonian-Laird fit of z with fixed-effect weights w: τ² = max(0, (Q - df) / C);
// k >= 1 (τ² 0 for one study).
ModelFit FitDerSimonianLaird(std::span<const double> z, std::span<const double> w);

// C = Σw - Σw²/Σw of the DerSimonian-Laird τ², from the largest weight and the sum and sum of
// squares of the others: (2 w_max R + R² - R2) / (w_max + R), which keeps its digits when one
// study outweighs all others.
double DerSimonianLairdC(double largest, double rest, double rest_squares);

// A pooled z and its standard error with the 95 % interval, all turned back into r.
PooledCorrelation PooledFrom(double z, double se);

}  // namespace stats
