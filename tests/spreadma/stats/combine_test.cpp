// The combined result: the worked combinations, the progress it reports, and the sums that
// must neither overflow nor divide by zero.
#include "spreadma/stats/combine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/probability.h"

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

float Tail(float t) {
  stats::NullReporter quiet;
  return stats::TailProbability(t, 1000, quiet).value();
}

float TOf(float p) {
  stats::NullReporter quiet;
  return stats::TFromP(p, 1000, quiet).value();
}

// A table whose study rows are given cell by cell ({column, value} pairs).
spreadma::ValueTable Studies(const std::vector<std::vector<std::pair<int, float>>>& rows) {
  spreadma::ValueTable values(rows.size() + 1, spreadma::BlankRow());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const auto& [column, value] : rows[i]) values[i + 1][column] = value;
  }
  return values;
}

spreadma::ResultTable Combine(const spreadma::ValueTable& values) {
  spreadma::ResultTable results{spreadma::BlankRow(), spreadma::BlankRow(), spreadma::BlankRow()};
  stats::NullReporter quiet;
  stats::CombineStudies(values, results, quiet);
  return results;
}

// Absurd sample sizes (near the single range) keep the weighted sums finite: the weighted line
// is that of the studies' z values, never an r of exactly +-1 from an overflowed sum.
TEST(CombineStudies, HugeSampleSizesKeepTheWeightedLineSound) {
  for (float n : {1e38f, 3e38f}) {
    SCOPED_TRACE(n);
    const auto results = Combine(Studies({{{kN, n}, {kZ, 2}}, {{kN, n}, {kZ, 1}}}));
    const spreadma::ValueRow& w = results[0];
    EXPECT_NEAR(w[kZ], 3 / std::sqrt(2.0f), 1e-5);
    EXPECT_NE(w[kR], 1.0f);
    EXPECT_NE(w[kR], BlankValue);
    EXPECT_LT(std::fabs(w[kR]), 1e-15f);
    for (int c = kP; c <= kN; ++c) EXPECT_TRUE(std::isfinite(w[c])) << c;
  }
  // A weighted z so large against tiny degrees of freedom that e^(2 zW / sqrt(df)) leaves the
  // double range: the cells that need rW stay empty rather than showing +-1.
  for (float z : {1e30f, -1e30f}) {
    SCOPED_TRACE(z);
    const auto results = Combine(Studies({{{kN, 4}, {kZ, z}}}));
    const spreadma::ValueRow& w = results[0];
    for (int c : {kD, kT, kR, kF}) EXPECT_EQ(w[c], BlankValue) << c;
    EXPECT_FLOAT_EQ(w[kZ], z);
  }
}

TEST(CombineStudies, TwoStudiesWeighted) {
  const auto results = Combine(Studies({{{kN, 22}, {kZ, 2}}, {{kN, 42}, {kZ, 1}}}));
  const double zw = 80 / std::sqrt(2000.0);
  const double rw = std::tanh(zw / std::sqrt(62.0));
  const double tw = std::sqrt(62 * rw * rw / (1 - rw * rw));
  const spreadma::ValueRow& w = results[0];
  EXPECT_NEAR(w[kZ], 1.788854f, 1e-6);
  EXPECT_NEAR(w[kR], 0.223355f, 1e-6);
  EXPECT_NEAR(w[kR], rw, 1e-7);
  EXPECT_NEAR(w[kT], tw, 1e-5);
  EXPECT_NEAR(w[kD], 2 * rw / std::sqrt(1 - rw * rw), 1e-6);
  EXPECT_NEAR(w[kF], tw * tw, 1e-4);
  EXPECT_NEAR(w[kX2], zw * zw, 1e-5);
  EXPECT_EQ(w[kP], Tail(static_cast<float>(zw)));
  EXPECT_EQ(w[kN], 64.0f);
  const spreadma::ValueRow& u = results[1];
  EXPECT_EQ(u[kZ], 1.5f);  // the plain mean
  EXPECT_EQ(u[kN], BlankValue);
  EXPECT_EQ(results[2][kZ], 2.0f);
  EXPECT_EQ(results[2][kN], BlankValue);
}

TEST(CombineStudies, UnweightedLine) {
  const auto results = Combine(Studies({
      {{kP, 0.025f}, {kF, -4}, {kX2, -9}, {kD, 0.5f}, {kT, 2}, {kR, 0.2f}},
      {{kP, 0.025f}, {kF, 9}, {kX2, 4}, {kD, 0.3f}, {kT, 3}, {kZ, 1.5f}},
      {{kN, 10}},
  }));
  const spreadma::ValueRow& u = results[1];
  const float z = TOf(0.025f);
  EXPECT_EQ(u[kP], Tail(static_cast<float>(static_cast<float>(z + z) / std::sqrt(2.0))));
  EXPECT_NEAR(u[kP], 0.0028f, 5e-5);
  EXPECT_EQ(u[kF], 0.25f);    // sgn(1) ((-2 + 3) / 2)^2
  EXPECT_EQ(u[kX2], -0.25f);  // sgn(-1) ((-3 + 2) / 2)^2
  EXPECT_EQ(u[kD], 0.4f);
  EXPECT_EQ(u[kT], 2.5f);
  EXPECT_EQ(u[kR], 0.2f);
  EXPECT_EQ(u[kZ], 1.5f);
  const spreadma::ValueRow expected_counts{0, 2, 2, 2, 1, 2, 2, 1, BlankValue};
  for (int c = kP; c <= kN; ++c) EXPECT_EQ(results[2][c], expected_counts[c]) << c;
  // No study has both N and z: the weighted line is blank and its N is left as it was.
  spreadma::ResultTable previous{spreadma::BlankRow(), spreadma::BlankRow(), spreadma::BlankRow()};
  previous[0][kN] = 77;
  stats::NullReporter quiet;
  stats::CombineStudies(Studies({{{kZ, 1.5f}}, {{kN, 30}}}), previous, quiet);
  for (int c = kP; c <= kZ; ++c) EXPECT_EQ(previous[0][c], BlankValue) << c;
  EXPECT_EQ(previous[0][kN], 77.0f);
}

TEST(CombineStudies, EmptyColumnsAreBlankAndCountedZero) {
  const auto results = Combine(Studies({{{kT, 2}}, {}}));
  for (int c : {kP, kD, kR, kF, kX2, kZ}) {
    EXPECT_EQ(results[1][c], BlankValue) << c;
    EXPECT_EQ(results[2][c], 0.0f) << c;
  }
  EXPECT_EQ(results[2][kT], 1.0f);
}

TEST(CombineStudies, NegativeWeightedZ) {
  const auto results = Combine(Studies({{{kN, 22}, {kZ, -2}}, {{kN, 42}, {kZ, -1}}}));
  EXPECT_NEAR(results[0][kZ], -1.788854f, 1e-6);
  EXPECT_GT(results[0][kX2], 0.0f);  // zW^2 without sign
  EXPECT_LT(results[0][kP], 0.0f);
  EXPECT_LT(results[0][kT], 0.0f);
  EXPECT_LT(results[0][kF], 0.0f);
}

// The weighted cells that cannot be computed stay blank; what can be computed is filled.
TEST(CombineStudies, UndefinedWeightedCells) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::pair<int, float>>> rows;
    std::vector<int> blank;  // weighted columns left blank
    float n_sum;
  };
  const Case cases[] = {
      // (2.5 - 2)^2 rounds to a squared-weight sum of 0; N sum round(2.5) = 2.
      {"no weight", {{{kN, 2.5f}, {kZ, 1}}}, {kP, kD, kT, kR, kF, kX2, kZ}, 2},
      // N sum of 2: no pooled correlation, but zW and its p.
      {"N sum 2", {{{kN, 3}, {kZ, 1}}, {{kN, -1}, {kZ, 1}}}, {kD, kT, kR, kF}, 2},
      // rW rounds to 1: no d, t or F.
      {"perfect r", {{{kN, 3}, {kZ, 50}}}, {kD, kT, kF}, 3},
  };
  for (const Case& c : cases) {
    const auto results = Combine(Studies(c.rows));
    for (int col = kP; col <= kZ; ++col) {
      const bool blank = std::find(c.blank.begin(), c.blank.end(), col) != c.blank.end();
      EXPECT_EQ(results[0][col] == BlankValue, blank) << c.what << " column " << col;
      EXPECT_TRUE(std::isfinite(results[0][col])) << c.what << " column " << col;
    }
    EXPECT_EQ(results[0][kN], c.n_sum) << c.what;
  }
}

// Sums are rounded to whole numbers after each addition, halves to even.
TEST(CombineStudies, SumsRoundAfterEachAddition) {
  const auto results =
      Combine(Studies({{{kN, 3.5f}, {kZ, 1}}, {{kN, 3.5f}, {kZ, 1}}, {{kN, 3.5f}, {kZ, 1}}}));
  EXPECT_EQ(results[0][kN], 12.0f);  // 4, then 7.5 -> 8, then 11.5 -> 12
  // (N - 2)^2 = 2.25 each: 2, then 4.25 -> 4, then 6.25 -> 6
  EXPECT_NEAR(results[0][kZ], 4.5 / std::sqrt(6.0), 1e-6);
}

// The largest table: 32,767 studies of N = 10^8 need a squared-weight sum near 3.3E+20.
TEST(CombineStudies, WideSumsDoNotOverflow) {
  spreadma::ValueTable values(32768, spreadma::BlankRow());
  for (std::size_t i = 1; i < values.size(); ++i) {
    values[i][kN] = 1e8f;
    values[i][kZ] = 2.0f;
  }
  const auto results = Combine(values);
  const double k = 32767;
  const float weighted_z = results[0][kZ];
  EXPECT_NEAR(weighted_z, 2.0 * std::sqrt(k), 2.0 * std::sqrt(k) * 1e-3);
  EXPECT_EQ(results[0][kN], static_cast<float>(k * 1e8));
  EXPECT_EQ(results[2][kZ], 32767.0f);
}

TEST(CombineStudies, ReportsProgressInOrder) {
  spreadma::ResultTable results{};
  stats::RecordingReporter r;
  stats::CombineStudies(Studies({{{kP, 0.5f}}, {{kT, 1}}}), results, r);
  EXPECT_EQ(r.LogWithout("text:25,70:"),
            (std::vector<std::string>{
                "text:3,50:Calculating Row:grey",
                "text:3,65: 1:grey",
                "status:Please Wait",  // the p of study 1; 0.5 needs no search
                "text:3,65: 2:grey",
                "text:3,50:                     :normal",
                "text:25,30:Please Wait for Final Calculation:keep",
                "status: ",
                "text:3,50:                        :keep",
            }));
}

TEST(CombineStudies, ZeroPAddsZeroAndIsExplained) {
  spreadma::ResultTable results{};
  stats::RecordingReporter r;
  stats::CombineStudies(Studies({{{kP, 0.0f}}, {{kP, 0.025f}}}), results, r);
  EXPECT_EQ(r.Count("info:||||||p cannot be equal to zero"), 1);
  EXPECT_EQ(results[2][kP], 2.0f);
  EXPECT_EQ(results[1][kP], Tail(static_cast<float>(TOf(0.025f) / std::sqrt(2.0))));
}

}  // namespace
