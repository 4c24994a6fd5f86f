// The tail, the t search and whole studies against tables computed once at 60 digits with an
// independent library (make_tail_reference.py, mpmath): relative accuracy of the tail down to
// the smallest normal double, and the p, z and X² of strong studies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/convert_row.h"
#include "spreadma/stats/heterogeneity.h"
#include "spreadma/stats/probability.h"
#include "spreadma/stats/t_search.h"
#include "spreadma/stats/tail.h"
#include "tail_reference_table.h"

namespace {

using spreadma::BlankValue;

double RelativeError(double ours, double exact) {
  return std::fabs(ours - exact) / exact;
}

// True when a and b agree to 6 significant digits: they differ by at most half a unit of the
// sixth digit of b.
bool SixDigits(double a, double b) {
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(b))) - 5);
  return std::fabs(a - b) <= 0.5 * unit;
}

TEST(TailReference, RelativeErrorBelowOneIn10To12OnTheGrid) {
  double worst = 0;
  for (const tail_table::TailPoint& c : tail_table::kTailGrid) {
    const double ours = stats::UpperTail(c.t, c.df);
    EXPECT_LT(RelativeError(ours, c.q), 1e-12) << "t " << c.t << " df " << c.df;
    worst = std::fmax(worst, RelativeError(ours, c.q));
  }
  std::printf("tail grid: worst relative error %.2e\n", worst);
}

TEST(TailReference, RelativeErrorBelowOneIn10To12AtTheQuantiles) {
  double worst = 0;
  for (const tail_table::QuantilePoint& c : tail_table::kQuantileGrid) {
    const double ours = stats::UpperTail(c.t, c.df);
    EXPECT_LT(RelativeError(ours, c.q), 1e-12) << "p " << c.p << " df " << c.df;
    worst = std::fmax(worst, RelativeError(ours, c.q));
  }
  std::printf("quantile grid: worst relative error %.2e\n", worst);
}

// TFromP finds a t whose tail lies in the acceptance band around p, wherever that t lies
// within the search's bounds and p is a normal single.
TEST(TailReference, TFromPLandsInTheBand) {
  stats::NullReporter quiet;
  for (const tail_table::QuantilePoint& c : tail_table::kQuantileGrid) {
    const float p = static_cast<float>(c.p);
    if (!(p >= std::numeric_limits<float>::min()) || c.p >= 0.5) continue;
    if (c.t <= stats::kLowestT * 1.01 || c.t >= stats::kHighestT * 0.99) continue;
    const float t = stats::TFromP(p, static_cast<float>(c.df), quiet).value();
    const double ratio = stats::UpperTail(t, c.df) / p;
    EXPECT_GT(ratio, 0.99999 - 1e-7) << "p " << c.p << " df " << c.df;
    EXPECT_LT(ratio, 1.00001 + 1e-7) << "p " << c.p << " df " << c.df;
  }
}

struct Row {
  spreadma::ValueTable values = spreadma::ValueTable(2, spreadma::BlankRow());
  spreadma::OriginTable origins = spreadma::OriginTable(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  void Enter(int column, float v) { stats::ConvertRow(values, 1, column, v, origins, quiet); }
  const spreadma::ValueRow& Cells() const { return values[1]; }
};

// Studies entered as r and N: t, p, z and X² right to 6 significant digits; a p below the
// single range is stored as the smallest normal single, whose z is 13.51596.
TEST(TailReference, StrongStudiesGetPZAndChiSquare) {
  for (const tail_table::StudyPoint& s : tail_table::kStudies) {
    SCOPED_TRACE("r " + std::to_string(s.r) + " N " + std::to_string(s.n));
    Row row;
    row.Enter(spreadma::kN, s.n);
    row.Enter(spreadma::kR, s.r);
    const spreadma::ValueRow& c = row.Cells();
    EXPECT_EQ(c[spreadma::kT], s.t);
    EXPECT_EQ(c[spreadma::kP], s.stored_p);
    if (s.p > 0) {
      EXPECT_TRUE(SixDigits(stats::UpperTail(s.t, s.n - 2), s.p));
    }
    EXPECT_TRUE(SixDigits(c[spreadma::kZ], s.z)) << c[spreadma::kZ] << " " << s.z;
    EXPECT_TRUE(SixDigits(c[spreadma::kX2], s.z * s.z)) << c[spreadma::kX2];
  }
}

TEST(TailReference, StudiesEnteredAsT) {
  for (const tail_table::TStudyPoint& s : tail_table::kTStudies) {
    Row row;
    row.Enter(spreadma::kN, s.n);
    row.Enter(spreadma::kT, s.t);
    EXPECT_TRUE(SixDigits(row.Cells()[spreadma::kP], s.p))
        << "t " << s.t << " N " << s.n << ": " << row.Cells()[spreadma::kP] << " " << s.p;
    EXPECT_NE(row.Cells()[spreadma::kZ], BlankValue);
  }
}

// Shapes of published data sets: many studies with p below 1e-16, at odd and even degrees of
// freedom, beside ordinary ones. Every study has p, z and X², so every column's count of the
// combination and the fail-safe N take all of them.
TEST(TailReference, EveryStrongStudyIsCounted) {
  const int k = 120;
  spreadma::ValueTable values(k + 1, spreadma::BlankRow());
  spreadma::OriginTable origins(values.size(), spreadma::OriginRow{});
  stats::NullReporter quiet;
  for (int i = 1; i <= k; ++i) {
    const float n = static_cast<float>(40 + 37 * i + i % 2);  // odd and even N
    const float r = 0.15f + 0.8f * static_cast<float>(i % 17) / 16.0f;
    stats::ConvertRow(values, i, spreadma::kN, n, origins, quiet);
    stats::ConvertRow(values, i, spreadma::kR, r, origins, quiet);
  }
  int tiny = 0;
  for (int i = 1; i <= k; ++i) {
    tiny += values[i][spreadma::kP] < 1e-16f;
    for (int c = spreadma::kP; c <= spreadma::kZ; ++c) {
      EXPECT_NE(values[i][c], BlankValue) << "study " << i << " column " << c;
    }
  }
  EXPECT_GT(tiny, k / 2);
  spreadma::ResultTable results{};
  stats::CombineStudies(values, results, quiet);
  for (int c = spreadma::kP; c <= spreadma::kZ; ++c) EXPECT_EQ(results[2][c], k) << c;
  const stats::Heterogeneity h = stats::ComputeHeterogeneity(values);
  EXPECT_EQ(h.z_count, k);
  double z_sum = 0;
  for (int i = 1; i <= k; ++i) z_sum += values[i][spreadma::kZ];
  EXPECT_EQ(h.fail_safe_n,
            static_cast<long>(std::ceil(z_sum * z_sum / (1.6448536 * 1.6448536) - k - 1e-9)));
}

// The plain bisection over 0.001 to 200000, evaluating the tail at every step.
struct PlainResult {
  float t;
  int steps;
};
PlainResult PlainBisection(float pa, double n) {
  float hi = 200000.0f, lo = 0.001f, mid = 0.0f;
  int step = 0;
  while (step < stats::kMaxSearchSteps) {
    const float next = (hi + lo) / 2;
    if (next == mid) break;
    mid = next;
    ++step;
    const float ratio = static_cast<float>(stats::UpperTail(mid, n)) / pa;
    if (ratio < 1.00001f && ratio > 0.99999f) break;
    if (ratio > 1) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return {mid, step};
}

// TFromP gives the plain bisection's t, bit for bit, after the same number of shown steps, over
// a sweep of degrees of freedom from 1 to 10^8 and p from 0.5 down to the smallest normal single.
TEST(TailReference, TFromPEqualsThePlainBisection) {
  std::uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  int searches = 0;
  for (int i = 0; i < 4000; ++i) {
    const double n = stats::RoundDf(std::pow(10.0, 8 * next()));
    const float pa = static_cast<float>(0.5 * std::pow(1e-38, next() * next()));
    if (!(pa >= std::numeric_limits<float>::min()) || pa >= 0.5f) continue;
    stats::RecordingReporter r;
    const float t = stats::TFromP(pa, static_cast<float>(n), r).value();
    const PlainResult plain = PlainBisection(pa, n);
    ++searches;
    EXPECT_EQ(t, plain.t) << "df " << n << " p " << pa;
    EXPECT_EQ(r.Count("text:25,70:"), plain.steps) << "df " << n << " p " << pa;
  }
  EXPECT_GT(searches, 3500);
}

}  // namespace
