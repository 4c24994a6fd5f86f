// Rosenthal's fail-safe N of huge z values: computed in double, written as a number.
#include <gtest/gtest.h>

#include <cmath>

#include "spreadma/data/table_model.h"
#include "spreadma/stats/heterogeneity.h"

namespace {

// The sum of z is 2e10, so N is about 4e20 / 2.7055 = 1.48e20, beyond the 9.2e18 a signed 64-bit
// integer can hold. Only z is filled in, as the fail-safe N needs neither r nor N.
TEST(FailSafeN, HugeZValuesGiveALargeNumberNotAWrappedOne) {
  spreadma::TableData data = spreadma::TableData::Fresh(15);
  data.values[1][spreadma::kZ] = 1e10f;
  data.values[2][spreadma::kZ] = 1e10f;
  const stats::Heterogeneity h = stats::ComputeHeterogeneity(data.values);
  ASSERT_TRUE(h.fail_safe_computed);
  // The formula also subtracts the number of studies, but 2 is lost in a double of this size.
  const double expected = 4e20 / (stats::kZ95OneTailed * stats::kZ95OneTailed);
  EXPECT_NEAR(h.fail_safe_n, expected, expected * 1e-8);
  EXPECT_EQ(h.fail_safe_n, std::floor(h.fail_safe_n));
  const std::string text = stats::WholeNumberText(h.fail_safe_n);
  EXPECT_EQ(std::stod(text), h.fail_safe_n) << text;
  bool found = false;
  for (const std::string& line : stats::HeterogeneityLines(h)) {
    if (line.rfind("Fail-safe N", 0) == 0) {
      found = true;
      EXPECT_NE(line.find(text), std::string::npos) << line;
      // The smallest 64-bit integer, which a wrapped conversion typically gives, begins with -9.
      EXPECT_EQ(line.find("-9"), std::string::npos) << line;
    }
  }
  // Without this the test would pass if no line began with "Fail-safe N".
  EXPECT_TRUE(found);
}

TEST(FailSafeN, WholeNumbersAsText) {
  EXPECT_EQ(stats::WholeNumberText(0), "0");
  EXPECT_EQ(stats::WholeNumberText(12), "12");
  EXPECT_EQ(stats::WholeNumberText(999999999999999.0), "999999999999999");
  EXPECT_EQ(std::stod(stats::WholeNumberText(1e300)), 1e300);
}

}  // namespace
