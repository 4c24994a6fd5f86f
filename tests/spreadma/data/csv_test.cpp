// CSV files of studies: reading fields, header names, records, damaged files; writing exports.
#include "spreadma/data/csv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "common/temp_dir.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/table_model.h"

namespace spreadma {
namespace {

// Keeps what a read passes on, as short texts: "note:LINE:COLUMN:MESSAGE[:refused]" and
// "study:LINE:ROW:LABEL:c=value ..." (refused cells as c=!reason).
class Recorder final : public CsvStudySink {
 public:
  void Header(bool is_export) override { is_export_ = is_export; }
  // The log keeps the count and the first three names, so a header with thousands of further
  // columns still gives one short line. Nothing is logged for an empty list, which is why a file
  // made up of table columns alone has an expected log that starts with its first study.
  void Columns(const std::vector<std::string>& names) override {
    if (names.empty()) return;
    std::string line = "columns:" + std::to_string(names.size());
    for (std::size_t i = 0; i < names.size() && i < 3; ++i) line += ":" + names[i];
    log.push_back(line);
  }
  void Note(const CsvNote& n) override {
    log.push_back("note:" + std::to_string(n.line) + ":" + n.column + ":" + n.message +
                  (n.refused ? ":refused" : ""));
  }
  // The count grows before the keep check, so a test on a very long file can switch keep off and
  // still count the studies without building a text for each.
  void Study(const CsvStudy& s) override {
    ++count;
    if (!keep) return;
    std::string line =
        "study:" + std::to_string(s.line) + ":" + std::to_string(s.row) + ":" + s.label + ":";
    for (const auto& e : s.entries) {
      line += " " + std::string(CsvColumnName(e.column)) + "=";
      if (e.cell.kind == CsvCellKind::kNumber) {
        const std::string text = NumberText(e.cell.value);
        // NumberText puts a blank where a minus sign would stand, so " 2.5" is logged as "2.5"
        // while "-1.43" stays as it is.
        line += text[0] == ' ' ? text.substr(1) : text;
      } else {
        line += "!" + std::string(e.cell.refusal);
      }
    }
    // Origins are read from the study's array rather than from its entries, so a flag on an empty
    // cell shows too. Origin 0 leaves no mark, and "t#1" means that t carries flag 1.
    for (int c = kP; c <= kN; ++c) {
      if (s.origins[c] != 0)
        line += " " + std::string(CsvColumnName(c)) + "#" + std::to_string(s.origins[c]);
    }
    for (const auto& e : s.extras) line += " [" + std::to_string(e.column) + "]=" + e.text;
    log.push_back(line);
    // A study's own notes go through the same Note as those the reader sends directly, and they
    // follow the study's line in the log. Expected logs depend on this order.
    for (const CsvNote& n : s.notes) Note(n);
  }
  std::vector<std::string> log;
  int count = 0;
  bool keep = true;
  bool is_export_ = false;
};

TEST(CsvCell, Numbers) {
  const struct {
    const char* field;
    float value;
  } cases[] = {
      {"2.5", 2.5f},
      {" -1.43 ", -1.43f},
      {"+98", 98.0f},
      {".00083", .00083f},
      {"1.243e-7", 1.243e-7f},
      {"-5.275999E11", -5.275999e11f},
      {"1D3", 1000.0f},
      {"2d-1", .2f},
      {"\t17\t", 17.0f},
      {"0", 0.0f},
      {"1.", 1.0f},
      {"0.123456789", 0.123456789f},
      {"3.4028234E38", 3.4028234e38f},
      {"1e-40", 1e-40f},
  };
  for (const auto& c : cases) {
    const CsvCell cell = ReadCsvCell(c.field);
    EXPECT_EQ(cell.kind, CsvCellKind::kNumber) << c.field << ": " << cell.refusal;
    // The bits are compared because == would take -0 for 0. This also demands the exact nearest
    // single, for instance for 0.123456789, which has more digits than a single can keep.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cell.value), std::bit_cast<std::uint32_t>(c.value))
        << c.field;
  }
}

TEST(CsvCell, EmptyFields) {
  // The last text is the number that marks an empty cell in a table, so it reads as empty and not
  // as a huge value. The slightly larger -3.4028235E38 is no such mark and is refused as too large
  // in the next test.
  for (const char* field : {"", "   ", "NA", "na", " NA ", ".", "-3.402823E+38"}) {
    EXPECT_EQ(ReadCsvCell(field).kind, CsvCellKind::kEmpty) << '"' << field << '"';
  }
}

TEST(CsvCell, RefusedWithTheirReason) {
  const struct {
    // A std::string can hold the case with a zero byte inside, given with its length of 3. That
    // literal is written in two pieces because "\02" in one piece would be read as a single octal
    // escape.
    std::string field;
    const char* reason;
  } cases[] = {
      {"1,5", "not a number (the decimal point is written \".\")"},
      {"1e999", "too large for a cell of the table (at most 3.402823E+38)"},
      {"-1e39", "too large for a cell of the table (at most 3.402823E+38)"},
      {"-3.4028235E38", "too large for a cell of the table (at most 3.402823E+38)"},
      {"1e-50", "too close to 0 for a cell of the table (at least 1.4E-45)"},
      {"-0", "-0 is not a number the table can hold (write 0)"},
      {"-0.000e4", "-0 is not a number the table can hold (write 0)"},
      {"inf", "infinity and NaN are not numbers the table can hold"},
      {"-Infinity", "infinity and NaN are not numbers the table can hold"},
      {"nan", "infinity and NaN are not numbers the table can hold"},
      {"NaN", "infinity and NaN are not numbers the table can hold"},
      {"1.5e", "not a number"},
      {"2.5x", "not a number"},
      {"abc", "not a number"},
      {"1 000", "not a number"},
      {"-", "not a number"},
      {"0x10", "not a number"},
      {std::string("1\0"
                   "2",
                   3),
       "not a number"},
      {"\xff\xfe", "not a number"},
  };
  for (const auto& c : cases) {
    const CsvCell cell = ReadCsvCell(c.field);
    EXPECT_EQ(cell.kind, CsvCellKind::kRefused) << c.field;
    EXPECT_STREQ(cell.refusal, c.reason) << c.field;
  }
}

TEST(CsvCell, Origins) {
  const struct {
    const char* field;
    bool ok;
    std::int16_t flag;
  } cases[] = {
      {"", true, 0},     {"computed", true, 0}, {"Typed", true, 1},     {" dialog ", true, 2},
      {"1", true, 1},    {"-7", true, -7},      {"32767", true, 32767}, {"32768", false, 0},
      {"1.5", false, 0}, {"yes", false, 0},
  };
  for (const auto& c : cases) {
    // The start value 99 is none of the expected flags, so a read that reports success without
    // setting the flag is noticed. After a refusal the flag is not looked at.
    std::int16_t flag = 99;
    EXPECT_EQ(ReadCsvOrigin(c.field, flag), c.ok) << c.field;
    if (c.ok) {
      EXPECT_EQ(flag, c.flag) << c.field;
    }
  }
}

// Expects that the file is read without a stopping error and returns what reached the sink;
// refused cells and ignored lines still count as a good read. The check is an EXPECT because the
// fatal ASSERT macros cannot be used in a function that returns a value.
std::vector<std::string> Read(const std::string& bytes, CsvReadResult* result = nullptr) {
  Recorder rec;
  const CsvReadResult r = ReadStudiesCsv(bytes, rec);
  if (result != nullptr) *result = r;
  EXPECT_TRUE(r.ok()) << r.message;
  return rec.log;
}

// Every way of naming each column, in either separator, with a byte-order mark or not.
TEST(CsvRead, HeaderNames) {
  const struct {
    const char* name;
    const char* column;
  } cases[] = {
      {"p", "p"},   {"P", "p"},   {"d", "d"},     {"D", "d"},     {"t", "t"},   {"T", "t"},
      {"r", "r"},   {"R", "r"},   {"F", "F"},     {"f", "F"},     {"X2", "X2"}, {"x2", "X2"},
      {"X²", "X2"}, {"x²", "X2"}, {"chi2", "X2"}, {"CHI2", "X2"}, {"z", "z"},   {"Z", "z"},
      {"N", "N"},   {"n", "N"},   {" N ", "N"},   {"\"t\"", "t"},
  };
  // Each name is tried in four files: two separators, with and without the mark. The log must be
  // exactly one study line, so the mark must not stick to "study" and the name must not land among
  // the further columns, which would add a "columns:" line.
  for (const auto& c : cases) {
    for (const char* start : {"", "\xEF\xBB\xBF"}) {
      for (const char* sep : {",", ";"}) {
        const std::string file =
            std::string(start) + "study" + sep + c.name + "\r\nA" + sep + "0.5\r\n";
        EXPECT_EQ(Read(file),
                  std::vector<std::string>{"study:2:1:A: " + std::string(c.column) + "=.5"})
            << c.name << " sep " << sep;
      }
    }
  }
}

TEST(CsvRead, CellsInFileOrderAndRowsInTurn) {
  const std::string file =
      "N,Year,t,study\n"
      "22,2001,2,Smith\n"
      "\n"
      ",,,\n"
      "NA,1999,.,Jones\n"
      "40,,-1.5\n";
  EXPECT_EQ(Read(file), (std::vector<std::string>{
                            "columns:1:Year",
                            "study:2:1:Smith: N=22 t=2 [0]=2001",
                            "study:5:2:Jones: [0]=1999",
                            "study:6:3:: N=40 t=-1.5",
                        }));
}

TEST(CsvRead, SemicolonsAndDecimalCommas) {
  // A semicolon file may write decimal commas: one comma and no point.
  EXPECT_EQ(Read("study;t;N;d\n\"Lee; K.\";1,5;20;1,000.5\n"),
            (std::vector<std::string>{"study:2:1:Lee; K.: t=1.5 N=20 d=!not a number (the "
                                      "decimal point is written \".\")"}));
  // A decimal comma needs no digit before it, so ",5" is .5. Quotes do not switch it off either:
  // "3,0" gives N = 3.
  EXPECT_EQ(Read("t;N\n-0,25;1e1\n,5;\"3,0\"\n"),
            (std::vector<std::string>{"study:2:1:: t=-.25 N=10", "study:3:2:: t=.5 N=3"}));
  // In a comma file a decimal comma stays refused (and "1,5" is two fields anyway).
  EXPECT_EQ(Read("t,N\n\"1,5\",20\n"),
            (std::vector<std::string>{
                "study:2:1:: t=!not a number (the decimal point is written \".\") N=20"}));
  // A comma in a study name does not make a semicolon file a comma file.
  EXPECT_EQ(Read("study;t;N\nLee, K.;1.5;20\n"),
            (std::vector<std::string>{"study:2:1:Lee, K.: t=1.5 N=20"}));
}

TEST(CsvRead, QuotedFields) {
  const std::string file =
      "study,t\n"
      "\"A \"\"quoted\"\" name\",1\n"
      "\"two\nlines\",2\n"
      " \"blank before\" ,3\n"
      "\"\",\"4\"\r\n"
      "x\"y,5\r";
  EXPECT_EQ(Read(file), (std::vector<std::string>{
                            "study:2:1:A \"quoted\" name: t=1",
                            "study:3:2:two lines: t=2",
                            "note:3:study:tabs and line ends are read as blanks",
                            "study:5:3:blank before: t=3",
                            "study:6:4:: t=4",
                            "study:7:5:x\"y: t=5",
                        }));
}

TEST(CsvRead, RaggedLines) {
  EXPECT_EQ(Read("t,N\n2\n1,30,,\n1,30,7,8\n"),
            (std::vector<std::string>{
                "study:2:1:: t=2",
                "study:3:2:: t=1 N=30",
                "study:4:3:: t=1 N=30",
                "note:4::more fields than the header names: the fields after the 2th are "
                "ignored:refused",
            }));
}

TEST(CsvRead, ExportsGiveRowsAndOrigins) {
  CsvReadResult result;
  const auto log = Read(
      "row,t,t_origin,N,N_origin,F_origin\n"
      "5,2.5,typed,,,computed\n"
      ",1,dialog,,1\n"
      "2,,,40,maybe\n"
      "5,1,typed\n"
      "0,1\n"
      "2.5,1\n",
      &result);
  EXPECT_TRUE(result.is_export);
  EXPECT_EQ(result.last_row, 6);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "note:1:F_origin:there is no F column: ignored",
                     "study:2:5:: t=2.5 t#1",
                     "study:3:6:: t=1 t#2 N#1",
                     "study:4:2:: N=40",
                     "note:4:N_origin:not an origin (typed, dialog, computed or a flag "
                     "number):refused",
                     "note:5:row:row 5 is given twice: the line is ignored:refused",
                     "note:6:row:not a row number from 1 to 32767: the line is ignored:refused",
                     "note:7:row:not a row number from 1 to 32767: the line is ignored:refused",
                 }));
}

TEST(CsvRead, UnusableFiles) {
  const struct {
    const char* what;
    std::string bytes;
    int line;
    const char* message;
  } cases[] = {
      {"empty", "", 0, "the file is empty"},
      {"only a mark and blank lines", "\xEF\xBB\xBF\r\n  \r\n", 0, "the file is empty"},
      {"no statistic", "study,year\nA,2001\n", 1,
       "the first line names no column of the table (p d t r F X2 z N)"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1,
       "the first line names no column of the table (p d t r F X2 z N)"},
      {"named twice", "t,N,T\n", 1, "column T is named twice (fields 1 and 3)"},
      {"X2 twice", "chi2,X²\n", 1, "column X² is named twice (fields 1 and 2)"},
      {"quote left open", "study,t\nA,1\n\"B,2\nC,3\n", 3,
       "the quote opened on this line is not closed"},
      {"row beyond the table", "row,t\n40000,1\n", 2,
       "row 40000: a table holds at most 32,767 rows"},
  };
  // A row number above the table's limit ends the whole read with an error, unlike the row 0 of
  // the export test, which costs a single line and leaves the read successful.
  for (const auto& c : cases) {
    Recorder rec;
    const CsvReadResult r = ReadStudiesCsv(c.bytes, rec);
    EXPECT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
  // A header alone is a file of no studies.
  CsvReadResult r;
  EXPECT_TRUE(Read("t,N\r\n", &r).empty());
  EXPECT_EQ(r.studies, 0);
}

TEST(CsvRead, MoreStudiesThanATableHolds) {
  std::string file = "t\n";
  for (int i = 0; i < 1000000; ++i) file += "1\n";
  Recorder rec;
  rec.keep = false;
  const CsvReadResult r = ReadStudiesCsv(file, rec);
  EXPECT_EQ(r.error, kCsvErrorTooManyRows);
  EXPECT_EQ(r.line, 32769);
  EXPECT_EQ(r.message, "more than 32,767 studies: a table holds at most 32,767 rows");
  EXPECT_EQ(rec.count, 32767);
}

// Further columns are kept up to a limit; very wide headers stay cheap.
TEST(CsvRead, ManyUnknownColumns) {
  // The limit of 4,096 columns counts t as well, which leaves room for 4,095 of the 5,000 further
  // columns, c0 to c4094. The note about the rest comes before the list of names.
  std::string header = "t";
  for (int i = 0; i < 5000; ++i) header += ",c" + std::to_string(i);
  const auto log = Read(header + "\n1\n");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "note:1::the columns after the 4096th are ignored");
  EXPECT_EQ(log[1], "columns:4095:c0:c1:c2");
  EXPECT_EQ(log.back(), "study:2:1:: t=1");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kHugeLine = std::size_t{16} << 20;  // the checked build is slower
#else
constexpr std::size_t kHugeLine = std::size_t{100} << 20;
#endif
// This is 6.25 MiB in the plain build, more than twice the 3 MiB allowed below, so a reader that
// held a whole line of this length would fail the test.
constexpr std::size_t kLongLine = kHugeLine / 16;

// Lines of 100 MB are read through the fixed buffer: the memory held beyond the file's bytes
// stays small whatever the line holds.
TEST(CsvRead, HugeLinesNeedLittleMemory) {
  const struct {
    const char* what;
    char fill;
    // The text that closes the long field. When it is not empty, a matching quote is also put
    // before the field.
    std::string after;
    std::size_t size;
  } cases[] = {
      {"one endless number", '7', "", kHugeLine},
      {"endless separators", ',', "", kLongLine},
      {"an endless quoted field", 'q', "\"", kLongLine},
  };
  for (const auto& c : cases) {
    std::string file = "study,t\nA,";
    if (!c.after.empty()) file += '"';
    file.append(c.size, c.fill);
    file += c.after + "\nB,2\n";
    Recorder rec;
    // The peak is reset after the file text is built, since growing that text moves it through
    // larger buffers. The text itself is part of the amount held before the read, so the
    // difference is what the read alone adds.
    allocation_probe::ResetPeak();
    const std::size_t before = allocation_probe::Held();
    const CsvReadResult r = ReadStudiesCsv(file, rec);
    const std::size_t used = allocation_probe::Peak() - before;
    EXPECT_TRUE(r.ok()) << c.what << ": " << r.message;
    // The study with the long field is still passed on, and B after it shows that the reader finds
    // the end of the long line and goes on from there.
    EXPECT_EQ(rec.count, 2) << c.what;
    EXPECT_LT(used, std::size_t{3} << 20) << c.what;
  }
}

TEST(CsvWrite, ExportText) {
  // Of the 20 rows the export writes those that hold a value or a flag: row 2 is left out, and row
  // 4 is written for its flag alone. Origin 0 becomes "computed" beside a value, as for F in row
  // 1, but stays empty beside an empty cell. A flag without a word, such as -3, is written as its
  // number.
  TableData data = TableData::Fresh(20);
  data.values[1][kT] = 2.5f;
  data.origins[1][kT] = kTyped;
  data.values[1][kF] = 6.25f;
  data.values[3][kN] = 0.123456789f;
  data.origins[3][kN] = kDerived;
  data.origins[4][kP] = kTyped;  // a flag on an empty cell
  data.values[5][kD] = -1.5e-9f;
  data.origins[5][kD] = -3;
  data.results[0][kT] = 9;  // results are not written
  EXPECT_EQ(StudiesCsvText(data),
            "row,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,r_origin,F_origin,X2_origin,"
            "z_origin,N_origin\r\n"
            "1,,,2.5,,6.25,,,,,,typed,,computed,,,\r\n"
            "3,,,,,,,,.1234568,,,,,,,,dialog\r\n"
            "4,,,,,,,,,typed,,,,,,,\r\n"
            "5,,-1.5E-09,,,,,,,,-3,,,,,,\r\n");
  // Once a study has a label, a field for it follows the row number, and row 2 is now written
  // although it holds nothing else. The comma forces quotes around the first name. In the second
  // the quotes are doubled and the blank at the end is gone.
  data.MutableText(2).SetLabel("Lee, K.");
  data.MutableText(3).SetLabel("\"B\" ");
  const std::string text = StudiesCsvText(data);
  EXPECT_NE(text.find("\r\n2,\"Lee, K.\",,,,,,,,,,,,,,,,\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n3,\"\"\"B\"\"\",,,,,,,,.1234568,"), std::string::npos) << text;
}

TEST(CsvWrite, SaveIsSafe) {
  const test_common::TempDir temp("csv");
  const std::string& dir = temp.str();
  TableData data = TableData::Fresh(15);
  data.values[1][kT] = 2;
  const std::string path = dir + "/out.csv";
  // The stream is a temporary that closes at the end of this statement, so the old contents are on
  // disk before the save has to replace them.
  std::ofstream(path) << "old";
  ASSERT_TRUE(SaveStudiesCsv(data, path).ok());
  std::ifstream in(path, std::ios::binary);
  const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(saved, StudiesCsvText(data));
  const FileResult missing = SaveStudiesCsv(data, dir + "/no/such/dir/out.csv");
  EXPECT_EQ(missing.error, kErrorPathNotFound);
  EXPECT_EQ(missing.message, "Path not found");
  EXPECT_EQ(SaveStudiesCsv(data, dir).error, kErrorAccessDenied);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(CsvWrite, FileNames) {
  EXPECT_TRUE(IsCsvFileName("a.csv"));
  EXPECT_TRUE(IsCsvFileName("dir/STUDIES.CSV"));
  EXPECT_TRUE(IsCsvFileName("x.Csv"));
  // The ending counts in any case of letters, but it must be the last one and have a name before
  // it.
  EXPECT_FALSE(IsCsvFileName(".csv"));
  EXPECT_FALSE(IsCsvFileName("a.csv.ol"));
  EXPECT_FALSE(IsCsvFileName("csv"));
}

}  // namespace
}  // namespace spreadma
