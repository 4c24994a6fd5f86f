// Study labels and further columns move with their rows through every row operation and go
// only with their rows.
#include <gtest/gtest.h>

#include <string>

#include "spreadma/print_table.h"
#include "spreadma/row_ops.h"
#include "spreadma/stats/progress.h"
#include "spreadma/study_label.h"

namespace spreadma {
namespace {

// A model of `rows` rows whose rows 1-5 hold t = r, the label "S<r>" and the further columns
// year = 2000 + r and quality = "q<r>".
TableModel LabelledStudies(int rows = 20) {
  TableModel model(rows);
  model.data().extra_names = {"year", "quality"};
  for (int r = 1; r <= 5; ++r) {
    model.values()[r][kT] = static_cast<float>(r);
    model.origins()[r][kT] = kTyped;
    RowText& text = model.data().MutableText(r);
    text.SetLabel("S" + std::to_string(r));
    text.SetExtra(0, std::to_string(2000 + r));
    text.SetExtra(1, "q" + std::to_string(r));
  }
  return model;
}

// "label/year/quality/t" of a row ("//" and 0 for an empty row).
std::string Row(const TableModel& model, int r) {
  const RowText* text = model.data().TextOf(r);
  std::string out =
      text ? text->label() + "/" + std::string(text->Extra(0)) + "/" + std::string(text->Extra(1))
           : "//";
  const float t = model.values()[r][kT];
  return out + "/" + (t == BlankValue ? "0" : std::to_string(static_cast<int>(t)));
}

TEST(RowTexts, DeleteAndInsertCarryTheTexts) {
  TableModel model = LabelledStudies();
  DeleteRow(model, 2);
  EXPECT_EQ(Row(model, 1), "S1/2001/q1/1");
  EXPECT_EQ(Row(model, 2), "S3/2003/q3/3");
  EXPECT_EQ(Row(model, 4), "S5/2005/q5/5");
  EXPECT_EQ(Row(model, 5), "///0");
  EXPECT_EQ(Row(model, 20), "///0");
  EXPECT_EQ(model.row_clipboard_text().label(), "S2");
  EXPECT_EQ(InsertClipboardRow(model, 4), InsertOutcome::kInserted);
  EXPECT_EQ(Row(model, 3), "S4/2004/q4/4");
  EXPECT_EQ(Row(model, 4), "S2/2002/q2/2");
  EXPECT_EQ(Row(model, 5), "S5/2005/q5/5");
  EXPECT_EQ(model.data().texts.size(), model.data().values.size());
  // The clipboard keeps its row: a second insertion gives a second copy.
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kInserted);
  EXPECT_EQ(Row(model, 1), "S2/2002/q2/2");
  EXPECT_EQ(Row(model, 2), "S1/2001/q1/1");
}

TEST(RowTexts, ALabelAloneInTheLastRowIsAStudyThatIsKept) {
  TableModel model = LabelledStudies(15);
  model.data().MutableText(15).SetLabel("last");
  DeleteRow(model, 1);  // the clipboard: S1; row 15 moved to 14
  EXPECT_EQ(Row(model, 14), "last///0");
  model.data().MutableText(15).SetLabel("new last");
  EXPECT_EQ(InsertClipboardRow(model, 1), InsertOutcome::kGrown);
  EXPECT_EQ(model.MaxRows(), 16);
  EXPECT_EQ(Row(model, 16), "new last///0");
  EXPECT_EQ(Row(model, 15), "last///0");
  EXPECT_EQ(Row(model, 1), "S1/2001/q1/1");
}

TEST(RowTexts, EraseFromHereDownTakesTheTextsAndColumnOpsLeaveThem) {
  TableModel model = LabelledStudies();
  FillColumn(model.data(), kT, 7.0f);
  EraseColumn(model.data(), kT);
  EXPECT_EQ(Row(model, 3), "S3/2003/q3/0");
  CutCell(model, 4, kT);
  EXPECT_EQ(Row(model, 4), "S4/2004/q4/0");
  model.values()[4][kT] = 3;
  CutCell(model, 4, kT);
  stats::NullReporter quiet;
  PasteCell(model, 5, kT, quiet);
  EXPECT_EQ(Row(model, 5), "S5/2005/q5/3");
  EraseRowsFrom(model.data(), 3);
  EXPECT_EQ(Row(model, 2), "S2/2002/q2/0");
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(Row(model, r), "///0") << r;
  EXPECT_EQ(model.data().extra_names.size(), 2u);  // the columns stay, empty
}

TEST(RowTexts, ATableWithoutTextsKeepsNone) {
  TableModel model(20);
  model.values()[1][kT] = 1;
  DeleteRow(model, 1);
  InsertClipboardRow(model, 3);
  EraseRowsFrom(model.data(), 10);
  EXPECT_TRUE(model.data().texts.empty());
  EXPECT_FALSE(model.data().HasTexts());
}

TEST(RowTexts, AWholeRowIsCopiedAndPutBackInOneCall) {
  TableModel model = LabelledStudies();
  const StudyRow kept = model.data().CopyRow(3);
  model.data().EmptyRow(3);
  EXPECT_EQ(Row(model, 3), "///0");
  model.data().PutRow(3, kept);
  EXPECT_EQ(Row(model, 3), "S3/2003/q3/3");
  EXPECT_EQ(model.origins()[3][kT], kTyped);
  TableModel plain(20);
  plain.data().PutRow(2, StudyRow{});
  EXPECT_TRUE(plain.data().texts.empty());  // an empty row costs no texts
}

TEST(RowTexts, ThePrintoutNamesLabelledStudiesAfterTheirRowNumber) {
  TableModel model = LabelledStudies();
  model.data().MutableText(2).SetLabel("M\xC3\xBCller");  // code page 437 on paper
  model.ComputeLayout();
  const PrintStamp stamp{{2026, 3, 7}, 0};
  const std::string printout = TablePrintout(model, "X.CSV", stamp);
  EXPECT_NE(printout.find("\r\n 1  S1\r\n"), std::string::npos) << printout;
  EXPECT_NE(printout.find("\r\n 2  M\x81ller\r\n"), std::string::npos) << printout;
  // Without labels the print-out is what it always was: no line holds only a row number.
  TableModel plain(20);
  plain.values()[1][kT] = 1;
  plain.ComputeLayout();
  const std::string before = TablePrintout(plain, "X.CSV", stamp);
  plain.data().MutableText(5);  // texts made, none set
  EXPECT_EQ(TablePrintout(plain, "X.CSV", stamp), before);
}

TEST(RowTexts, AStudyIsNamedByItsLabelOrItsRow) {
  TableModel model = LabelledStudies();
  EXPECT_EQ(StudyName(model.data(), 3), "S3");
  EXPECT_EQ(StudyName(model.data(), 9), "row 9");
  EXPECT_EQ(LabelFromField(LabelFieldText("\xE4\xB8\xAD x"), LabelFieldText("\xE4\xB8\xAD x"),
                           "\xE4\xB8\xAD x"),
            "\xE4\xB8\xAD x");  // unchanged in the field: kept byte for byte
  EXPECT_EQ(LabelFromField("Lee  ", "Le", "Le"), "Lee");
}

}  // namespace
}  // namespace spreadma
