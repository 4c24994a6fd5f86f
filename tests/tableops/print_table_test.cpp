// The table's print-out: compared line for line with expected files (a table with typed,
// derived, computed and inserted cells, and a fresh table), and the pieces of its layout.
#include "spreadma/print_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "spreadma/data/number_text.h"
#include "spreadma/row_ops.h"

namespace spreadma {
namespace {

const PrintStamp kStamp{{2026, 3, 7}, 9 * 3600 + 5 * 60 + 4.6};

std::string ExpectedPath(const std::string& name) {
  return std::string(OSTRELAN_SOURCE_DIR) + "/tests/tableops/" + name;
}

// The print-out's lines as UTF-8, each checked to end in CR LF.
std::vector<std::string> Lines(const std::string& printout) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < printout.size()) {
    const std::size_t end = printout.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "the print-out ends without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(console::Utf8FromCp437(printout.substr(at, end - at)));
    at = end + 2;
  }
  return lines;
}

// Compares the print-out with the expected file (one line per print line, UTF-8, LF), or
// writes the file anew when OSTRELAN_REGENERATE=1 is set.
void ExpectPrintout(const std::string& printout, const std::string& name) {
  const std::vector<std::string> got = Lines(printout);
  const std::string path = ExpectedPath(name);
  const char* regenerate = std::getenv("OSTRELAN_REGENERATE");
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : got) out << line << '\n';
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path << " (OSTRELAN_REGENERATE=1 writes it)";
  std::vector<std::string> want;
  for (std::string line; std::getline(in, line);) want.push_back(line);
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string g = i < got.size() ? got[i] : "<no line>";
    const std::string w = i < want.size() ? want[i] : "<no line>";
    EXPECT_EQ(g, w) << name << " line " << i + 1;
  }
}

// Studies with typed (*), inserted (+) and computed cells, a cell too large to round, a text
// too wide for its column, a row with a flag but no value, and the three result rows.
TableModel SampleTable() {
  TableModel model(1200);
  auto set = [&model](int r, int c, float v, std::int16_t flag) {
    model.values()[r][c] = v;
    model.origins()[r][c] = flag;
  };
  set(1, kP, 0.0125f, kTyped);
  set(1, kZ, 2.241403f, kComputed);
  set(1, kN, 30.0f, kTyped);
  set(7, kT, 2.5f, kTyped);
  set(7, kF, 6.25f, kComputed);
  set(12, kT, 2.145f, kDerived);
  set(12, kD, -1234.5678f, kComputed);
  set(12, kR, -0.4500003f, kComputed);
  set(12, kN, 20.0f, kDerived);
  set(13, kP, 1e-9f, kComputed);
  set(13, kX2, 3.0e6f, kTyped);
  set(13, kZ, 0.00004f, kComputed);
  model.origins()[20][kT] = kTyped;  // no value: not printed
  set(1000, kR, 0.3f, kTyped);
  for (int c = kP; c <= kN; ++c) {
    model.results()[0][c] = 0.1f * static_cast<float>(c);
    model.results()[2][c] = 3.0f;
  }
  model.results()[0][kP] = 0.00042f;
  model.results()[1][kD] = -0.25f;
  return model;
}

TEST(TablePrintout, ATableOfStudiesMatchesTheExpectedFile) {
  ExpectPrintout(TablePrintout(SampleTable(), "C:\\STUDIES\\SMOKING.OL", kStamp),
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

}  // namespace
}  // namespace spreadma
