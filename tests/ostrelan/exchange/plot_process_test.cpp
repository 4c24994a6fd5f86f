// `ostrelan plot` as a process of the built program: the text plot on standard output, the
// figures written safely, and a clear message with report's exit statuses for bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/run_program.h"
#include "common/temp_dir.h"

namespace {

using test_common::Outcome;
using test_common::RunProgram;
using test_common::TempDir;

const std::string kProgram = std::string(OSTRELAN_BINARY_DIR) + "/ostrelan";
// One study a line with r and N; the sizes run from 12 to 300, so the weights in the plot differ
// clearly.
const std::string kSeven =
    "study,r,N\r\nSmith 2001,.31,40\r\nJones,.12,120\r\nLee,.45,25\r\nPark,-.05,60\r\n"
    "Molloy 2014,.22,300\r\nKim,.6,12\r\nBrown,.18,80\r\n";

TEST(PlotCommand, TextPlotFollowsColumnsAndTheCharacterSet) {
  TempDir dir("plot");
  dir.Write("seven.csv", kSeven);
  ::setenv("OSTRELAN_CHARSET", "ascii", 1);
  ::setenv("COLUMNS", "100", 1);
  // The child process inherits the character set and the width of 100 columns from the environment
  // set above.
  Outcome run = RunProgram(kProgram, dir.str(), {"plot", "seven.csv", "--forest"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::size_t molloy = run.out.find("Molloy 2014");
  ASSERT_NE(molloy, std::string::npos) << run.out;
  // The search starts at the study's name, so an earlier row cannot satisfy it. The limits follow
  // from Fisher's z: r .22 is z .224, the standard error is 1/√297 = .058, and .110 and .337
  // turned back into r are .11 and .33.
  EXPECT_NE(run.out.find("300   .22 [ .11,  .33]   31.4%", molloy), std::string::npos) << run.out;
  std::size_t widest = 0, start = 0;
  // Measures each line up to its newline, in bytes. That equals columns only because this plot is
  // plain ASCII. The widest line must fill the 100 columns exactly, neither more nor less.
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    widest = std::max(widest, end - start);
  }
  EXPECT_EQ(widest, 100u);
  // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7F.
  for (const char c : run.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
  ::setenv("OSTRELAN_CHARSET", "utf8", 1);
  ::unsetenv("COLUMNS");
  run = RunProgram(kProgram, dir.str(), {"plot", "seven.csv", "--funnel"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\xE2\x94\x82"), std::string::npos) << "UTF-8 lines";
  ::unsetenv("OSTRELAN_CHARSET");
}

TEST(PlotCommand, FiguresByTheirExtension) {
  TempDir dir("plot");
  dir.Write("seven.csv", kSeven);
  // The upper-case PDF shows that the extension's case does not matter.
  for (const std::string name : {"f.svg", "f.PDF", "f.png"}) {
    const Outcome run = RunProgram(kProgram, dir.str(),
                                   {"plot", "seven.csv", "--forest", "-o", name, "--dpi", "72"});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const std::string bytes = test_common::ReadFile(dir.File(name));
    // The format is recognised by the first bytes of the file, so a figure of the wrong kind under
    // the right name fails.
    EXPECT_TRUE(bytes.starts_with(name == "f.svg"   ? "<?xml"
                                  : name == "f.PDF" ? "%PDF"
                                                    : "\x89PNG"))
        << name;
  }
}

TEST(PlotCommand, BadInputGetsAMessageAndNothingHalfWritten) {
  TempDir dir("plot");
  dir.Write("seven.csv", kSeven);
  dir.Write("refused.csv", "study,r,N\r\nA,.3,40\r\nB,1.5,40\r\nC,.2,50\r\n");
  dir.Write("empty.csv", "");
  ASSERT_EQ(::mkdir(dir.File("adir").c_str(), 0755), 0);
  // Opening a FIFO for writing would wait for a reader, so it has to be refused by its file type.
  // Its name ends in .svg to get past the extension check.
  ASSERT_EQ(::mkfifo(dir.File("fifo.svg").c_str(), 0644), 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_part;
  };
  const Case cases[] = {
      {{"plot", "seven.csv", "--forest", "-o", "x.gif"}, 2, "must end in .svg, .pdf or .png"},
      {{"plot", "seven.csv"}, 2, "--forest or --funnel"},
      {{"plot", "seven.csv", "--forest", "--funnel"}, 2, "exclude each other"},
      {{"plot", "seven.csv", "--forest", "--dpi", "0", "-o", "x.png"}, 2, "positive number"},
      {{"plot", "missing.csv", "--forest"}, 2, "missing.csv"},
      {{"plot", "empty.csv", "--forest"}, 2, "empty.csv"},
      {{"plot", "seven.csv", "--forest", "-o", "adir"}, 2, "must end in"},
      {{"plot", "seven.csv", "--forest", "-o", "adir/../adir.svg/"}, 2, ""},
      {{"plot", "seven.csv", "--forest", "-o", "fifo.svg"}, 2, "not a regular file"},
      {{"plot", "seven.csv", "--forest", "-o", "nodir/x.svg"}, 2, "nodir/x.svg"},
      {{"plot", "refused.csv", "--forest"}, 1, "refused.csv:3"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram(kProgram, dir.str(), c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
  }
  // Looked at once, after all the cases have run in the same directory. A name that was not set up
  // above, such as x.png or a partly written temporary file, fails, except those beginning with
  // .std.
  const std::vector<std::string> left = dir.Names();
  for (const std::string& name : left) {
    EXPECT_TRUE(name == "seven.csv" || name == "refused.csv" || name == "empty.csv" ||
                name == "adir" || name == "fifo.svg" || name.starts_with(".std"))
        << "left behind: " << name;
  }
}

}  // namespace
