// The report's more results: every section of the window of F6 in the text, and a row for each
// figure in the results table and the JSON document.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "ostrelan/report_command.h"

namespace {

// Four studies of N and t; "Lee, K." is the one whose removal moves the pooled r most.
const std::string kStudies =
    "study,N,t\r\nSmith 2001,22,2\r\nJones,42,1.5\r\n\"Lee, K.\",30,-0.5\r\nFour,60,2.5\r\n";

std::string Report(test_common::TempDir& dir, const char* form) {
  const std::string path = (dir.path() / "studies.csv").string();
  test_common::WriteFile(path, kStudies);
  std::ostringstream out, err;
  std::vector<std::string> args = {"report", path};
  if (form != nullptr) args.insert(args.begin() + 1, form);
  EXPECT_EQ(ostrelan::RunReportCommand(args, out, err), ostrelan::kExitDone) << err.str();
  return out.str();
}

TEST(MoreResultsReport, TextHoldsEverySection) {
  test_common::TempDir dir("more-report");
  const std::string out = Report(dir, nullptr);
  for (const char* part : {
           "\nStudies (r, N > 3) 4\n",
           "\nFail-safe N        7  (Rosenthal, 1-tailed α .05, k = 4)\n\nWtd of F3 is",
           "\n── Publication bias ──",
           "\nEgger's test       intercept -1.0209  SE 3.5076",
           "\nBegg's rank test   Kendall's τ 0  p 1  (exact)\n",
           "\nTrim and fill, FE  0 filled",
           "\n── Robustness ──",
           "\nPrediction r       -.0571 to .4728",
           "\nREML r, Knapp-H.   .2258  95% CI -.0933 to .5029  t df 3",
           "\nMost influential   Lee, K.: without it r .3016 (+.0772)\n",
           "\n── p-curve ──",
           "\nRight skew, full   Z -.509  p .3053846  (1 study)\n",
           "\nLee, K.        .3016  .1278 to .4574    .518       0 %\n",
       }) {
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  }
}

// --results and --json: the rows after the fail-safe N, numbers in full precision.
TEST(MoreResultsReport, ResultsHaveARowPerFigure) {
  test_common::TempDir dir("more-report");
  const std::string out = Report(dir, "--results");
  for (const char* part : {
           "\r\negger_intercept,-1.0209400646901932,,,2,0.7984100216714983,4,asymmetry\r\n",
           "\r\negger_se,3.50",
           "\r\nbegg_kendall_tau,0,,,,1,4,exact\r\n",
           "\r\ntrim_fill_fixed_k0,0,,,,,4,missing on the right\r\n",
           "\r\nprediction_r,0.22435657293876443,-0.057106183080874104,0.47278127399935893,,,4,"
           "DerSimonian-Laird\r\n",
           "\r\nreml_knapp_hartung_r,0.2258244660443028,",
           ",3,\"without Lee, K.\"\r\n",
           "\r\npcurve_flat_33_half_z,-0.7364204782598931,,,,0.2307374229570174,1,\r\n",
       }) {
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  }
  const std::string json = Report(dir, "--json");
  EXPECT_NE(json.find("{\"statistic\": \"reml_tau2\", \"value\": 0.00697612"), std::string::npos)
      << json;
}

}  // namespace
