// A data file whose in-place save was killed part-way: opening or saving it first offers the copy
// of its old contents the save left, and never takes the file as it is without the user's word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "ostrelan/report_command.h"
#include "shell_fixture.h"

namespace {

using shell_test::kEsc;
using shell_test::ShellRun;

class InterruptedSaveOffer : public ShellRun {
 protected:
  // study.OL (with a second name) holds p = .5, as a torn save would leave it; the copy a killed
  // save of a process no longer running left holds the old p = .05.
  void SetUpFiles() {
    WriteStudyFile("study.OL", 0.5f);
    std::filesystem::create_hard_link("study.OL", "other.OL");
    struct stat st {};
    ASSERT_EQ(stat("study.OL", &st), 0);
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    copy_ = "study.OL.ostrelan-" + std::to_string(dead) + "-i" + std::to_string(st.st_ino) + "d" +
            std::to_string(st.st_dev) + ".old";
    WriteStudyFile(copy_, 0.05f);
  }
  void Open(const std::string& answer) {
    ToIdleBar();
    input.Type("fo").Type("study\r").Type(answer);
  }
  float TableP() { return shell->Table().Model().values()[1][spreadma::kP]; }
  std::string copy_;
};

TEST_F(InterruptedSaveOffer, OpeningWithYesRestoresTheOldFile) {
  SetUpFiles();
  Open("y");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(TableP(), 0.05f);
  EXPECT_FLOAT_EQ(FirstP("study.OL"), 0.05f);
  EXPECT_FLOAT_EQ(FirstP("other.OL"), 0.05f) << "restored in place: one file, two names";
  EXPECT_FALSE(Exists(copy_));
  EXPECT_EQ(Shared().DataFileName, "study.OL");
}

TEST_F(InterruptedSaveOffer, OpeningWithNoTakesTheFileAsItIs) {
  SetUpFiles();
  Open("n");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(TableP(), 0.5f);
  EXPECT_FALSE(Exists(copy_));
}

TEST_F(InterruptedSaveOffer, EscapeOpensNothingAndKeepsTheCopy) {
  SetUpFiles();
  Open(kEsc);
  EXPECT_FALSE(Run());
  EXPECT_EQ(Shared().DataFileName, "");
  EXPECT_TRUE(Exists(copy_));
  EXPECT_FLOAT_EQ(FirstP("study.OL"), 0.5f);
}

TEST_F(InterruptedSaveOffer, SavingOverItOffersTheCopyFirst) {
  SetUpFiles();
  LeaveIntroduction();
  TypeEntry(".25");
  // Save As study: it exists (overwrite? yes); then the interrupted save is offered: yes
  // restores the old file instead of saving.
  input.Alt('f').Type("a").Type("study\r").Type("y").Type("y");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP("study.OL"), 0.05f);
  EXPECT_FALSE(Exists(copy_));
  EXPECT_EQ(Shared().DataSaved, 0) << "the data was not saved";
  EXPECT_NE(Row(25).find("restored as it was; the data is not saved"), std::string::npos)
      << Row(25);
}

TEST_F(InterruptedSaveOffer, ReportAndConvertRefuseTheFileAndSayWhy) {
  SetUpFiles();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report", "study.OL"}, {"convert", "study.OL", "out.csv"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(ostrelan::RunReportCommand(args, out, err), 2) << args[0];
    EXPECT_NE(err.str().find("study.OL: an interrupted save left a copy of its old contents"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");
  }
  EXPECT_FALSE(Exists("out.csv"));
  EXPECT_TRUE(Exists(copy_));
}

}  // namespace
