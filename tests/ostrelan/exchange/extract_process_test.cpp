// `ostrelan extract` as a process of the built program: its lines, its CSV read back by
// `ostrelan report`, its exit statuses.
#include <gtest/gtest.h>

#include <string>

#include "common/run_program.h"
#include "common/temp_dir.h"

namespace {

using test_common::Outcome;
using test_common::RunProgram;
using test_common::TempDir;

// The directory comes in as a macro from the build, so the tests run the program that was just
// built and not an installed one.
const std::string kProgram = std::string(OSTRELAN_BINARY_DIR) + "/ostrelan";

// The places expected below are counted from this text, lines and columns from 1: "Study 1 found
// the effect, " has 26 characters, so the first result is at 1:27. Editing a sentence shifts them.
const std::string kPaper =
    "Study 1 found the effect, t(28) = 2.10, p = .045. Study 2 found it too,\n"
    "F(1, 48) = 5.20, p = .027; a third sample (N = 40) gave p = .03 in all.\n"
    "The fourth effect, r(98) = .31, p = .002, was also clear.\n";

TEST(ExtractCommand, ListsEachResultWithItsPlaceAndVerdict) {
  TempDir dir("extract");
  dir.Write("paper.txt", kPaper);
  const Outcome run = RunProgram(kProgram, dir.str(), {"extract", "paper.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // N is derived from the degrees of freedom: t(28) gives 30, F(1, 48) gives 50 and r(98) gives
  // 100. The lone p takes its 40 from the "N = 40" beside it, and with no statistic to recompute
  // from it stays unchecked. A verdict of consistent allows for rounding: 0.04486 rounds to the
  // reported .045.
  EXPECT_EQ(run.out,
            "1:27\tt(28) = 2.10, p = .045\tt\t2.10\t28\t30\t0.045\t0.04486322413\tconsistent\n"
            "2:1\tF(1, 48) = 5.20, p = .027\tF\t5.20\t1,48\t50\t0.027\t0.02706849215\tconsistent\n"
            "2:57\tp = .03\tp\t0.03\t\t40\t0.03\t\tnot checked\n"
            "3:20\tr(98) = .31, p = .002\tr\t0.31\t98\t100\t0.002\t0.001696824673\tconsistent\n");
}

TEST(ExtractCommand, ItsCsvIsATableOfStudiesThatReportReads) {
  TempDir dir("extract");
  dir.Write("paper.txt", kPaper);
  const Outcome run = RunProgram(kProgram, dir.str(), {"extract", "paper.txt", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The p column is one-tailed, so the reported .03 becomes 0.015 there while reported_p keeps
  // 0.03. It is filled only where no statistic was found. Texts containing a comma are quoted.
  EXPECT_EQ(run.out,
            "study,t,r,F,X2,z,d,p,N,line,column,text,reported_p,computed_p,verdict\r\n"
            "line 1,2.1,,,,,,,30,1,27,\"t(28) = 2.10, p = .045\",0.045,0.04486322413,consistent\r\n"
            "line 2,,,5.2,,,,,50,2,1,\"F(1, 48) = 5.20, p = .027\",0.027,0.02706849215,"
            "consistent\r\n"
            "line 2,,,,,,,0.015,40,2,57,p = .03,0.03,,not checked\r\n"
            "line 3,,0.31,,,,,,100,3,20,\"r(98) = .31, p = .002\",0.002,0.001696824673,"
            "consistent\r\n");
  dir.Write("paper.csv", run.out);
  // The output of the first command goes unedited into the second. Study 1 then shows 2.243E-02,
  // half of the two-tailed 0.04486322413.
  const Outcome report = RunProgram(kProgram, dir.str(), {"report", "paper.csv"});
  EXPECT_EQ(report.status, 0) << report.err;
  // Every study converted: four rows with their N, labelled by their line.
  EXPECT_NE(report.out.find("   1  2.243E-02"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("4 studies in a table"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("line 3"), std::string::npos) << report.out;
}

TEST(ExtractCommand, ExitStatusSaysWhatWasFound) {
  TempDir dir("extract");
  // For t(28) = 2.10 the p is about .045, so the reported .27 contradicts it and the status is 1.
  // Finding nothing is no error and gives 0; unusable input or arguments give 2.
  dir.Write("bad.txt", "t(28) = 2.10, p = .27\n");
  dir.Write("none.txt", "No statistics here at all.\n");
  // The length is given because the text holds a NUL: 12 characters, the NUL and 10 more make 23.
  // Without it the string would end at the NUL and look like plain text.
  dir.Write("binary.txt", std::string("t(28) = 2.10\0, p = .045", 23));
  struct Expect {
    std::vector<std::string> args;
    int status;
    std::string err_part;
  };
  const Expect expects[] = {
      {{"extract", "bad.txt"}, 1, ""},
      {{"extract", "none.txt"}, 0, "no results found"},
      {{"extract", "binary.txt"}, 2, "not a text file"},
      {{"extract", "missing.txt"}, 2, "No such file"},
      {{"extract", "."}, 2, "not a regular file"},
      {{"extract"}, 2, "one text file is needed"},
      {{"extract", "bad.txt", "--pdf"}, 2, "unknown option --pdf"},
  };
  for (const Expect& e : expects) {
    const Outcome run = RunProgram(kProgram, dir.str(), e.args);
    EXPECT_EQ(run.status, e.status) << e.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(e.err_part), std::string::npos) << run.err;
  }
}

}  // namespace
