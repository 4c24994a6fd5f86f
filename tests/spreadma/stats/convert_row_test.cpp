// Per-study conversion: the worked rows, the N estimate, the origin flags, and the cells that a
// formula cannot fill.
#include "spreadma/stats/convert_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "spreadma/data/number_text.h"
#include "spreadma/data/table_data.h"
#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/combine.h"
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

const float B = BlankValue;

float Tail(float t, float df) {
  stats::NullReporter quiet;
  return stats::TailProbability(t, df, quiet).value();
}

float TOf(float p, float df) {
  stats::NullReporter quiet;
  return stats::TFromP(p, df, quiet).value();
}

// A table of three study rows, all empty; entries go into study 1.
struct Table {
  spreadma::ValueTable values = spreadma::ValueTable(4, spreadma::BlankRow());
  spreadma::OriginTable origins = spreadma::OriginTable(4, spreadma::OriginRow{});
  stats::RecordingReporter reporter;

  void Enter(int column, float value) {
    stats::ConvertRow(values, 1, column, value, origins, reporter);
  }
  const spreadma::ValueRow& Row() const { return values[1]; }
  const spreadma::OriginRow& Flags() const { return origins[1]; }
};

// Expects each cell of the row to be blank where expected is blank, else within tolerance.
void ExpectRow(const spreadma::ValueRow& row, const spreadma::ValueRow& expected,
               double tolerance = 2e-6) {
  for (int c = kP; c <= kN; ++c) {
    if (expected[c] == BlankValue) {
      EXPECT_EQ(row[c], BlankValue) << "column " << c << " holds " << row[c];
    } else {
      EXPECT_NEAR(row[c], expected[c], tolerance * std::max(1.0f, std::fabs(expected[c])))
          << "column " << c;
    }
  }
}

// The row that N and r give, by the formulas of the conversion.
spreadma::ValueRow RowFromR(double r, double n) {
  const double t = r / std::sqrt(1 - r * r) * std::sqrt(n - 2);
  const float p = Tail(static_cast<float>(t), static_cast<float>(n - 2));
  const float z = TOf(p, 1000);
  return {0,
          p,
          static_cast<float>(2 * r / std::sqrt(1 - r * r)),
          static_cast<float>(t),
          static_cast<float>(r),
          static_cast<float>(t * t * (t < 0 ? -1 : 1)),
          static_cast<float>(z * z * (r < 0 ? -1 : 1)),
          z,
          static_cast<float>(n)};
}

TEST(ConvertRow, WithNKnownEveryStatisticGivesTheSameRow) {
  struct Case {
    int column;
    float value;
    double r;
  };
  const double r = 2 / std::sqrt(24.0);  // t = 2 at N = 22
  const Case cases[] = {
      {kT, 2.0f, r},           {kR, static_cast<float>(r), r},
      {kD, 0.8944272f, r},     {kF, 4.0f, r},
      {kT, -2.0f, -r},         {kF, -4.0f, -r},  // the square of the root -2
      {kP, Tail(2.0f, 20), r}, {kZ, TOf(Tail(2.0f, 20), 1000), r},
  };
  for (const Case& c : cases) {
    Table table;
    table.Enter(kN, 22);
    table.Enter(c.column, c.value);
    SCOPED_TRACE("column " + std::to_string(c.column) + " value " + std::to_string(c.value));
    ExpectRow(table.Row(), RowFromR(c.r, 22), 2e-5);
    EXPECT_EQ(table.Flags()[c.column], spreadma::kTyped);
    EXPECT_EQ(table.reporter.Log().back(), "status: ");
  }
}

TEST(ConvertRow, WorkedValuesWithNKnown) {
  Table t;
  t.Enter(kN, 22);
  t.Enter(kT, 2.0f);
  EXPECT_NEAR(t.Row()[kR], 0.408248f, 1e-6);
  EXPECT_NEAR(t.Row()[kD], 0.894427f, 1e-6);
  EXPECT_EQ(t.Row()[kF], 4.0f);
  EXPECT_EQ(t.Row()[kT], 2.0f);
  EXPECT_EQ(t.Row()[kP], Tail(2.0f, 20));
  EXPECT_EQ(t.Row()[kZ], TOf(Tail(2.0f, 20), 1000));
  EXPECT_NEAR(t.Row()[kX2], t.Row()[kZ] * t.Row()[kZ], 1e-5);

  Table f;  // F = -4 is the t of -2: r = -0.408248, not -0.5
  f.Enter(kN, 22);
  f.Enter(kF, -4.0f);
  EXPECT_NEAR(f.Row()[kR], -0.408248f, 1e-6);
  EXPECT_NEAR(f.Row()[kT], -2.0f, 1e-6);

  for (float n : {10.0f, 100.0f}) {  // d gives r whatever N is; t depends on N
    Table d;
    d.Enter(kN, n);
    d.Enter(kD, 0.5f);
    EXPECT_NEAR(d.Row()[kR], 0.242536f, 1e-6);
    EXPECT_NEAR(d.Row()[kT], 0.242536 / std::sqrt(1 - 0.242536 * 0.242536) * std::sqrt(n - 2),
                1e-5);
  }

  Table p;  // a p above 0.5 comes back as 1 - p
  p.Enter(kN, 30);
  p.Enter(kP, 0.8f);
  EXPECT_NEAR(p.Row()[kP], 0.2f, 1e-6);
  EXPECT_GT(p.Row()[kT], 0.0f);
  EXPECT_EQ(p.reporter.Count("info:|||||The p is outside"), 1);
}

TEST(ConvertRow, WithNUnknownOnlyTheStatisticsThatNeedNoN) {
  struct Case {
    int column;
    float value;
    spreadma::ValueRow expected;
  };
  const float z384 = 1.959592f;  // the root of X² = 3.84
  const float p384 = Tail(z384, 1000);
  const double r06 = 0.6 / std::sqrt(4.36);
  const Case cases[] = {
      {kT, -2.5f, {0, B, B, -2.5f, B, -6.25f, B, B, B}},
      {kF, -6.25f, {0, B, B, -2.5f, B, -6.25f, B, B, B}},
      {kX2, 3.84f, {0, p384, B, B, B, B, 3.84f, z384, B}},
      {kZ, z384, {0, p384, B, B, B, B, 3.84f, z384, B}},
      {kP, 0.025f, {0, 0.025f, B, B, B, B, 1.9623f * 1.9623f, 1.9623f, B}},
      {kD, 0.6f, {0, B, 0.6f, B, static_cast<float>(r06), B, B, B, B}},
      {kR, static_cast<float>(r06), {0, B, 0.6f, B, static_cast<float>(r06), B, B, B, B}},
  };
  for (const Case& c : cases) {
    Table table;
    table.Enter(c.column, c.value);
    SCOPED_TRACE("column " + std::to_string(c.column));
    ExpectRow(table.Row(), c.expected, 1e-4);
  }
}

TEST(ConvertRow, NEnteredLater) {
  Table none;  // no statistic flagged: only N is stored, the status line is left alone
  none.Enter(kN, 40);
  spreadma::ValueRow only_n = spreadma::BlankRow();
  only_n[kN] = 40;
  ExpectRow(none.Row(), only_n);
  EXPECT_TRUE(none.reporter.Log().empty());

  Table p;  // p flagged: the row is converted from p with N - 2 degrees of freedom
  p.Enter(kP, 0.025f);
  p.Enter(kN, 22);
  ExpectRow(p.Row(),
            RowFromR(TOf(0.025f, 20) / std::sqrt(TOf(0.025f, 20) * TOf(0.025f, 20) + 20.0), 22),
            2e-5);
  for (int c = kD; c <= kZ; ++c) EXPECT_EQ(p.Flags()[c], spreadma::kComputed) << c;
  EXPECT_EQ(p.Flags()[kP], spreadma::kTyped);
  EXPECT_EQ(p.Flags()[kN], spreadma::kTyped);

  Table t;  // the rightmost flagged column is the source; flags left of it are cleared
  t.Enter(kP, 0.3f);
  t.origins[1][kP] = spreadma::kTyped;
  t.Enter(kT, 2.0f);
  t.Enter(kN, 22);
  EXPECT_EQ(t.Flags()[kP], spreadma::kComputed);
  ExpectRow(t.Row(), RowFromR(2 / std::sqrt(24.0), 22), 2e-5);
}

TEST(ConvertRow, NIsEstimatedFromPAndAnotherStatistic) {
  const float z = TOf(0.025f, 1000);
  Table t;  // t first, then p: N = SolveN(t, z), and the row is converted from t
  t.Enter(kT, 2.5f);
  t.Enter(kP, 0.025f);
  const float n = stats::SolveN(2.5f, z);
  EXPECT_EQ(t.Row()[kN], n);
  EXPECT_EQ(t.Flags()[kN], spreadma::kComputed);
  EXPECT_EQ(t.Row()[kT], 2.5f);
  ExpectRow(t.Row(), RowFromR(2.5 / std::sqrt(2.5 * 2.5 + (n - 2)), n), 2e-5);

  Table d;  // d = 0.6: r = 0.287348, Zr = 0.295673
  d.Enter(kD, 0.6f);
  d.Enter(kP, 0.025f);
  const double zr = 0.2956730;
  EXPECT_NEAR(d.Row()[kN], (z / zr) * (z / zr) + 2, 1e-3);
  EXPECT_NEAR(d.Row()[kR], 0.287348f, 1e-6);

  Table again;  // a later t re-estimates N from p and that t
  again.Enter(kD, 0.6f);
  again.Enter(kP, 0.025f);
  again.Enter(kT, 3.0f);
  EXPECT_EQ(again.Row()[kN], stats::SolveN(3.0f, z));

  Table newest;  // the newest entry's own formula, even with a flagged column right of it
  newest.Enter(kF, 9.0f);
  newest.Enter(kP, 0.025f);
  newest.Enter(kT, 2.5f);
  EXPECT_EQ(newest.Row()[kN], stats::SolveN(2.5f, z));

  Table mirror;  // negative statistics estimate N from their magnitudes
  mirror.Enter(kT, -2.5f);
  mirror.Enter(kP, -0.01f);
  EXPECT_EQ(mirror.Row()[kN], stats::SolveN(2.5f, TOf(0.01f, 1000)));
  EXPECT_NEAR(mirror.Row()[kN], 14.68f, 0.01f);
  EXPECT_LT(mirror.Row()[kT], 0.0f);

  Table entered;  // an entered N is never replaced by an estimate
  entered.Enter(kN, 50);
  entered.Enter(kT, 2.5f);
  entered.Enter(kP, 0.025f);
  EXPECT_EQ(entered.Row()[kN], 50.0f);
}

// Estimates that cannot be computed leave N empty, and the row is converted as with N unknown;
// the p the estimate needed stays.
TEST(ConvertRow, EstimatesThatCannotBeComputed) {
  struct Case {
    int column;
    float value;
  };
  for (const Case& c : {Case{kD, 0.0f}, Case{kR, 0.0f}, Case{kX2, 3.84f}, Case{kX2, 1.0f},
                        Case{kR, 1.0f}, Case{kD, 1e-30f}}) {
    Table table;
    table.Enter(c.column, c.value);
    table.Enter(kP, 0.025f);
    SCOPED_TRACE("column " + std::to_string(c.column) + " value " + std::to_string(c.value));
    EXPECT_EQ(table.Row()[kN], BlankValue);
    EXPECT_EQ(table.Row()[c.column], c.value);
    if (c.column != kX2) {
      EXPECT_EQ(table.Row()[kP], 0.025f);
    }
    for (int k = kP; k <= kN; ++k)
      EXPECT_FALSE(std::isnan(table.Row()[k]) || std::isinf(table.Row()[k]));
  }
}

// A perfect correlation has no t, d, F or p; the entered r stays.
TEST(ConvertRow, PerfectCorrelation) {
  for (float r : {1.0f, -1.0f}) {
    Table known;
    known.Enter(kN, 22);
    known.Enter(kR, r);
    spreadma::ValueRow expected = spreadma::BlankRow();
    expected[kR] = r;
    expected[kN] = 22;
    ExpectRow(known.Row(), expected);

    Table unknown;
    unknown.Enter(kR, r);
    expected[kN] = BlankValue;
    ExpectRow(unknown.Row(), expected);
  }
}

// Huge entries: nothing infinite, nothing that would read back as an empty cell, and the
// entered value itself kept.
TEST(ConvertRow, HugeValuesNeverBecomeInfinitiesOrLookEmpty) {
  struct Case {
    bool with_n;
    int column;
    float value;
  };
  const Case cases[] = {
      {false, kT, -3.0e38f}, {false, kF, -3.3e38f}, {false, kD, 1e30f}, {false, kX2, -3.4e38f},
      {true, kF, 1e38f},     {true, kT, -3.0e38f},  {true, kD, -1e30f}, {true, kZ, 40.0f},
      {true, kX2, 3e38f},    {false, kZ, -3.0e19f}, {true, kT, 1e-38f},
  };
  for (const Case& c : cases) {
    Table table;
    if (c.with_n) table.Enter(kN, 1e6f);
    table.Enter(c.column, c.value);
    SCOPED_TRACE("column " + std::to_string(c.column) + " value " + std::to_string(c.value));
    EXPECT_EQ(table.Row()[c.column], c.value);
    for (int k = kP; k <= kN; ++k) {
      const float v = table.Row()[k];
      EXPECT_TRUE(std::isfinite(v)) << k;
      if (v != BlankValue) {
        EXPECT_NE(spreadma::ReadSingle(spreadma::NumberText(v)), BlankValue) << k << " " << v;
      }
    }
  }
}

// A tail below the single range is no p of 0 that the user typed. A z entered beyond that range
// gives no single p to convert from: the row keeps the z instead of turning it into a z of 0.
// A t whose tail lies below it gets the smallest normal single as its p, and that p's z.
TEST(ConvertRow, TailsBelowTheSingleRange) {
  Table z;
  z.Enter(kN, 100);
  z.Enter(kZ, 40.0f);
  spreadma::ValueRow only_z = spreadma::BlankRow();
  only_z[kZ] = 40.0f;
  only_z[kN] = 100;
  ExpectRow(z.Row(), only_z);

  Table t;
  t.Enter(kN, 1e6f);
  t.Enter(kT, 1000.0f);
  EXPECT_EQ(t.Row()[kT], 1000.0f);
  EXPECT_EQ(t.Row()[kP], std::numeric_limits<float>::min());  // the tiny p, not a p of 0
  // z is the deviate of the stored p: it stops growing at the smallest normal single.
  EXPECT_NEAR(t.Row()[kZ], 13.51596f, 1e-5f);
  EXPECT_FLOAT_EQ(t.Row()[kX2], t.Row()[kZ] * t.Row()[kZ]);
  EXPECT_NEAR(t.Row()[kR], 1000 / std::sqrt(1000.0 * 1000 + 999998), 1e-6);
  for (const Table* table : {&z, &t}) EXPECT_EQ(table->reporter.Count("info:"), 0);
}

// A computed p too small for single precision is stored as the smallest normal single with the
// sign of the effect; the combination then takes it as the tiny p it is, not as a p of zero.
TEST(ConvertRow, TinyComputedPIsKeptAsTheSmallestNormalSingle) {
  const float tiny = std::numeric_limits<float>::min();
  struct Case {
    int column;
    float value;
    float n;
    float p;
  };
  const Case cases[] = {
      {kR, 0.9999999f, 22, tiny},
      {kR, -0.9999999f, 22, -tiny},
      {kT, 1e5f, 5e5f, tiny},
      {kT, -1e5f, 5e5f, -tiny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " value " + std::to_string(c.value));
    Table table;
    if (c.n != B) table.Enter(kN, c.n);
    table.Enter(c.column, c.value);
    EXPECT_EQ(table.Row()[kP], c.p);
    EXPECT_EQ(stats::FormatP(table.Row()[kP]), "< 1.0E-08");

    spreadma::ResultTable results{spreadma::BlankRow(), spreadma::BlankRow(), spreadma::BlankRow()};
    stats::RecordingReporter reporter;
    stats::CombineStudies(table.values, results, reporter);
    EXPECT_EQ(reporter.Count("info:"), 0) << "no \"p cannot be equal to zero\"";
    // The unweighted p of this one study is itself tiny (a p of 0 would give 0.5).
    EXPECT_LT(std::fabs(results[1][kP]), 1e-8f);
  }
}

TEST(ConvertRow, EarlyEndsLeaveTheStatusLine) {
  Table blank;
  blank.Enter(kT, BlankValue);
  EXPECT_EQ(blank.Flags()[kT], 0);
  EXPECT_TRUE(blank.reporter.Log().empty());

  Table outside;  // rows and columns outside the tables change nothing
  stats::ConvertRow(outside.values, 7, kT, 2.0f, outside.origins, outside.reporter);
  stats::ConvertRow(outside.values, 1, 9, 2.0f, outside.origins, outside.reporter);
  stats::ConvertRow(outside.values, 1, 0, 2.0f, outside.origins, outside.reporter);
  for (const auto& row : outside.values) ExpectRow(row, spreadma::BlankRow());
}

TEST(ConvertRow, ZeroPIsStoredAsHalf) {
  for (bool with_n : {false, true}) {
    Table table;
    if (with_n) table.Enter(kN, 22);
    table.Enter(kP, 0.0f);
    EXPECT_EQ(table.Row()[kP], 0.5f);
    EXPECT_EQ(table.Row()[kZ], 0.0f);
    EXPECT_EQ(table.reporter.Count("info:||||||p cannot be equal to zero"), 1);
  }
}

TEST(CellValue, NumbersThatCannotBeStored) {
  struct Case {
    double computed;
    float stored;
  };
  const float lowest = stats::kLowestStorable;
  const Case cases[] = {
      {INFINITY, B},       {-INFINITY, B},   {NAN, B},
      {1e39, B},           {-1e39, B},       {-3.4028234e38, B},
      {-3.40282260e38, B}, {lowest, lowest}, {3.4028234e38, 3.4028234e38f},
      {-0.0, 0.0f},        {2.5, 2.5f},      {-1.43, -1.43f},
  };
  for (const Case& c : cases) {
    const float v = stats::CellValue(c.computed);
    EXPECT_EQ(v, c.stored) << c.computed;
    EXPECT_FALSE(std::signbit(v) && v == 0.0f);
  }
  // The lowest storable single still reads back as a number; the next one down would not.
  EXPECT_NE(spreadma::ReadSingle(spreadma::NumberText(lowest)), BlankValue);
  EXPECT_EQ(spreadma::ReadSingle(spreadma::NumberText(std::nextafter(lowest, -INFINITY))),
            BlankValue);
}

}  // namespace
