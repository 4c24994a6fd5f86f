#include "spreadma/stats/convert_row.h"

#include <cmath>
#include <limits>
#include <optional>

#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/probability.h"
#include "spreadma/stats/tail.h"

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

// The rightmost of columns last, last - 1, ..., first whose origin flag is above 0, or 0.
int RightmostFlagged(const spreadma::OriginRow& flags, int last, int first) {
  for (int k = last; k >= first; --k) {
    if (flags[k] > 0) return k;
  }
  return 0;
}

// N from the deviate z and a correlation whose Fisher transform is Zr: (z / Zr)^2 + 2.
double NFromCorrelation(double r, double z) {
  const double zr = 0.5 * std::log((1 + r) / (1 - r));
  const double ratio = z / zr;
  return ratio * ratio + 2;
}

// The sample size estimated from the deviate z of the row's p and the statistic v of column
// j (2-6); no number when the formula of that column cannot give one.
double EstimateN(int j, double v, float z) {
  switch (j) {
    case kD:
      return NFromCorrelation(v / std::sqrt(v * v + 4), z);
    case kT:
      return SolveN(static_cast<float>(v), z);
    case kR:
      return NFromCorrelation(v, z);
    case kF:
      return SolveN(static_cast<float>(std::sqrt(std::fabs(v))), z);
    case kX2:
      return NFromCorrelation(std::sqrt(std::fabs(v)), z);
    default:
      return std::nan("");
  }
}

// True when an N leaves at least one degree of freedom after rounding.
bool UsableN(float n) {
  return n != BlankValue && RoundDf(static_cast<double>(n) - 2) >= 1;
}

// The p stored for a tail computed from the statistic `from`: a tail too small for single
// precision (0 or below the smallest normal single) is stored as the smallest normal single
// with the statistic's sign, so that the study later counts as the tiny p it is and not as a p
// of zero.
float StoredP(float p, double from) {
  if (p == BlankValue || from == 0 || std::isnan(from)) return p;
  if (std::fabs(p) >= std::numeric_limits<float>::min()) return p;
  return from < 0 ? -std::numeric_limits<float>::min() : std::numeric_limits<float>::min();
}

// One conversion of one row.
class RowConversion {
 public:
  RowConversion(spreadma::ValueRow& cells, spreadma::OriginRow& flags, Reporter& reporter)
      : cells_(cells), flags_(flags), reporter_(reporter) {}

  void Run(int column, float value);

 private:
  void EstimateMissingN(int column, float value);
  void ConvertWithN(double n2);
  void ConvertWithoutN();
  double CorrelationFrom(double n2);
  // Stores a computed statistic; the entered column keeps the entered value when the formula
  // gives none.
  void Store(int column, double v) {
    const float cell = CellValue(v);
    cells_[column] = (cell == BlankValue && column == c_) ? v_ : cell;
  }
  float Tail(double t, float df) {
    const float tf = CellValue(t);
    if (tf == BlankValue) return BlankValue;
    return TailProbability(tf, df, reporter_).value_or(0.0f);
  }
  // The t of an entered p (a p of 0 gives 0 after TFromP's message).
  float T(float p, float df) { return TFromP(p, df, reporter_).value_or(0.0f); }
  // The t of a computed p. A p of 0 here is a tail below the single range, not a p the user
  // typed: no t can be found for it.
  double TOfComputed(float p, float df) {
    return p == 0.0f || p == BlankValue ? std::nan("") : T(p, df);
  }

  spreadma::ValueRow& cells_;
  spreadma::OriginRow& flags_;
  Reporter& reporter_;
  int c_ = 0;            // the column the row is converted from
  float v_ = 0.0f;       // its value
  bool keep_p_ = false;  // an N estimate from the row's p failed: the p stays
};

void RowConversion::Run(int column, float value) {
  if (value == BlankValue) return;
  flags_[column] = spreadma::kTyped;
  c_ = column;
  v_ = value;
  if (c_ == kN) {
    cells_[kN] = v_;
    const int j = RightmostFlagged(flags_, kZ, kP);
    if (j == 0) return;
    for (int k = kP; k < j; ++k) flags_[k] = spreadma::kComputed;
    c_ = j;
    v_ = cells_[j];
    if (v_ == BlankValue) return;
  }
  if ((c_ == kP || flags_[kP] > 0) && flags_[kN] == 0) {
    const int j = RightmostFlagged(flags_, kX2, kD);
    if (j != 0) {
      if (c_ == kP) {
        cells_[kP] = v_;
        v_ = cells_[j];
        if (v_ == BlankValue) return;
        c_ = j;
      }
      EstimateMissingN(j, v_);
    }
  }
  const float n = cells_[kN];
  if (UsableN(n)) {
    ConvertWithN(static_cast<double>(n) - 2);
  } else {
    ConvertWithoutN();
  }
  reporter_.ShowStatus(" ");
}

// N from the row's p and one other statistic. The statistic is the column just converted from
// when that is one of d, t, r, F and X² (the newest entry); otherwise (a z entered in a row
// with p) the rightmost flagged column j. An estimate that cannot be computed, or that leaves
// no degree of freedom, empties N.
void RowConversion::EstimateMissingN(int j, float value) {
  int source = c_;
  double v = value;
  if (source < kD || source > kX2) {
    source = j;
    v = cells_[j];
  }
  const float p = cells_[kP];
  float estimate = BlankValue;
  if (p != BlankValue && v != BlankValue) {
    const float z = T(p, kNormalDf);
    estimate = CellValue(EstimateN(source, v, z));
  }
  cells_[kN] = UsableN(estimate) ? estimate : BlankValue;
  keep_p_ = cells_[kN] == BlankValue;
}

// r from the statistic in column c_ at n2 degrees of freedom.
double RowConversion::CorrelationFrom(double n2) {
  const float df = static_cast<float>(n2);
  const double v = v_;
  auto from_t = [n2](double t) { return t / std::sqrt(t * t + n2); };
  switch (c_) {
    case kP:
      return from_t(T(v_, df));
    case kD:
      return v / std::sqrt(v * v + 4);
    case kT:
      return from_t(v);
    case kR:
      return v;
    case kF:
      // F is the square of a signed root: F = -4 is the t of -2.
      return Sign(v) * std::sqrt(std::fabs(v) / (std::fabs(v) + n2));
    case kX2: {
      const float p = Tail(std::sqrt(std::fabs(v)), kNormalDf);
      return from_t(Sign(v) * TOfComputed(p, df));
    }
    default:  // z
      return from_t(TOfComputed(Tail(v, kNormalDf), df));
  }
}

void RowConversion::ConvertWithN(double n2) {
  if (c_ == kP) {
    for (int k = kD; k <= kZ; ++k) flags_[k] = spreadma::kComputed;
  }
  const float df = static_cast<float>(n2);
  const double r = CorrelationFrom(n2);
  const double rest = 1 - r * r;  // 0 for a perfect correlation: no t, d or F
  const double t = rest > 0 ? Sign(r) * std::sqrt(n2 * r * r / rest) : std::nan("");
  const float p = Tail(t, df);
  const float stored_p = p == BlankValue ? BlankValue : StoredP(p, t);
  // z is the deviate of the p stored, so that a p below the single range still has one.
  const double z = TOfComputed(stored_p, kNormalDf);
  Store(kP, p == BlankValue ? std::nan("") : stored_p);
  Store(kD, 2 * r / std::sqrt(rest));
  Store(kT, t);
  Store(kR, r);
  Store(kF, Sign(t) * t * t);
  Store(kX2, Sign(r) * z * z);
  Store(kZ, z);
}

void RowConversion::ConvertWithoutN() {
  const double v = v_;
  for (int k = kP; k <= kZ; ++k) {
    if (k != c_ && !(k == kP && keep_p_)) cells_[k] = BlankValue;
  }
  if (c_ == kP || c_ == kX2 || c_ == kZ) {
    double z = v;
    if (c_ == kP) z = T(v_, kNormalDf);
    if (c_ == kX2) z = Sign(v) * std::sqrt(std::fabs(v));
    const float p = Tail(z, kNormalDf);
    Store(kP, p == BlankValue ? std::nan("") : StoredP(p, z));
    Store(kX2, Sign(z) * z * z);
    Store(kZ, z);
  } else if (c_ == kD || c_ == kR) {
    const double r = c_ == kD ? v / std::sqrt(v * v + 4) : v;
    Store(kD, 2 * r / std::sqrt(1 - r * r));
    Store(kR, r);
  } else {
    const double tq = c_ == kT ? v : std::sqrt(std::fabs(v));
    Store(kT, Sign(v) * std::fabs(tq));
    Store(kF, Sign(v) * tq * tq);
  }
}

}  // namespace

void ConvertRow(spreadma::ValueTable& values, int row, int column, float value,
                spreadma::OriginTable& origins, Reporter& reporter) {
  if (row < 0 || column < kP || column > kN) return;
  const auto r = static_cast<std::size_t>(row);
  if (r >= values.size() || r >= origins.size()) return;
  RowConversion(values[r], origins[r], reporter).Run(column, value);
}

}  // namespace stats
