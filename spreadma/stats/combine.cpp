#include "spreadma/stats/combine.h"

#include <array>
#include <cmath>
#include <string>

#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/probability.h"

namespace stats {

namespace {

using spreadma::BlankValue;
using spreadma::kD;
using spreadma::kF;
using spreadma::kN;
using spreadma::kP;
using spreadma::kR;
using spreadma::kT;
using spreadma::kX2;
using spreadma::kZ;

__extension__ typedef __int128 Int128;

// A sum of whole numbers: after each addition the total is rounded to a whole number, halves
// to the even one. Exact while the total stays within 2^120 (far beyond what 32,767 studies
// give); past that it goes on in double precision.
class WholeSum {
 public:
  void Add(double x) {
    if (!wide_ && std::isfinite(x) && std::fabs(x) < 0x1p100) {
      const double low = std::floor(x);
      const double fraction = x - low;
      Int128 total = whole_ + static_cast<Int128>(low);
      if (fraction > 0.5 || (fraction == 0.5 && (total & 1) != 0)) total += 1;
      const Int128 limit = static_cast<Int128>(1) << 120;
      if (total < limit && total > -limit) {
        whole_ = total;
        return;
      }
    }
    if (!wide_) approx_ = static_cast<double>(whole_);
    wide_ = true;
    approx_ = std::nearbyint(approx_ + x);
  }
  double Value() const { return wide_ ? approx_ : static_cast<double>(whole_); }

 private:
  Int128 whole_ = 0;
  bool wide_ = false;
  double approx_ = 0.0;
};

// The running sums of one combination, singles where the table keeps singles. sums[c] holds
// column c's values, for F and X² their signed roots, and for p the z of each p.
struct Accumulators {
  std::array<float, spreadma::kColumnCount> sums{};
  std::array<int, spreadma::kColumnCount> counts{};
  double weighted_z = 0.0;   // sum of (N - 2) z, wide so that huge N cannot overflow it
  WholeSum squared_weights;  // sum of (N - 2)^2
  WholeSum n_sum;            // sum of N

  void AddStudy(const spreadma::ValueRow& row, Reporter& reporter);
};

void Accumulators::AddStudy(const spreadma::ValueRow& row, Reporter& reporter) {
  if (row[kP] != BlankValue) {
    sums[kP] += TFromP(row[kP], kNormalDf, reporter).value_or(0.0f);  // a p of 0 adds 0
    ++counts[kP];
  }
  for (int c : {kD, kT, kR, kZ}) {
    if (row[c] == BlankValue) continue;
    sums[c] += row[c];
    ++counts[c];
  }
  for (int c : {kF, kX2}) {
    if (row[c] == BlankValue) continue;
    const double v = row[c];
    sums[c] += static_cast<float>(Sign(v) * std::sqrt(std::fabs(v)));
    ++counts[c];
  }
  if (row[kN] != BlankValue && row[kZ] != BlankValue) {
    const float weight = row[kN] - 2.0f;
    weighted_z += static_cast<double>(weight) * row[kZ];
    squared_weights.Add(static_cast<double>(weight) * weight);
    n_sum.Add(row[kN]);
  }
}

// The weighted line from the accumulators. A squared-weight sum of 0 leaves columns 1-7
// blank; an N sum of 2 or less leaves the columns that need a correlation (d, t, r, F)
// blank, and an r of +-1 those that divide by 1 - r^2 (d, t, F).
void WeightedLine(const Accumulators& a, spreadma::ValueRow& line, Reporter& reporter) {
  const double n_sum = a.n_sum.Value();
  if (n_sum == 0) {
    for (int c = kP; c <= kZ; ++c) line[c] = BlankValue;
    return;
  }
  const double squared = a.squared_weights.Value();
  const double zw = squared > 0 ? a.weighted_z / std::sqrt(squared) : std::nan("");
  const double df = n_sum - 2;
  double rw = std::nan("");
  if (df > 0) {
    const double u = std::exp(2 * zw / std::sqrt(df));
    // An exponential beyond the double range (either way) gives no correlation: the cells that
    // need it stay empty, never +-1.
    if (std::isfinite(u) && u > 0) rw = (u - 1) / (u + 1);
  }
  const double rest = 1 - rw * rw;
  const double tw = rest > 0 ? Sign(zw) * std::sqrt(std::fabs(df * rw * rw / rest)) : std::nan("");
  const float zw_cell = CellValue(zw);
  const double pw = zw_cell == BlankValue
                        ? std::nan("")
                        : TailProbability(zw_cell, kNormalDf, reporter).value_or(0.0f);
  line[kP] = CellValue(pw);
  line[kD] = CellValue(2 * rw / std::sqrt(rest));
  line[kT] = CellValue(tw);
  line[kR] = CellValue(rw);
  line[kF] = CellValue(Sign(tw) * tw * tw);
  line[kX2] = CellValue(zw * zw);
  line[kZ] = zw_cell;
  line[kN] = CellValue(n_sum);
}

// The unweighted line: Stouffer's p of the p column, plain means, F and X² as the square of
// the mean signed root; a column no study fills is blank.
void UnweightedLine(const Accumulators& a, spreadma::ValueRow& line, Reporter& reporter) {
  for (int c = kP; c <= kN; ++c) line[c] = BlankValue;
  for (int c = kP; c <= kZ; ++c) {
    if (a.counts[c] == 0) continue;
    const double k = a.counts[c];
    const double s = a.sums[c];
    double v;
    if (c == kP) {
      const float z = CellValue(s / std::sqrt(k));
      v = z == BlankValue ? std::nan("") : TailProbability(z, kNormalDf, reporter).value_or(0.0f);
    } else if (c == kF || c == kX2) {
      v = Sign(s) * (s / k) * (s / k);
    } else {
      v = s / k;
    }
    line[c] = CellValue(v);
  }
}

}  // namespace

void CombineStudies(const spreadma::ValueTable& values, spreadma::ResultTable& results,
                    Reporter& reporter) {
  Accumulators a;
  reporter.WriteText(kProgressRow, kProgressColumn, "Calculating Row", Paint::kBlackOnGrey);
  for (std::size_t i = 1; i < values.size(); ++i) {
    char buf[16];
    reporter.WriteText(kProgressRow, kRowNumberColumn, IntegerText(static_cast<int>(i), buf),
                       Paint::kBlackOnGrey);
    a.AddStudy(values[i], reporter);
  }
  reporter.WriteText(kProgressRow, kProgressColumn, std::string(21, ' '), Paint::kNormal);
  reporter.WriteText(kFinalRow, kFinalColumn, "Please Wait for Final Calculation", Paint::kKeep);
  WeightedLine(a, results[0], reporter);
  UnweightedLine(a, results[1], reporter);
  spreadma::ValueRow& counts = results[2];
  for (int c = kP; c <= kZ; ++c) counts[c] = static_cast<float>(a.counts[c]);
  counts[kN] = BlankValue;
  reporter.ShowStatus(" ");
  reporter.WriteText(kProgressRow, kProgressColumn, std::string(24, ' '), Paint::kKeep);
}

}  // namespace stats
