// The table's print-out: compared line for line with expected files (a table with typed,
// derived, computed and inserted cells, and a fresh table), and the pieces of its layout.
#include "spreadma/print_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "printout_compare.h"
#include "sample_table.h"
#include "spreadma/data/number_text.h"
#include "spreadma/row_ops.h"
#include "spreadma/table_view.h"

namespace spreadma {
namespace {

const PrintStamp kStamp{{2026, 3, 7}, 9 * 3600 + 5 * 60 + 4.6};

// The print lines of a print-out in code page 437 as the printer gets them: characters above
// 127 in UTF-8, the rest (the form feed too) as they are.
std::vector<std::string> Lines(const std::string& printout) {
  std::vector<std::string> lines = tableops_test::PrintLines(printout);
  for (std::string& line : lines) {
    std::string bytes;
    for (char ch : line) {
      if (static_cast<unsigned char>(ch) < 128) {
        bytes += ch;
      } else {
        console::AppendUtf8(bytes, console::Cp437ToUnicode(static_cast<unsigned char>(ch)));
      }
    }
    line = bytes;
  }
  return lines;
}

void ExpectPrintout(const std::string& printout, const std::string& name) {
  tableops_test::ExpectPrintLines(Lines(printout), name);
}

TableModel SampleTable() {
  TableModel model;
  model.Replace(tableops_test::SampleData());
  return model;
}

TEST(TablePrintout, ATableOfStudiesMatchesTheExpectedFile) {
  ExpectPrintout(TablePrintout(SampleTable(), tableops_test::kSampleFileName, kStamp),
                 "print_studies.txt");
}

TEST(TablePrintout, AFreshTableMatchesTheExpectedFile) {
  ExpectPrintout(TablePrintout(TableModel(), "", kStamp), "print_fresh.txt");
}

// Study 7 with t 2.5 typed and F 6.25 computed: the texts start at their print columns.
TEST(TablePrintout, AStudyLineHasItsTextsAtTheirPrintColumns) {
  TableModel model;
  model.values()[7][kT] = 2.5f;
  model.origins()[7][kT] = kTyped;
  model.values()[7][kF] = 6.25f;
  const std::vector<std::string> lines = Lines(TablePrintout(model, "", kStamp));
  ASSERT_GT(lines.size(), 7u);
  std::string want = " 7  ";
  auto at = [&want](int column, const std::string& text) {
    want.resize(static_cast<std::size_t>(column - 1), ' ');
    want += text;
  };
  at(5, "  ");
  at(18, "  ");
  at(27, "2.5*");
  at(36, "  ");
  at(45, "6.25");
  at(54, "  ");
  at(63, "  ");
  at(72, "  ");
  EXPECT_EQ(lines[7], want);
}

TEST(TablePrintout, RowNumbersAreNeverCutShort) {
  TableModel model(kMaximumRows);
  for (int r : {9, 999, 1000, 32767}) model.values()[r][kT] = 1.0f;
  const std::vector<std::string> lines = Lines(TablePrintout(model, "", kStamp));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[7].substr(0, 5), " 9   ");
  EXPECT_EQ(lines[8].substr(0, 5), " 999 ");
  EXPECT_EQ(lines[9].substr(0, 6), "1000  ");
  EXPECT_EQ(lines[10].substr(0, 7), "32767  ");
  EXPECT_EQ(lines[10].size(), lines[9].size());
}

TEST(TablePrintout, ALongFileNamePutsTheDateOnALineOfItsOwn) {
  const std::string name(65, 'A');
  const std::vector<std::string> lines = Lines(TablePrintout(TableModel(), name, kStamp));
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[1], name);
  EXPECT_EQ(lines[2], std::string(59, ' ') + "03-07-2026 09:05:05");
}

TEST(TablePrintout, StopsAtThePieceThePrinterRefuses) {
  TableModel model(5000);
  for (int r = 1; r <= 5000; ++r) model.values()[r][kT] = 1.0f;
  int pieces = 0;
  std::size_t taken = 0;
  const bool done = WriteTablePrintout(model, "", kStamp, [&](std::string_view piece) {
    ++pieces;
    taken += piece.size();
    return pieces < 2;
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(pieces, 2);
  EXPECT_LT(taken, TablePrintout(model, "", kStamp).size());
  EXPECT_TRUE(WriteTablePrintout(model, "", kStamp, [](std::string_view) { return true; }));
}

TEST(PrintedCellText, RoundsAsTheScreenDoes) {
  TableModel model;
  const struct {
    int column;
    float value;
    const char* text;
  } cases[] = {
      {kP, BlankValue, "  "},
      {kT, BlankValue, "  "},
      {kT, 2.3456f, "2.346"},
      {kD, 0.00004f, "0"},
      {kD, -0.00004f, "0"},
      {kN, 20.4f, "20"},
      {kN, 2.5f, "2"},
      {kN, 3.5f, "4"},
      {kF, -6.25f, "-6.25"},
      {kP, 0.0125f, " .0125"},
      {kP, 1e-9f, "< 1.0E-08"},
      {kT, 3.0e6f, "********"},
      {kN, 2147483647.0f, "******"},
      {kR, -1e30f, "********"},
      {kT, 2147483.0f, "2147483"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(PrintedCellText(model, k.column, k.value), k.text) << k.value;
  }
}

// Paper shows what the screen shows, without the screen's blanks in front.
TEST(PrintedCellText, AgreesWithTheScreen) {
  TableModel model;
  const float values[] = {2.3455f,   2.3465f, -0.00005f, 0.00015f,   1234.5678f, 0.5f,
                          99999.99f, 1e-20f,  -7.25f,    214748.36f, 21474.836f, 3.0e6f};
  for (int c = kP; c <= kN; ++c) {
    for (float v : values) {
      const int width = model.column_widths()[c];
      std::string screen = CellText(v, c, width, model.decimals()[c]);
      std::string paper = PrintedCellText(model, c, v);
      if (screen.find('*') != std::string::npos && paper.find('*') == std::string::npos) {
        continue;  // too long for the screen's column: the screen shows asterisks, paper the text
      }
      screen.erase(0, screen.find_first_not_of(' '));
      paper.erase(0, paper.find_first_not_of(' '));
      EXPECT_EQ(paper, screen) << c << " " << v;
    }
  }
}

}  // namespace
}  // namespace spreadma
