// `ostrelan report` and `ostrelan convert` run as processes of the built program, without a
// terminal, on files the tests write: standard output, standard error and the exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_program.h"
#include "common/temp_dir.h"
#include "spreadma/data/table_file.h"

namespace {

namespace fs = std::filesystem;

// Each test makes its own Dir, writes its inputs there, passes relative names to RunProgram and
// compares the returned Outcome: status, out and err. Because the program's working directory is
// that Dir, its messages repeat the bare names and can be compared as whole strings. Status 0 goes
// with input that was read in full, 1 with a report printed although entries were refused or
// altered, and 2 with a run that could not be done. kStudies is the common good input, and the
// expected numbers of the report tests are derived from its three studies.
const std::string kProgram = std::string(OSTRELAN_BINARY_DIR) + "/ostrelan";

// A temporary directory whose Write gives the path of the file written.
class Dir : public test_common::TempDir {
 public:
  Dir() : TempDir("exchange") {}
  std::string Write(const std::string& name, const std::string& bytes) const {
    // The qualified call is needed: this Write hides the inherited one, so a bare Write(name,
    // bytes) would call itself without end.
    TempDir::Write(name, bytes);
    return File(name);
  }
  const std::string& path() const { return str(); }
};

std::string ReadFile(const std::string& path) {
  // Binary mode leaves the bytes untranslated for the comparisons below. A file that cannot be
  // opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using test_common::Outcome;

// Runs the program with args in dir, standard input from /dev/null, no terminal.
Outcome RunProgram(const Dir& dir, const std::vector<std::string>& args) {
  return test_common::RunProgram(kProgram, dir.path(), args);
}

// The quoted label holds a comma, so it tests that the field is not split there; the negative t
// tests that the sign carries over to p, d, r, F, X² and z.
const std::string kStudies =
    "study,N,t\r\n"
    "Smith 2001,22,2\r\n"
    "Jones,42,1.5\r\n"
    "\"Lee, K.\",30,-0.5\r\n";

TEST(ReportCommand, TextReport) {
  Dir dir;
  dir.Write("studies.csv", kStudies);
  const Outcome run = RunProgram(dir, {"report", "studies.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // A star marks a typed value; the others are computed from t and N. For row 1, df = 22 - 2 = 20,
  // so r = 2/sqrt(4 + 20) = .4082, d = 2*2/sqrt(20) = .8944 and F = 2*2 = 4.
  const std::string expected_start =
      "Ostrelan report of studies.csv\n"
      "\n"
      " Row          p          d          t          r          F         X²          z         "
      "N   study\n"
      "   1  2.963E-02      .8944          2*     .4082          4      3.566      1.888        "
      "22*  Smith 2001\n"
      "   2  7.073E-02      .4743        1.5*     .2308       2.25      2.165      1.472        "
      "42*  Jones\n"
      "   3   -.310491      -.189        -.5*    -.0941       -.25      -.245      -.495        "
      "30*  Lee, K.\n"
      "\n";
  EXPECT_EQ(run.out.substr(0, expected_start.size()), expected_start) << run.out;
  // Weights of N - 3 are 19, 39 and 27. The weighted mean of the Fisher z values .4335, .2350 and
  // -.0944 is about .1748, which turns back into r = .173. The weighted squared distances from
  // that mean add up to Q = 3.369, with df = 3 - 1.
  for (const char* line :
       {"\n Wtd ", "\nUWtd ", "\n   N          3          3          3 ",
        "\n3 studies in a table of 100 rows\n", "\nStudies (r, N > 3) 3\n",
        "\nFixed-effect r     .173  95% CI", "\nCochran's Q        3.369  df 2  p ",
        "\nFail-safe N        1  (Rosenthal"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

TEST(ReportCommand, RefusedEntriesGoToStandardErrorWithFileAndLine) {
  Dir dir;
  // Semicolons separate the fields here, so the comma in "1,5" is a decimal comma and that t is
  // accepted. The nan line stops before Year, which draws no message of its own. The escape
  // sequence in the last line is refused without being echoed.
  dir.Write("bad.csv",
            "t;N;Year\n"
            "2;22;2001\n"
            "1,5;2.9;2002\n"
            "nan;30\n"
            "\x1b[2J;1e999\n");
  const Outcome run = RunProgram(dir, {"report", "bad.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "bad.csv:3: column N: N must be over 2\n"
            "bad.csv:4: column t: infinity and NaN are not numbers the table can hold\n"
            "bad.csv:5: column t: not a number\n"
            "bad.csv:5: column N: too large for a cell of the table (at most 3.402823E+38)\n");
  EXPECT_NE(run.out.find("\n   1 "), std::string::npos);  // the report is still printed
  EXPECT_NE(run.out.find("\n   3 "), std::string::npos);
}

TEST(ReportCommand, CsvReport) {
  Dir dir;
  dir.Write("studies.csv", kStudies);
  Outcome run = RunProgram(dir, {"report", "--csv", "studies.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Cells have 7 digits, while yi and vi have the digits of a double. For row 1, yi =
  // atanh(.4082483) = .4335 and vi = 1/(22 - 3) = .0526.
  const std::string start =
      "row,study,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,r_origin,F_origin,X2_origin,"
      "z_origin,N_origin,yi,vi\r\n"
      "1,Smith 2001,2.963277E-02,.8944272,2,.4082483,4,3.565948,1.888372,22,computed,computed,"
      "typed,computed,computed,computed,computed,typed,0.4335073810735347,0.05263157894736842\r\n";
  EXPECT_EQ(run.out.substr(0, start.size()), start);
  EXPECT_EQ(run.out.find("\r\n\r\n"), std::string::npos) << "one table";
  run = RunProgram(dir, {"report", "studies.csv", "--results"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* part :
       {"statistic,value,lower,upper,df,p,k,note\r\nWtd p,", "\r\nN N,", "\r\nfail_safe_N,"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
  // The file and --results were accepted just above, so status 2 can only come from adding --json.
  run = RunProgram(dir, {"report", "studies.csv", "--results", "--json"});
  EXPECT_EQ(run.status, 2);
}

// A CSV becomes a data file and back: the cells, flags and labels come back, byte for byte.
TEST(ReportCommand, ConvertBothWays) {
  Dir dir;
  dir.Write("in.csv", kStudies);
  Outcome run = RunProgram(dir, {"convert", "in.csv", "table.ol"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  spreadma::TableData data;
  // An assertion, since the checks that follow read data. It also proves that table.ol exists, so
  // the byte comparison further down cannot pass on two empty strings.
  ASSERT_TRUE(spreadma::LoadTableFile(dir.File("table.ol"), data).ok());
  EXPECT_EQ(data.MaxRows(), 100);
  // Rows count from 1: index 1 is the first study, with t = 2.
  EXPECT_EQ(data.values[1][spreadma::kT], 2);
  EXPECT_EQ(data.origins[1][spreadma::kN], spreadma::kTyped);
  // The upper-case extension must select CSV output just as ".csv" does.
  run = RunProgram(dir, {"convert", "table.ol", "OUT.CSV"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string exported = ReadFile(dir.File("OUT.CSV"));
  EXPECT_EQ(exported.substr(0, 4), "row,");
  run = RunProgram(dir, {"convert", "OUT.CSV", "again.ol"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The data file holds origins as well as numbers, so a computed cell that came back as typed
  // would show up here.
  EXPECT_EQ(ReadFile(dir.File("again.ol")), ReadFile(dir.File("table.ol")));
  // The report of the data file shows the same studies as that of the CSV file.
  const Outcome of_csv = RunProgram(dir, {"report", "OUT.CSV"});
  const Outcome of_table = RunProgram(dir, {"report", "table.ol"});
  // The first line names the input file and so differs; the comparison starts at the first line
  // break. Without one, substr would throw and the test would fail.
  EXPECT_EQ(of_csv.out.substr(of_csv.out.find('\n')), of_table.out.substr(of_table.out.find('\n')));
}

TEST(ReportCommand, UnusableInput) {
  Dir dir;
  std::string many = "t\n";
  for (int i = 0; i < 1000000; ++i) many += "1\n";
  dir.Write("many.csv", many);
  dir.Write("empty.csv", "");
  dir.Write("open.csv", "study,t\n\"A,1\n");
  dir.Write("broken.ol", " 100 \r\n 8 \r\n");
  // Each err is the whole of standard error. The order of the checks shows in it: a.csv is never
  // written, yet the option or the missing OUT is what gets reported, and an empty input is
  // reported before the output directory that does not exist.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"report", "many.csv"},
       "many.csv:32769: more than 32,767 studies: a table holds at most 32,767 rows\n"},
      {{"report", "empty.csv"}, "empty.csv: the file is empty\n"},
      {{"report", "open.csv"}, "open.csv:2: the quote opened on this line is not closed\n"},
      {{"report", "missing.csv"}, "missing.csv: File not found\n"},
      {{"report", "broken.ol"}, "broken.ol: Input past end\n"},
      {{"convert", "many.csv", "out.ol"},
       "many.csv:32769: more than 32,767 studies: a table holds at most 32,767 rows\n"},
      {{"convert", "empty.csv", "no/such/dir/out.ol"}, "empty.csv: the file is empty\n"},
      {{"report"}, "ostrelan report: no FILE given\nTry 'ostrelan --help' for more.\n"},
      {{"report", "--pdf", "a.csv"},
       "ostrelan report: unknown option '--pdf'\nTry 'ostrelan --help' for more.\n"},
      {{"convert", "a.csv"},
       "ostrelan convert: give IN and OUT\nTry 'ostrelan --help' for more.\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = RunProgram(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.args[1];
    EXPECT_EQ(run.out, "") << c.args[1];
    EXPECT_EQ(run.err, c.err) << c.args[1];
  }
  EXPECT_FALSE(fs::exists(dir.File("out.ol")));  // nothing half-written
}

TEST(ReportCommand, OutputThatCannotBeWritten) {
  Dir dir;
  dir.Write("in.csv", kStudies);
  // The input is good here, so the message must name the output path.
  const Outcome run = RunProgram(dir, {"convert", "in.csv", "no/such/dir/out.ol"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "no/such/dir/out.ol: Path not found\n");
}

TEST(ReportCommand, HelpAndControlCharacters) {
  Dir dir;
  Outcome run = RunProgram(dir, {"report", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, 29), "Usage:\n  ostrelan report FILE");
  // Names and labels from files reach the terminal without their control characters.
  dir.Write("x\x1b]0;t\x07.csv", "study,t\n\x1b[31mred\x9b,1\n");
  // The name holds a terminal title sequence and the label a colour sequence plus a lone byte
  // 0x9b, which is not valid UTF-8. Each such byte becomes one ?, so the label reads "?[31mred?".
  // Altering a label counts like a refused entry: status 1, with the report still printed.
  run = RunProgram(dir, {"report", "x\x1b]0;t\x07.csv"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "x?]0;t?.csv:2: column study: control characters or bytes that are not UTF-8: they "
            "are read as ?\n");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find('\x07'), std::string::npos);
  EXPECT_NE(run.out.find("Ostrelan report of x?]0;t?.csv\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  ?[31mred?\n"), std::string::npos) << run.out;
}

}  // namespace
