// The more results of F6 and of the report, against figures worked out by hand.
#include "spreadma/stats/heterogeneity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using spreadma::BlankValue;

struct Study {
  float r, n, z;
};

spreadma::ValueTable TableOf(const std::vector<Study>& studies) {
  spreadma::ValueTable values(studies.size() + 2, spreadma::BlankRow());
  for (std::size_t i = 0; i < studies.size(); ++i) {
    values[i + 1][spreadma::kR] = studies[i].r;
    values[i + 1][spreadma::kN] = studies[i].n;
    values[i + 1][spreadma::kZ] = studies[i].z;
  }
  return values;  // the last row stays empty
}

// Three studies, r = .3, .5, .1 with N = 28, 53, 103, so the weights N - 3 are 25, 50, 100.
//   Fisher's z: atanh .3 = .3095196, atanh .5 = .5493061, atanh .1 = .1003353
//   Σw = 175, Σwz = 25(.3095196) + 50(.5493061) + 100(.1003353) = 45.236832
//   fixed z = 45.236832 / 175 = .2584962, se = 1/√175 = .0755929
//   fixed r = tanh .2584962 = .2528884; CI tanh(.2584962 ∓ 1.959964 × .0755929)
//           = tanh .1103347 .. tanh .4066577 = .1098912 .. .3856292
//   Q = 25(.3095196 - .2584962)² + 50(.5493061 - .2584962)² + 100(.1003353 - .2584962)²
//     = .0650847 + 4.2285200 + 2.5014866 = 6.7950914, df 2, p = e^(-Q/2) = .0334553
//   C = Σw - Σw²/Σw = 175 - 13125/175 = 100; τ² = (6.7950914 - 2) / 100 = .0479509
//   I² = (6.7950914 - 2) / 6.7950914 = 70.5670 %
//   random weights 1/(1/w + τ²) = 11.369978, 14.716506, 17.255983 (Σ 43.342467)
//   random z = .3076540, se = 1/√43.342467 = .1518949
//   random r = tanh .3076540 = .2983013; CI .0099451 .. .5408544
//   fail-safe N: z = 2, 3, 1; (Σz)² / 1.6448536² - 3 = 36 / 2.7055432 - 3 = 10.306 -> 11
TEST(Heterogeneity, ThreeStudiesByHand) {
  const auto h = stats::ComputeHeterogeneity(TableOf({{.3f, 28, 2}, {.5f, 53, 3}, {.1f, 103, 1}}));
  ASSERT_TRUE(h.computed);
  EXPECT_EQ(h.k, 3);
  EXPECT_EQ(h.left_out, 0);
  EXPECT_NEAR(h.fixed.z, .2584962, 2e-7);
  EXPECT_NEAR(h.fixed.se, .0755929, 2e-7);
  EXPECT_NEAR(h.fixed.r, .2528884, 2e-7);
  EXPECT_NEAR(h.fixed.lower, .1098912, 2e-7);
  EXPECT_NEAR(h.fixed.upper, .3856292, 2e-7);
  EXPECT_NEAR(h.q, 6.7950914, 2e-6);
  EXPECT_EQ(h.df, 2);
  EXPECT_NEAR(h.q_p, .0334553, 2e-7);
  EXPECT_NEAR(h.tau2, .0479509, 2e-7);
  EXPECT_NEAR(h.i2, 70.5670, 2e-4);
  EXPECT_NEAR(h.random.z, .3076540, 2e-7);
  EXPECT_NEAR(h.random.r, .2983013, 2e-7);
  EXPECT_NEAR(h.random.lower, .0099451, 2e-7);
  EXPECT_NEAR(h.random.upper, .5408544, 2e-7);
  EXPECT_EQ(h.z_count, 3);
  EXPECT_NEAR(h.fail_safe_exact, 10.306015, 1e-5);
  EXPECT_EQ(h.fail_safe_n, 11);
}

// Five studies with r = .2, .4, .1, -.1, .35 and N = 13, 23, 43, 33, 103 (weights 10, 20, 40,
// 30, 100), and a sixth with r = .5 but N = 3, which has no weight and is left out.
//   Fisher's z: .2027326, .4236489, .1003353, -.1003353, .3654438
//   Σw = 200, Σwz = 2.027326 + 8.472979 + 4.013414 - 3.010060 + 36.544375 = 48.048033
//   fixed z = .2402402, se = 1/√200 = .0707107, fixed r = .2357226, CI .1013011 .. .3616914
//   Q = Σ w (z - .2402402)² = 6.5171223, df 4, p = e^(-Q/2) (1 + Q/2) = .1637147
//   C = 200 - (100 + 400 + 1600 + 900 + 10000) / 200 = 135; τ² = 2.5171223 / 135 = .0186454
//   I² = 2.5171223 / 6.5171223 = 38.6232 %
//   random weights 1/(1/w + τ²): 8.428480, 14.567629, 22.911948, 19.238656, 34.909679
//   random z = .2099453, se = .0999718, random r = .2069142, CI .0140033 .. .3849744
//   fail-safe N: Σz = 1.2 + 2.1 + .5 - .4 + 3.3 = 6.7; 44.89 / 2.7055432 - 5 = 11.592 -> 12
TEST(Heterogeneity, FiveStudiesByHand) {
  auto values = TableOf({{.2f, 13, 1.2f},
                         {.4f, 23, 2.1f},
                         {.1f, 43, .5f},
                         {-.1f, 33, -.4f},
                         {.35f, 103, 3.3f},
                         {.5f, 3, BlankValue}});
  const auto h = stats::ComputeHeterogeneity(values);
  ASSERT_TRUE(h.computed);
  EXPECT_EQ(h.k, 5);
  EXPECT_EQ(h.left_out, 1);
  EXPECT_NEAR(h.fixed.r, .2357226, 2e-7);
  EXPECT_NEAR(h.fixed.lower, .1013011, 2e-7);
  EXPECT_NEAR(h.fixed.upper, .3616914, 2e-7);
  EXPECT_NEAR(h.q, 6.5171223, 2e-6);
  EXPECT_EQ(h.df, 4);
  EXPECT_NEAR(h.q_p, .1637147, 2e-7);
  EXPECT_NEAR(h.tau2, .0186454, 2e-7);
  EXPECT_NEAR(h.i2, 38.6232, 2e-4);
  EXPECT_NEAR(h.random.r, .2069142, 2e-7);
  EXPECT_NEAR(h.random.lower, .0140033, 2e-7);
  EXPECT_NEAR(h.random.upper, .3849744, 2e-7);
  EXPECT_EQ(h.z_count, 5);
  EXPECT_EQ(h.fail_safe_n, 12);
}

// Studies that agree exactly: Q = 0 is below its df, so τ² and I² are 0 and both models agree.
TEST(Heterogeneity, NoHeterogeneity) {
  const auto h = stats::ComputeHeterogeneity(TableOf({{.3f, 23, 1}, {.3f, 53, 1}}));
  ASSERT_TRUE(h.computed);
  EXPECT_NEAR(h.q, 0, 1e-12);
  EXPECT_EQ(h.tau2, 0);
  EXPECT_EQ(h.i2, 0);
  EXPECT_NEAR(h.random.r, h.fixed.r, 1e-12);
  EXPECT_NEAR(h.fixed.r, .3, 1e-6);
  EXPECT_DOUBLE_EQ(h.q_p, 1);
  // (1 + 1)² / 2.7055432 - 2 = -.52: no study is needed to undo it.
  EXPECT_EQ(h.fail_safe_n, 0);
}

TEST(Heterogeneity, FiguresThatCannotBeComputed) {
  const struct {
    const char* what;
    std::vector<Study> studies;
    int k, left_out;
    bool fail_safe;
  } cases[] = {
      {"no study", {}, 0, 0, false},
      {"one study", {{.3f, 28, 2}}, 1, 0, false},
      {"every N 3 or less", {{.3f, 3, 2}, {.2f, 2.5f, 1}}, 0, 2, true},
      {"r of +-1", {{1, 28, 2}, {-1, 30, 1}, {.2f, 40, BlankValue}}, 1, 2, true},
      {"r without N", {{.3f, BlankValue, 2}, {.2f, BlankValue, 1}}, 0, 0, true},
  };
  for (const auto& c : cases) {
    const auto h = stats::ComputeHeterogeneity(TableOf(c.studies));
    EXPECT_FALSE(h.computed) << c.what;
    EXPECT_EQ(h.k, c.k) << c.what;
    EXPECT_EQ(h.left_out, c.left_out) << c.what;
    EXPECT_EQ(h.fail_safe_computed, c.fail_safe) << c.what;
    const auto lines = stats::HeterogeneityLines(h);
    ASSERT_EQ(lines.size(), 8u) << c.what;
    for (int i = 1; i <= 5; ++i) {
      EXPECT_NE(lines[i].find("cannot be computed"), std::string::npos) << c.what << lines[i];
    }
    EXPECT_EQ(lines[6], "  (fewer than 2 studies with r and N over 3)") << c.what;
    EXPECT_EQ(lines[7].find("cannot be computed") != std::string::npos, !c.fail_safe) << c.what;
  }
}

TEST(Heterogeneity, Lines) {
  const auto h = stats::ComputeHeterogeneity(TableOf({{.3f, 28, 2}, {.5f, 53, 3}, {.1f, 103, 1}}));
  const std::vector<std::string> expected = {
      "Studies (r, N > 3) 3",
      "Fixed-effect r     .2529  95% CI .1099 to .3856",
      "Random-effects r   .2983  95% CI .0099 to .5409  (DerSimonian-Laird)",
      "Cochran's Q        6.795  df 2  p 3.345E-02",  // the p text cuts, not rounds
      "I²                 70.6 %",
      "τ²                 .048",
      "Fail-safe N        11  (Rosenthal, 1-tailed α .05, k = 3)",
  };
  EXPECT_EQ(stats::HeterogeneityLines(h), expected);
}

// The lines fit the box of F6 (72 characters) also with negative figures and left-out studies.
TEST(Heterogeneity, LinesFitTheBox) {
  std::vector<Study> studies;
  for (int i = 0; i < 32767; ++i) studies.push_back({i % 2 ? -.95f : -.05f, 10000.0f + i, -30});
  studies.push_back({1, 50, BlankValue});
  const auto lines = stats::HeterogeneityLines(stats::ComputeHeterogeneity(TableOf(studies)));
  for (const std::string& line : lines) {
    std::size_t chars = 0;
    for (const char c : line) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(chars, 72u) << line;
  }
}

}  // namespace
