// The probability functions and solvers: the worked values, their messages and their limits.
#include "spreadma/stats/probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "spreadma/stats/progress.h"
#include "spreadma/stats/t_search.h"

namespace {

using stats::FormatP;
using stats::RecordingReporter;
using stats::SolveN;
using stats::TailProbability;
using stats::TFromP;

// value() throws when there is no probability, so this helper is only for t = 0 or a df that
// rounds to at least 1.
float Tail(float t, float df) {
  stats::NullReporter quiet;
  return TailProbability(t, df, quiet).value();
}

// Like Tail, throws when there is no result, so p = 0 and a df that rounds below 1 must go to
// TFromP directly.
float TOf(float p, float df) {
  stats::NullReporter quiet;
  return TFromP(p, df, quiet).value();
}

// The step counter lines a search wrote.
int StepsShown(const RecordingReporter& r) {
  // Each step writes its number at the same screen position, as in "text:25,70: 1:keep", so
  // counting this prefix counts the steps.
  return r.Count("text:25,70:");
}

TEST(TailProbability, WorkedValues) {
  struct Case {
    float t, df;
    double expected;
  };
  const Case cases[] = {
      {0, 0, 0.5},        {1, 1, 0.25},
      {2, 2, 0.0917517},  {-2, 10, -0.0366940},
      {1, 4, 0.1869505},  {1, 5, 0.1816087},
      {1, 9, 0.1717182},  {2.5f, 7, 0.0204961},
      {3, 13, 0.0051195}, {1.96f, 1000, 0.0251366},
  };
  for (const Case& c : cases) {
    // The fixed 6e-8 covers the rounding of the expected values to seven decimals, at most 5e-8;
    // the relative part allows for single precision in the larger ones.
    EXPECT_NEAR(Tail(c.t, c.df), c.expected, 6e-8 + 1e-6 * std::fabs(c.expected))
        << "t=" << c.t << " df=" << c.df;
  }
}

// A fractional df is rounded to the nearest whole number and a half goes to the even one: 4.5 to
// 4, 5.5 to 6, but 5.49 to 5. The last check shows that neighbouring df do differ, so the
// equalities mean something.
TEST(TailProbability, HalvesOfDegreesOfFreedomGoToTheEvenNeighbour) {
  for (float t : {0.3f, 1.0f, 2.7f}) {
    EXPECT_EQ(Tail(t, 4.5f), Tail(t, 4.0f));
    EXPECT_EQ(Tail(t, 5.5f), Tail(t, 6.0f));
    EXPECT_EQ(Tail(t, 5.49f), Tail(t, 5.0f));
    EXPECT_NE(Tail(t, 4.0f), Tail(t, 5.0f));
  }
}

TEST(TailProbability, SignFollowsT) {
  for (float df : {1.0f, 2.0f, 7.0f, 1000.0f, 1e7f}) {
    // Compared exactly: the tail of -t must be the negated tail of t to the last bit, at small and
    // huge df alike.
    EXPECT_EQ(Tail(-1.5f, df), -Tail(1.5f, df));
    EXPECT_GT(Tail(1.5f, df), 0.0f);
  }
}

// The df is N - 2, hence the wording of the message. 0.3 and 0.5 fail as well because they round
// to 0.
TEST(TailProbability, NoDegreesOfFreedomGiveNoProbability) {
  for (float df : {0.0f, 0.3f, 0.5f, -4.0f, -1e30f}) {
    RecordingReporter r;
    EXPECT_FALSE(TailProbability(2.0f, df, r).has_value()) << df;
    EXPECT_EQ(r.Log(), (std::vector<std::string>{"bell", "status:N must be greater than 2"}));
  }
  RecordingReporter r;
  EXPECT_EQ(TailProbability(0.0f, 0.0f, r), 0.5f);  // t = 0 is decided before df is looked at
  EXPECT_TRUE(r.Log().empty());
  EXPECT_TRUE(TailProbability(2.0f, 0.51f, r).has_value());  // rounds to 1
}

TEST(TFromP, WorkedValuesLieInsideTheAcceptanceBand) {
  struct Case {
    float p, df, approx;
  };
  const Case cases[] = {
      {0.025f, 1000, 1.9623f}, {-0.025f, 1000, -1.9623f}, {0.975f, 1000, 1.9623f},
      {0.05f, 10, 1.8125f},    {0.001f, 1000, 3.0984f},   {-0.2f, 1000, -0.8420f},
  };
  for (const Case& c : cases) {
    const float t = TOf(c.p, c.df);
    EXPECT_NEAR(t, c.approx, 5e-4) << c.p;
    // A p above one half is searched for as 1 - p, so .975 is judged against a tail of .025.
    // Magnitudes are compared because the tail carries the sign of t.
    const float pa = std::fabs(c.p) > 0.5f ? 1 - std::fabs(c.p) : std::fabs(c.p);
    const float ratio = std::fabs(Tail(t, c.df)) / pa;
    EXPECT_GT(ratio, 0.99999f);
    EXPECT_LT(ratio, 1.00001f);
  }
}

// The exact counts pin the path of the search: other starting bounds, another midpoint rule or a
// wider acceptance band would change them even if t stayed close.
TEST(TFromP, StepsAtTheNormalDegreesOfFreedom) {
  struct Case {
    float p;
    int steps;
  };
  for (const Case& c : {Case{0.025f, 33}, Case{0.001f, 34}, Case{0.2f, 30}}) {
    RecordingReporter r;
    TFromP(c.p, 1000, r);
    EXPECT_EQ(StepsShown(r), c.steps) << c.p;
  }
}

TEST(TFromP, ReportsProgressThenClearsTheStatusLine) {
  RecordingReporter r;
  TFromP(0.025f, 1000, r);
  const std::vector<std::string>& log = r.Log();
  // One opening status, 33 steps and one clearing status make 35 entries. The test stops here on
  // another length, as log[33] is read below.
  ASSERT_EQ(log.size(), 35u);
  EXPECT_EQ(log.front(), "status:Please Wait");
  EXPECT_EQ(log[1], "text:25,70: 1:keep");
  EXPECT_EQ(log[33], "text:25,70: 33:keep");
  EXPECT_EQ(log.back(), "status: ");
}

TEST(TFromP, PAboveHalfIsReplacedAndExplainedAfterTheSearch) {
  RecordingReporter r;
  // Only the magnitude is replaced: -.975 is searched for as .025, and the result keeps the minus
  // sign.
  const float t = TFromP(-0.975f, 1000, r).value();
  EXPECT_EQ(t, -TOf(0.025f, 1000));
  const std::vector<std::string> log = r.LogWithout("text:25,70:");
  EXPECT_EQ(log, (std::vector<std::string>{
                     "status:Please Wait",
                     "info:|||||The p is outside of usual \xF1 .5 range. |Replacing p with 1 - p. "
                     " Meta-analysis|result is same for either p or 1 - p. |",
                     "status: "}));
}

// Neither case takes a step or clears the status line. Zero has no t at all, while a tail of one
// half belongs to t = 0 at any df.
TEST(TFromP, ZeroAndHalfEndAtOnce) {
  RecordingReporter zero;
  EXPECT_FALSE(TFromP(0.0f, 1000, zero).has_value());
  EXPECT_EQ(zero.Log(), (std::vector<std::string>{"status:Please Wait",
                                                  "info:||||||p cannot be equal to zero"}));
  for (float p : {0.5f, -0.5f}) {
    RecordingReporter half;
    EXPECT_EQ(TFromP(p, 7, half), 0.0f);
    EXPECT_EQ(half.Log(), (std::vector<std::string>{"status:Please Wait"}));
  }
}

// A p of +-1 asks for a tail of 0: the search climbs to its upper bound and stops there.
TEST(TFromP, POfOneEndsAtTheUpperBound) {
  for (float p : {1.0f, -1.0f}) {
    for (float df : {1.0f, 20.0f, 1000.0f, 1e8f}) {
      RecordingReporter r;
      const float t = TFromP(p, df, r).value();
      // As p is 1 or -1, the product is the upper bound with the sign of p.
      EXPECT_EQ(t, p * stats::kHighestT) << df;
      // Staying below the step limit shows that the search ended by itself and was not cut off.
      EXPECT_LT(StepsShown(r), stats::kMaxSearchSteps);
      EXPECT_EQ(r.Count("info:"), 1);
    }
  }
}

// Targets the bounds cannot reach end when the midpoint stops changing.
TEST(TFromP, UnreachableTargetsEndAtABound) {
  struct Case {
    float p, df, bound;
  };
  // The first target would need a t of about 1/(π · 1e-7), some 3 million, at 1 df, and the second
  // a t of about 2.5e-7; both lie outside the bounds. A bound of 0 marks a case where only a
  // finite t and a normal end are checked.
  const Case cases[] = {{1e-7f, 1, stats::kHighestT},
                        {0.4999999f, 1000, stats::kLowestT},
                        {1e-30f, 1000, 0},
                        {-1e-40f, 3, 0}};
  for (const Case& c : cases) {
    RecordingReporter r;
    const float t = TFromP(c.p, c.df, r).value();
    if (c.bound != 0) {
      EXPECT_NEAR(std::fabs(t), c.bound, c.bound * 1e-6) << c.p;
    }
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_LT(StepsShown(r), stats::kMaxSearchSteps) << c.p;
  }
}

// The error must be the last entry: a clearing "status: " after it would wipe the message from the
// status line. That it appears once shows that the search gives up at the first failed tail.
TEST(TFromP, NoDegreesOfFreedomGiveNoResultWithOneMessage) {
  for (float df : {0.0f, 0.4f, -3.0f}) {
    RecordingReporter r;
    EXPECT_FALSE(TFromP(0.025f, df, r).has_value());
    EXPECT_EQ(r.Log(), (std::vector<std::string>{"status:Please Wait", "bell",
                                                 "status:N must be greater than 2"}));
  }
}

TEST(SolveN, WorkedValues) {
  struct Case {
    float t, z, n, tolerance;
  };
  // With t at or below z the answer is the ceiling of 50000, and with t far above z the floor of
  // 3; both must be met exactly. In between N grows as t nears z: for z = 2, t = 2.35 gives 6.004
  // and t = 2.1 gives 15.53.
  const Case cases[] = {
      {2.0f, 2.5f, 50000, 0},      {2.0f, 2.0f, 50000, 0},       {10, 1, 3, 0},
      {2.5f, 2.0f, 3, 0},          {2.35f, 2.0f, 6.004f, 5e-4f}, {3.0f, 2.9f, 43.07f, 5e-3f},
      {2.1f, 2.0f, 15.53f, 5e-3f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SolveN(c.t, c.z), c.n, c.tolerance) << c.t << " " << c.z;
  }
}

// The signs carry the direction only: mirror images give the same N.
TEST(SolveN, UsesMagnitudes) {
  const float z = TOf(0.01f, 1000);
  // 2.5 lies a little above this z of about 2.33, so N falls between the limits; at 3 or 50000 the
  // mirror images would agree whatever the signs did.
  const float n = SolveN(2.5f, z);
  EXPECT_NEAR(n, 14.68f, 0.01f);
  EXPECT_EQ(SolveN(-2.5f, -z), n);
  EXPECT_EQ(SolveN(-2.5f, z), n);
  EXPECT_EQ(SolveN(2.5f, -z), n);
  EXPECT_EQ(SolveN(-3.0f, 2.9f), SolveN(3.0f, 2.9f));
}

TEST(FormatP, Texts) {
  struct Case {
    float p;
    const char* text;
  };
  // The first character is a minus sign or a space, and the zero before the point is dropped.
  // Below 1E-08 the sign is lost, while 1E-08 itself is still printed. Digits are cut, not
  // rounded: 1.234567E-05 gives 1.234E-05, where rounding would give 1.235E-05.
  const Case cases[] = {
      {0.000000005f, "< 1.0E-08"},
      {-0.000000005f, "< 1.0E-08"},
      {0.05f, " .05"},
      {0.00001234567f, " 1.234E-05"},
      {-0.00001234567f, "-1.234E-05"},
      {1.5e-7f, " 1.5E-07"},
      {1.2345e-7f, " 1.2345E-07"},
      {1.0E-08f, " 1E-08"},
      {0.0251366f, " .0251366"},
      {0.0f, "< 1.0E-08"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatP(c.p), c.text) << c.p;
}

}  // namespace
