/*
 * Checks where print-outs go and whether they arrive, for files, devices and commands introduced
 * by "|". The first Write of a job opens the destination, later ones add to it, and EndJob or
 * FinishJob closes it, after which another Write starts a new job. Failures show in the result of
 * Write, or only at FinishJob when a command fails after taking the bytes. The last test covers
 * how the destination is chosen from arguments and environment.
 */
#include "console/printer_destination.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "common/temp_dir.h"

namespace {

using console::ChoosePrinterDestination;
using console::PrinterDestination;
using test_common::ReadFile;
using TempDir = test_common::TempCwd;

TEST(PrinterDestination, FileGetsEachPrintOutAppended) {
  TempDir dir;
  test_common::WriteFile("out.prn", "earlier\n");
  PrinterDestination printer("out.prn");
  EXPECT_TRUE(printer.Write("one "));
  EXPECT_TRUE(printer.Write("job\r\n"));
  printer.EndJob();
  EXPECT_TRUE(printer.Write("two\f"));
  printer.EndJob();
  EXPECT_EQ(ReadFile("out.prn"), "earlier\none job\r\ntwo\f");
}

TEST(PrinterDestination, NothingHappensBeforeTheFirstWrite) {
  TempDir dir;
  {
    PrinterDestination printer("out.prn");
    printer.EndJob();
  }
  EXPECT_FALSE(std::filesystem::exists("out.prn"));
}

TEST(PrinterDestination, DestinationsThatDoNotRespond) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  mkfifo("fifo", 0644);  // no reader: opening must not hang
  // /dev/full can be opened but refuses every write for lack of space, so this failure has to be
  // noticed at the write itself.
  for (const char* destination : {"", "sub", "nodir/out.prn", "fifo", "/dev/full"}) {
    PrinterDestination printer(destination);
    EXPECT_FALSE(printer.Write("text\r\n")) << destination;
    EXPECT_FALSE(printer.Write("more")) << destination;  // the rest of the job is dropped
    printer.EndJob();
  }
}

TEST(PrinterDestination, CommandReadsThePrintOutAndIsAwaited) {
  TempDir dir;
  // The command finishes well after its input ends: EndJob must wait for it.
  PrinterDestination printer("|cat > part; sleep 0.2; mv part done; exit 3");
  EXPECT_TRUE(printer.Write("line 1\r\n"));
  EXPECT_TRUE(printer.Write("line 2\r\n"));
  printer.EndJob();
  // The name "done" appears only with the mv after the sleep, so finding it here shows that EndJob
  // waited.
  EXPECT_EQ(ReadFile("done"), "line 1\r\nline 2\r\n");
  EXPECT_EQ(printer.LastCommandStatus(), 3);
  EXPECT_TRUE(printer.Write("again"));  // a new job runs the command again
  printer.EndJob();
  EXPECT_EQ(ReadFile("done"), "again");
}

// FinishJob tells a print-out that reached its destination from one that did not, also when
// the command took every byte and failed afterwards.
TEST(PrinterDestination, FinishJobReportsWhetherThePrintOutArrived) {
  TempDir dir;
  const struct {
    const char* destination;
    bool arrived;
  } cases[] = {
      {"out.prn", true},
      {"/dev/full", false},
      {"|cat > got", true},
      {"|cat > got; exit 1", false},
  };
  for (const auto& k : cases) {
    PrinterDestination printer(k.destination);
    // With no job open there is nothing that could have failed, so the answer is true. The same
    // call after the job shows that a failure is reported once and not carried over.
    EXPECT_TRUE(printer.FinishJob()) << k.destination;  // no print-out open
    printer.Write("text\r\n");
    EXPECT_EQ(printer.FinishJob(), k.arrived) << k.destination;
    EXPECT_TRUE(printer.FinishJob()) << k.destination;
  }
}

TEST(PrinterDestination, CommandThatStopsReadingDoesNotKillTheProgram) {
  TempDir dir;
  // By default SIGPIPE ends the process, so with this action in place a write to the finished
  // command would kill the test run unless Write guards against it.
  struct sigaction previous;
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &defaultAction, &previous);  // as a program that never ignored it
  PrinterDestination printer("|exit 0");
  std::string page(4096, 'x');
  bool ok = true;
  // 64 pages of 4,096 bytes are 262,144 bytes. A smaller amount could fit into the pipe's buffer
  // and seem to succeed although nobody reads it.
  for (int i = 0; i < 64 && ok; ++i) ok = printer.Write(page);  // more than a pipe holds
  printer.EndJob();
  EXPECT_FALSE(ok);
  sigset_t pending;
  sigpending(&pending);
  // A SIGPIPE that was merely blocked would still be waiting here, and would strike once
  // unblocked.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(ChoosePrinterDestination, OptionThenEnvironmentThenDefault) {
  // The last --printer= wins, an empty value falls through to the environment, and an empty
  // environment value to the default. The form without "=" is not an option, and the first
  // argument is skipped as the program's name.
  const struct {
    std::vector<const char*> args;
    const char* environment;
    const char* chosen;
  } cases[] = {
      {{"ostrelan"}, nullptr, "Ostrelan.PRN"},
      {{"ostrelan"}, "", "Ostrelan.PRN"},
      {{"ostrelan"}, "|lp", "|lp"},
      {{"ostrelan", "--printer=out.txt"}, "|lp", "out.txt"},
      {{"ostrelan", "--printer=a", "/B", "--printer=|lpr -P x"}, nullptr, "|lpr -P x"},
      {{"ostrelan", "--printer="}, "env.prn", "env.prn"},
      {{"ostrelan", "--printer", "x"}, nullptr, "Ostrelan.PRN"},
      {{"--printer=argv0"}, nullptr, "Ostrelan.PRN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        ChoosePrinterDestination(static_cast<int>(c.args.size()), c.args.data(), c.environment),
        c.chosen);
  }
}

}  // namespace
