// Saving a table that holds study labels and further columns: a CSV name keeps them; a data
// file name asks first ("... kept only in a CSV file. Save without them?").
#include <gtest/gtest.h>

#include "shell_fixture.h"

namespace shell_test {
namespace {

const std::string kDel = console::ExtendedKey(console::scan::kDelete);

class SaveTexts : public ShellRun {
 protected:
  // Opens LAB.CSV (two labelled studies with a year) in the table.
  void OpenLabelled() {
    std::ofstream("LAB.CSV", std::ios::binary)
        << "study,t,N,year\r\nA,2,22,2001\r\nB,1,30,1999\r\n";
    LeaveIntroduction();
    input.Alt('f').Type("o").Key(kDel).Key(kDel).Key(kDel).Type("LAB.CSV\r");
  }
  void SaveAs(const std::string& name) { input.Alt('f').Type("a").Type(name + "\r"); }
};

TEST_F(SaveTexts, YesSavesTheDataFileWithoutThem) {
  OpenLabelled();
  SaveAs("PLAIN");
  input.Type("y");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(ScreenText().find("Save without them?") == std::string::npos);
  EXPECT_EQ(Shared().DataFileName, "PLAIN.OL");
  spreadma::TableData data;
  ASSERT_TRUE(spreadma::LoadTableFile("PLAIN.OL", data).ok());
  EXPECT_EQ(data.values[2][spreadma::kT], 1.0f);
}

TEST_F(SaveTexts, NoOffersTheCsvNameAndSavesEverythingThere) {
  OpenLabelled();
  SaveAs("PLAIN");
  input.Type("n").Type("y");
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Exists("PLAIN.OL"));
  EXPECT_EQ(Shared().DataFileName, "PLAIN.csv");
  EXPECT_EQ(Shared().DataSaved, 1);
  const std::string saved = Contents("PLAIN.csv");
  EXPECT_NE(saved.find("\r\n1,A,"), std::string::npos) << saved;
  EXPECT_NE(saved.find(",typed,2001\r\n"), std::string::npos) << saved;
}

TEST_F(SaveTexts, CancelOrNoThenNoSavesNothing) {
  OpenLabelled();
  SaveAs("PLAIN");
  input.Key(kEsc);
  SaveAs("PLAIN");
  input.Type("n").Type("n");
  EXPECT_FALSE(Run());
  EXPECT_FALSE(Exists("PLAIN.OL"));
  EXPECT_FALSE(Exists("PLAIN.csv"));
  EXPECT_EQ(Shared().DataFileName, "LAB.CSV");
}

TEST_F(SaveTexts, ATableWithoutTextsIsSavedWithoutAQuestion) {
  LeaveIntroduction();
  TypeEntry(".05");
  SaveAs("PLAIN");
  EXPECT_FALSE(Run());
  EXPECT_FLOAT_EQ(FirstP("PLAIN.OL"), 0.05f);
}

}  // namespace
}  // namespace shell_test
