// p-curve (Simonsohn, Nelson and Simmons 2014): whether the significant studies' p values are
// skewed to the right (the studies hold evidence) and whether they are flatter than at 33 %
// power (the evidence is inadequate), each over all studies with p < .05 (full) and over those
// with p < .025 (half), by Stouffer's method on the pp values.
#pragma once

#include <string>

#include "spreadma/data/table_data.h"

namespace stats {

struct PCurveTest {
  std::string cannot;
  int k = 0;            // studies in the test
  double z = 0, p = 0;  // Stouffer's Z and Φ(Z)
};

struct PCurve {
  PCurveTest right_full, right_half, flat_full, flat_half;
};

// The p-curve of the table's studies with a positive t, N over 2 and a two-tailed p (twice the
// one-tailed p) below .05, each test as a t with N - 2 df.
PCurve ComputePCurve(const spreadma::ValueTable& values);

// The noncentrality at which the noncentral t with df degrees of freedom exceeds the two-tailed
// .05 critical t with probability 1/3.
double NoncentralityOfThirdPower(double df);

}  // namespace stats
