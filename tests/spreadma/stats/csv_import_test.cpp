// Importing CSV files: plain files go through the typing path, exports come back exactly.
#include "spreadma/stats/csv_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"
#include "spreadma/stats/convert_row.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/stats/probability.h"

namespace {

using spreadma::BlankValue;
using spreadma::kD;
using spreadma::kF;
using spreadma::kN;
using spreadma::kP;
using spreadma::kR;
using spreadma::kT;
using spreadma::kX2;
using spreadma::kZ;

std::vector<std::string> NoteTexts(const stats::ImportResult& r) {
  std::vector<std::string> texts;
  for (const auto& n : r.notes) {
    texts.push_back(std::to_string(n.line) + ": " + n.column + ": " + n.message +
                    (n.refused ? " (refused)" : ""));
  }
  return texts;
}

stats::ImportResult Import(const std::string& csv, spreadma::TableData& data) {
  stats::ImportResult r = stats::ImportStudiesCsv(csv, data);
  EXPECT_TRUE(r.ok()) << r.message;
  return r;
}

TEST(EnterValue, StoresTheNumberItselfAfterConverting) {
  spreadma::ValueTable values(3, spreadma::BlankRow());
  spreadma::OriginTable origins(3, spreadma::OriginRow{});
  stats::RecordingReporter rec;
  ASSERT_TRUE(stats::EnterValue(values, origins, 1, kN, 22, {}, rec).accepted);
  ASSERT_TRUE(stats::EnterValue(values, origins, 1, kP, .7f, {}, rec).accepted);
  // The conversion works with 1 - p = .3 and stores it; the cell then holds the typed .7.
  EXPECT_EQ(values[1][kP], .7f);
  EXPECT_EQ(origins[1][kP], spreadma::kTyped);
  spreadma::ValueTable direct(2, spreadma::BlankRow());
  spreadma::OriginTable direct_flags(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  stats::ConvertRow(direct, 1, kN, 22, direct_flags, quiet);
  stats::ConvertRow(direct, 1, kP, .3f, direct_flags, quiet);
  EXPECT_EQ(values[1][kR], direct[1][kR]);
  EXPECT_EQ(rec.Count("info:"), 1);  // the box about p outside +-.5
  // A refused number stays in its cell without a conversion and without a flag.
  rec.Clear();
  EXPECT_FALSE(stats::EnterValue(values, origins, 2, kR, 1.5f, {}, rec).accepted);
  EXPECT_EQ(values[2][kR], 1.5f);
  EXPECT_EQ(origins[2][kR], 0);
  EXPECT_EQ(values[2][kD], BlankValue);
  EXPECT_EQ(rec.Count("info:"), 1);
  EXPECT_EQ(rec.Count("tone:450,2"), 1);
  EXPECT_FALSE(stats::EnterValue(values, origins, 3, kT, 1, {}, rec).accepted);  // no such row
  EXPECT_FALSE(stats::EnterValue(values, origins, 1, 9, 1, {}, rec).accepted);   // no such column
}

// A plain file enters its cells as typed, left to right: "N,t" is N typed and then t.
TEST(CsvImport, PlainFilesAreTyped) {
  spreadma::TableData data;
  const auto r = Import("study,N,t\nA,22,2\nB,,-2.5\n", data);
  EXPECT_FALSE(r.is_export);
  EXPECT_EQ(r.studies, 2);
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(data.MaxRows(), 100);
  const auto& a = data.values[1];
  EXPECT_NEAR(a[kR], 2 / std::sqrt(24.0), 1e-6);
  EXPECT_NEAR(a[kD], .894427, 1e-6);
  EXPECT_EQ(a[kF], 4);
  EXPECT_EQ(a[kT], 2);
  EXPECT_EQ(a[kN], 22);
  EXPECT_EQ(data.origins[1][kT], spreadma::kTyped);
  EXPECT_EQ(data.origins[1][kN], spreadma::kTyped);
  EXPECT_EQ(data.origins[1][kR], 0);
  // N unknown: t stays, F = -6.25, the rest blank.
  const auto& b = data.values[2];
  EXPECT_EQ(b[kT], -2.5f);
  EXPECT_EQ(b[kF], -6.25f);
  for (int c : {kP, kD, kR, kX2, kZ, kN}) EXPECT_EQ(b[c], BlankValue) << c;
  EXPECT_EQ(data.texts.size(), 101u);
  EXPECT_EQ(data.LabelOf(1), "A");
  EXPECT_EQ(data.LabelOf(2), "B");
  for (const auto& row : data.results) {
    for (int c = kP; c <= kN; ++c) EXPECT_EQ(row[c], BlankValue);
  }
}

// The same cells in another order are what typing them in that order gives: the statistic
// typed last converts the row, and the one typed before keeps only its flag.
TEST(CsvImport, ColumnOrderIsTypingOrder) {
  spreadma::TableData t_last, r_last;
  Import("N,r,t\n22,.5,2\n", t_last);
  Import("N,t,r\n22,2,.5\n", r_last);
  spreadma::ValueTable values(2, spreadma::BlankRow());
  spreadma::OriginTable origins(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  for (const auto& [column, value] : {std::pair{kN, 22.0f}, {kR, .5f}, {kT, 2.0f}}) {
    stats::EnterValue(values, origins, 1, column, value, {}, quiet);
  }
  EXPECT_EQ(t_last.values[1], values[1]);
  EXPECT_EQ(t_last.origins[1], origins[1]);
  EXPECT_EQ(t_last.values[1][kT], 2);
  EXPECT_NEAR(t_last.values[1][kR], 2 / std::sqrt(24.0), 1e-6);  // from t
  EXPECT_EQ(r_last.values[1][kR], .5f);
  EXPECT_NEAR(r_last.values[1][kT], .5 / std::sqrt(.75) * std::sqrt(20.0), 1e-5);  // from r
  EXPECT_EQ(r_last.origins[1][kT], spreadma::kTyped);
}

TEST(CsvImport, RefusedEntriesAreListedWithTheProgramsMessages) {
  spreadma::TableData data;
  const auto r = Import(
      "p,r,N,t\n"
      "1.2,,,\n"
      ",-1.0001,2.9,2\n"
      ".7,,30,\n"
      "0,,30,\n"
      "1e999,inf,-0,1,5\n",
      data);
  EXPECT_EQ(NoteTexts(r),
            (std::vector<std::string>{
                "2: p: Number must be between -1 and +1 (refused)",
                "3: r: Number must be between -1 and +1 (refused)",
                "3: N: N must be over 2 (refused)",
                "4: p: The p is outside of usual ± .5 range. Replacing p with 1 - p.  "
                "Meta-analysis result is same for either p or 1 - p.",
                // Typing N after p converts the row from p again, with the same box.
                "4: N: The p is outside of usual ± .5 range. Replacing p with 1 - p.  "
                "Meta-analysis result is same for either p or 1 - p.",
                "5: p: p cannot be equal to zero",
                "5: N: p cannot be equal to zero",
                "6: p: too large for a cell of the table (at most 3.402823E+38) (refused)",
                "6: r: infinity and NaN are not numbers the table can hold (refused)",
                "6: N: -0 is not a number the table can hold (write 0) (refused)",
                "6: : more fields than the header names: the fields after the 4th are "
                "ignored (refused)",
            }));
  EXPECT_EQ(r.refused, 7);
  // A refused number stays in its cell unconverted, as a typed one does (line 2 is row 1).
  EXPECT_EQ(data.values[1][kP], 1.2f);
  EXPECT_EQ(data.origins[1][kP], 0);
  EXPECT_EQ(data.values[1][kD], BlankValue);
  EXPECT_EQ(data.values[2][kN], 2.9f);
  EXPECT_EQ(data.origins[2][kN], 0);
  EXPECT_EQ(data.values[2][kT], 2);  // t converts the row with the N of 2.9 in its cell
  EXPECT_NE(data.values[2][kR], BlankValue);
  // N typed after p converted the row again from p, which stores 1 - p there.
  EXPECT_NEAR(data.values[3][kP], .3f, 1e-5);
  // Refused texts leave their cells as they were: empty.
  EXPECT_EQ(data.values[5][kP], BlankValue);
  EXPECT_EQ(data.values[5][kR], BlankValue);
  EXPECT_EQ(data.values[5][kN], BlankValue);
  EXPECT_EQ(data.values[5][kT], 1);
  for (int c = kP; c <= kN; ++c) EXPECT_TRUE(std::isfinite(data.values[5][c]));
}

TEST(CsvImport, UnusableFilesLeaveTheTableAlone) {
  spreadma::TableData data = spreadma::TableData::Fresh(20);
  data.values[3][kT] = 7;
  std::string rows = "t\n";
  for (int i = 0; i < 1000000; ++i) rows += "2\n";
  for (const std::string& bytes : {std::string(), std::string("a,b\n1,2\n"), rows}) {
    const auto r = stats::ImportStudiesCsv(bytes, data);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(data.MaxRows(), 20);
    EXPECT_EQ(data.values[3][kT], 7);
  }
  EXPECT_EQ(stats::ImportStudiesCsv(rows, data).message,
            "more than 32,767 studies: a table holds at most 32,767 rows");
  EXPECT_EQ(stats::ImportStudiesCsvFile("/no/such/file.csv", data).message, "Path not found");
  // Not a regular file: refused at once (a FIFO is never waited on), the table unchanged.
  test_common::TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.csv").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("pipe.csv"), dir.str(), std::string("/dev/zero")}) {
    const auto r = stats::ImportStudiesCsvFile(path, data);
    EXPECT_EQ(r.message, "Access denied") << path;
    EXPECT_EQ(data.values[3][kT], 7) << path;
  }
}

// ---------------------------------------------------------------------------------------------
// The round trip: export, import, and the same cells and flags come back.

// The table as a save and load keeps it: every value through its number text.
spreadma::TableData ThroughNumberText(spreadma::TableData data) {
  for (auto& row : data.values) {
    for (float& v : row) v = spreadma::ReadSingle(spreadma::NumberText(v));
  }
  return data;
}

// The tables the tests work with: rows typed and converted as the conversion tests do, rows
// with values of an insert dialog, flags on empty cells, extreme and random values.
std::vector<spreadma::TableData> TestTables() {
  std::vector<spreadma::TableData> tables;
  tables.push_back(spreadma::TableData::Fresh(100));
  spreadma::TableData typed = spreadma::TableData::Fresh(100);
  stats::NullReporter quiet;
  const struct {
    int row, column;
    float value;
  } entries[] = {
      {1, kN, 22},    {1, kT, 2},       {2, kN, 30},      {2, kD, .5f},   {3, kN, 22},
      {3, kF, -4},    {4, kT, -2.5f},   {5, kX2, 3.84f},  {6, kD, .6f},   {6, kP, .025f},
      {7, kT, 2.5f},  {7, kP, .025f},   {8, kP, .7f},     {8, kN, 40},    {9, kR, 1},
      {9, kN, 12},    {10, kP, 0},      {11, kZ, 10},     {11, kN, 1000}, {12, kR, -.999f},
      {13, kN, 2.9f}, {14, kP, 1e-30f}, {100, kN, 50000}, {100, kT, 300},
  };
  for (const auto& e : entries) {
    stats::EnterValue(typed.values, typed.origins, e.row, e.column, e.value, {}, quiet);
  }
  tables.push_back(typed);
  spreadma::TableData dialog = typed;
  dialog.values[20][kT] = 3.25f;  // an insert dialog's t, flagged 2, and its conversion
  stats::ConvertRow(dialog.values, 20, kT, 3.25f, dialog.origins, quiet);
  dialog.origins[20][kT] = spreadma::kDerived;
  dialog.origins[21][kP] = spreadma::kTyped;  // a flag on an empty cell
  dialog.origins[22][kZ] = -5;
  tables.push_back(dialog);
  spreadma::TableData odd = spreadma::TableData::Fresh(15);
  odd.values[15][kN] = 1.4e-45f;
  odd.values[15][kD] = std::bit_cast<float>(std::uint32_t{0xFF7FFFFAu});  // lowest storable
  odd.values[15][kR] = 3.4028234e38f;
  odd.values[1][kP] = 0;
  tables.push_back(odd);
  spreadma::TableData random = spreadma::TableData::Fresh(32767);
  std::mt19937 gen(42);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int r = 1; r <= 32767; r += 7) {
    for (int c = kP; c <= kN; ++c) {
      float v = std::bit_cast<float>(bits(gen));
      if (!std::isfinite(v) || v < -3.4e38f || v == 0) v = 1.5f;
      random.values[r][c] = v;
      random.origins[r][c] = static_cast<std::int16_t>(bits(gen) % 3);
    }
  }
  tables.push_back(random);
  return tables;
}

TEST(CsvImport, ExportsComeBackExactly) {
  for (const spreadma::TableData& table : TestTables()) {
    const std::string text = spreadma::StudiesCsvText(table);
    spreadma::TableData back;
    const auto r = Import(text, back);
    EXPECT_TRUE(r.is_export);
    EXPECT_EQ(r.notes_total, 0) << (r.notes.empty() ? "" : r.notes[0].message);
    int last = 0;  // the last row that holds a value or a flag
    for (int row = 1; row <= table.MaxRows(); ++row) {
      for (int c = kP; c <= kN; ++c) {
        if (table.values[row][c] != BlankValue || table.origins[row][c] != 0) last = row;
      }
    }
    ASSERT_EQ(back.MaxRows(), std::max(last, 100));
    const spreadma::TableData expected = ThroughNumberText(table);
    for (int row = 1; row <= last; ++row) {
      for (int c = kP; c <= kN; ++c) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back.values[row][c]),
                  std::bit_cast<std::uint32_t>(expected.values[row][c]))
            << "row " << row << " column " << c;
        ASSERT_EQ(back.origins[row][c], table.origins[row][c]) << "row " << row << " col " << c;
      }
    }
    // A second round gives the same text byte for byte.
    EXPECT_EQ(spreadma::StudiesCsvText(back), text);
  }
}

}  // namespace
