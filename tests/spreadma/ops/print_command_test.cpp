// Print Table as the shell sends it (command 8) through the editing loop: the printer check,
// the messages, the print-out on a memory printer and on the real printer destination (a file,
// a command), and a printer that stops part-way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "console/printer_destination.h"
#include "ops_fixture.h"
#include "printout_compare.h"
#include "sample_table.h"

namespace tableops_test {
namespace {

using namespace spreadma;

const std::string kTestLine = std::string(13, ' ') + "\r";

// True when some screen row shows the text.
bool Shows(console::Console& con, const std::string& text) {
  for (int r = 1; r <= console::kRows; ++r) {
    if (console::Utf8FromCp437(con.screen().RowText(r)).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class PrintCommand : public OpsTest {
 public:
  // Command 8 runs the editor twice (it prints in the first run): two Escapes leave it.
  bool Print() {
    be.Key("\x1b").Key("\x1b");
    return Run(command::kPrintTable);
  }
};

TEST_F(PrintCommand, PrintsTheTableAfterTheCheck) {
  Put(SampleData());
  shared.DataFileName = kSampleFileName;
  ASSERT_TRUE(Print());
  const std::string& out = printer.Output();
  ASSERT_EQ(out.substr(0, kTestLine.size()), kTestLine);
  ExpectPrintLines(PrintLines(out.substr(kTestLine.size())), "print_studies.txt", true);
  EXPECT_EQ(Status(), "Printing Done");
  EXPECT_EQ(shared.DataSaved, 1);
  EXPECT_EQ(be.Bells(), 0);
}

TEST_F(PrintCommand, APrinterThatDoesNotAnswerPrintsNothing) {
  Put(SampleData());
  printer.FailAfter(0);
  be.Key("\r");  // closes the box
  ASSERT_TRUE(Print());
  EXPECT_EQ(printer.Output(), "");
  EXPECT_EQ(be.Bells(), 1);
  EXPECT_NE(Status(), "Printing Done");
  EXPECT_NE(Status(), "Printing  . . .");
}

TEST_F(PrintCommand, APrinterThatStopsPartWayIsReported) {
  Put(SampleData());
  printer.FailAfter(500);
  be.Key("\r");
  EXPECT_FALSE(Run(command::kPrintTable));  // the box waits to be closed
  EXPECT_TRUE(Shows(con, "Printer Not Responding"));
  EXPECT_EQ(be.Bells(), 1);
  be.Key("\r").Key("\x1b").Key("\x1b");
  ASSERT_TRUE(Run(command::kPrintTable));
  EXPECT_EQ(Status(), "Printer Not Responding");
}

// A directory of its own for print files.
using test_common::TempDir;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The table on a console whose printer is the program's printer destination.
struct DestinationTable {
  explicit DestinationTable(const std::string& destination) : printer(destination) {
    con.MouseInit();
    con.scheme() = console::ColorScheme::ForDisplayKind(7);
    table.Model().Replace(SampleData());
    shared.MaxRows = static_cast<std::int16_t>(table.Model().MaxRows());
    shared.DataFileName = kSampleFileName;
  }
  void Print() {
    shared.TableState = 1;
    shared.TableCommand = command::kPrintTable;
    table.TableEntry(shared);
  }
  std::string Status() { return console::Utf8FromCp437(con.screen().Text(25, 1, 80)); }

  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::PrinterDestination printer;
  console::Console con{be, clock, printer};
  DataTable table{con};
  SharedVariables shared;
};

TEST(PrintDestination, AFileGetsThePrintOut) {
  TempDir dir;
  const std::string file = dir.File("Ostrelan.PRN");
  DestinationTable t(file);
  t.be.Key("\x1b").Key("\x1b");
  t.Print();
  EXPECT_NE(t.Status().find("Printing Done"), std::string::npos);
  const std::string out = ReadAll(file);
  ASSERT_EQ(out.substr(0, kTestLine.size()), kTestLine);
  ExpectPrintLines(PrintLines(out.substr(kTestLine.size())), "print_studies.txt", true);
}

TEST(PrintDestination, ACommandThatFailsIsReported) {
  TempDir dir;
  DestinationTable t("|cat > " + dir.File("got") + "; exit 2");
  t.be.Key("\r").Key("\x1b").Key("\x1b");
  t.Print();
  EXPECT_NE(t.Status().find("Printer Not Responding"), std::string::npos);
  EXPECT_EQ(t.be.Bells(), 1);
}

}  // namespace
}  // namespace tableops_test
