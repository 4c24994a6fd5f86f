// The command line: options, the DOS-style switches passed through, and the answers to --help,
// --version and mistakes.
#include "ostrelan/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ostrelan/report_command.h"

namespace {

using Action = ostrelan::CommandLine::Action;

// Turns a list of arguments into a CommandLine the way main would, putting the program's name in
// front as argv[0]. The tests then follow a command line through its two stages: ParseCommandLine
// only sorts the arguments into an action, a printer, switches, operands or an error, and
// AnswerCommandLine prints the reply and gives the exit status. AnswerOf captures that second
// stage in temporary files, so standard output and standard error can be checked apart.
ostrelan::CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "ostrelan");
  return ostrelan::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsOptionsAndPassesSwitchesThrough) {
  struct Case {
    std::vector<const char*> args;
    Action action;
    std::string printer;
    // The expected result of DosCommandLine: the switches as typed, joined by single spaces.
    std::string dos;
    std::string error;  // the start of it
    // The default lets the rows without a file leave this field out.
    std::vector<std::string> operands = {};
  };
  // Of two printers the last wins, but of --version and --help the first does, and an unknown
  // option is an error even after --help. A switch is a slash followed by letters alone, so "/B2"
  // is a file. "--" ends the options but not the switches: "-- --help /B" gives the operand
  // "--help" and the switch "/B".
  const Case cases[] = {
      {{}, Action::kRun, "", "", ""},
      {{"/NOHI"}, Action::kRun, "", "/NOHI", ""},
      {{"/nohi", "/B"}, Action::kRun, "", "/nohi /B", ""},
      {{"/X"}, Action::kRun, "", "/X", ""},  // the shell decides what a switch means
      {{"--printer=|lp", "/B"}, Action::kRun, "|lp", "/B", ""},
      {{"--printer=a", "--printer=b"}, Action::kRun, "b", "", ""},
      {{"--help"}, Action::kHelp, "", "", ""},
      {{"/NOHI", "-h"}, Action::kHelp, "", "/NOHI", ""},
      {{"--version", "--help"}, Action::kVersion, "", "", ""},
      {{"-V"}, Action::kVersion, "", "", ""},
      {{"--", "/NOHI"}, Action::kRun, "", "/NOHI", ""},
      {{"--bogus"}, Action::kError, "", "", "unknown option '--bogus'"},
      {{"--help", "--bogus"}, Action::kError, "", "", "unknown option"},
      {{"-"}, Action::kRun, "", "", "", {"-"}},
      {{"--printer"}, Action::kError, "", "", "option '--printer' needs a destination"},
      {{"--printer="}, Action::kError, "", "", "option '--printer' needs a destination"},
      {{"--printerx=1"}, Action::kError, "", "", "unknown option '--printerx=1'"},
      {{"data.OL", "/B"}, Action::kRun, "", "/B", "", {"data.OL"}},
      {{"--", "--help", "/B"}, Action::kRun, "", "/B", "", {"--help"}},
      {{"--printer=/tmp/b/out.prn", "x/nohi"},
       Action::kRun,
       "/tmp/b/out.prn",
       "",
       "",
       {"x/nohi"}},  // neither the printer's path nor a file's name is a switch
      {{"/home/me/Study 3.OL", "/NOHI"}, Action::kRun, "", "/NOHI", "", {"/home/me/Study 3.OL"}},
      {{"/B2"}, Action::kRun, "", "", "", {"/B2"}},  // not letters alone: a path
      {{"a.OL", "b.OL"}, Action::kError, "", "", "only one FILE can be opened at start"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* a : c.args) trace += std::string(a) + " ";
    SCOPED_TRACE(trace);
    const ostrelan::CommandLine got = Parse(c.args);
    EXPECT_EQ(got.action, c.action);
    // For an error only the message counts: its start is compared, and it must be a single line
    // because the answer puts the usage text below it.
    if (c.action == Action::kError) {
      EXPECT_TRUE(got.error.starts_with(c.error)) << got.error;
      EXPECT_EQ(got.error.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(got.printer, c.printer);
      EXPECT_EQ(ostrelan::DosCommandLine(got), c.dos);
      EXPECT_EQ(got.operands, c.operands);
      // The file to open is the first operand, or empty when there is none.
      EXPECT_EQ(got.startFile, c.operands.empty() ? std::string() : c.operands.front());
    }
  }
}

// Runs AnswerCommandLine into temporary files; returns the status and what went where.
struct Answer {
  int status;
  std::string out, err;
};
Answer AnswerOf(const ostrelan::CommandLine& c) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer a{ostrelan::AnswerCommandLine(c, out, err), "", ""};
  for (auto [f, s] : {std::pair{out, &a.out}, std::pair{err, &a.err}}) {
    // Going back to the start is needed before reading: the position is at the end of what was
    // written, and C requires a repositioning or a flush between writing and reading one stream.
    std::rewind(f);
    // ch is an int so that EOF stays distinct from the byte 0xFF.
    for (int ch; (ch = std::fgetc(f)) != EOF;) s->push_back(static_cast<char>(ch));
    std::fclose(f);
  }
  return a;
}

TEST(CommandLine, AnswersGoToTheirStreamsWithTheirStatus) {
  const Answer help = AnswerOf(Parse({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with(ostrelan::UsageText()));
  EXPECT_EQ(help.err, "");

  // Every line of the options' text fits a terminal of 80 columns (UTF-8 counted by character);
  // the report modes' usage is their own.
  std::string own = help.out;
  const std::size_t modes = own.find(ostrelan::kReportUsage);
  ASSERT_NE(modes, std::string::npos) << "--help shows the report modes too";
  // Cut out first, so that the width limit applies only to the remaining text.
  own.erase(modes, ostrelan::kReportUsage.size());
  std::size_t width = 0;
  for (char c : own) {
    if (c == '\n') {
      EXPECT_LE(width, 79u) << own;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is C3 A9,
      // two bytes but one column.
      width = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++width;
    }
  }

  const Answer version = AnswerOf(Parse({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("ostrelan "));
  EXPECT_EQ(version.out.back(), '\n');

  const Answer wrong = AnswerOf(Parse({"--bogus"}));
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  // The message and the usage both go to standard error, which leaves standard output empty for a
  // program reading it.
  EXPECT_TRUE(wrong.err.starts_with("ostrelan: unknown option '--bogus'\nUsage: ostrelan"));
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  // This device opens normally but refuses the data once the buffer is flushed. A status of 1
  // therefore requires the answer to be flushed and checked before the function returns; a mistake
  // in the arguments gives 2 instead.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(ostrelan::AnswerCommandLine(Parse({"--help"}), full, err), 1);
  std::fclose(full);
  std::fclose(err);
}

}  // namespace
