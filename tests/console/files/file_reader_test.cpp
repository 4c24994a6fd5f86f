/*
 * Exercises reading through DosFiles handles: opening, reading by line, seeking, size, end of file
 * and closing. Lines are cut at carriage returns and limited by the length of the caller's buffer,
 * and the error number after each read tells whether a piece was cut short. A small helper
 * collects line and error pairs so that whole files can be compared with tables. The remaining
 * tests cover refused handles, names that cannot be opened and the process's limit on open files.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

using console::DosFiles;
using TempDir = test_common::TempCwd;
using test_common::WriteFile;

// One result of FileReadLine with the error number it left, taken before another call can change
// it.
struct Read {
  std::string line;
  int error;
};

// Reads lines with a buffer of the given size until the file ends.
std::vector<Read> ReadAll(DosFiles& dos, int handle, std::size_t bufferSize) {
  std::vector<Read> reads;
  std::string buffer(bufferSize, ' ');
  // The cap of 50 makes a reader that never reaches the end fail the comparison of counts instead
  // of looping forever.
  while (dos.FileAtEnd(handle) == 0 && reads.size() < 50) {
    std::string line = dos.FileReadLine(handle, buffer);
    reads.push_back({line, dos.DosErrorNumber()});
  }
  return reads;
}

TEST(FileReader, LinesEndAtTheCarriageReturn) {
  TempDir dir;
  // In "bare CR" the read stops at the first CR and skips the c after it, so the next line is "d".
  // In "CR last in buffer" the CR is the fourth byte of four, and the LF beyond the buffer must
  // still be skipped, or "de" would start with it. Without any CR, "a\nb\n" is one line of four
  // characters.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t buffer;
    std::vector<Read> reads;
  } cases[] = {
      {"crlf", "one\r\ntwo\r\n", 82, {{"one", 0}, {"two", 0}}},
      {"no line end at the end", "one\r\nlast", 82, {{"one", 0}, {"last", 0}}},
      {"empty lines", "\r\n\r\nx\r\n", 82, {{"", 0}, {"", 0}, {"x", 0}}},
      // The byte after a carriage return is skipped whatever it is.
      {"bare CR", "ab\rcd\r", 82, {{"ab", 0}, {"d", 0}}},
      {"final Ctrl-Z", "one\r\ntwo\x1a", 82, {{"one", 0}, {"two", 0}}},
      {"Ctrl-Z before CR", "one\x1a\r\n", 82, {{"one", 0}}},
      // A line longer than the buffer comes in pieces; each full piece sets 83.
      {"long line", "abcdefghij\r\n", 4, {{"abcd", 83}, {"efgh", 83}, {"ij", 0}}},
      {"CR last in buffer", "abc\r\nde\r\n", 4, {{"abc", 0}, {"de", 0}}},
      {"LF only", "a\nb\n", 82, {{"a\nb\n", 0}}},
  };
  for (const auto& c : cases) {
    WriteFile("f.txt", c.bytes);
    DosFiles dos;
    int handle = dos.FileOpen("F.TXT");
    ASSERT_GE(handle, 5) << c.name;
    std::vector<Read> reads = ReadAll(dos, handle, c.buffer);
    // An assertion, not an expectation, because the loop below indexes both vectors by the same
    // number.
    ASSERT_EQ(reads.size(), c.reads.size()) << c.name;
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].line, c.reads[i].line) << c.name << " line " << i;
      EXPECT_EQ(reads[i].error, c.reads[i].error) << c.name << " line " << i;
    }
    dos.FileClose(handle);
    EXPECT_EQ(dos.DosErrorNumber(), 0);
  }
}

TEST(FileReader, SeekSizeAndEnd) {
  TempDir dir;
  WriteFile("f.txt", "first\r\nsecond\r\n");
  DosFiles dos;
  int handle = dos.FileOpen("f.txt");
  std::string buffer(82, ' ');
  // "first" and "second" with their line ends take 7 + 8 = 15 bytes, so offset 7 below is the
  // start of the second line.
  EXPECT_EQ(dos.FileSize(handle), 15);
  dos.FileSeek(handle, 7);
  EXPECT_EQ(dos.FileSize(handle), 15);  // the position stays
  EXPECT_EQ(dos.FileAtEnd(handle), 0);
  EXPECT_EQ(dos.FileReadLine(handle, buffer), "second");
  EXPECT_EQ(dos.FileAtEnd(handle), -1);
  EXPECT_EQ(dos.DosErrorNumber(), 0);
  // Standing at the end is no error, but reading there is: the line is empty and 62 is set.
  EXPECT_EQ(dos.FileReadLine(handle, buffer), "");
  EXPECT_EQ(dos.DosErrorNumber(), 62);
  dos.FileSeek(handle, 0);
  EXPECT_EQ(dos.FileReadLine(handle, buffer), "first");
  // A buffer of length zero can take no character, so the read reports 83 although a line is
  // waiting.
  std::string empty;
  EXPECT_EQ(dos.FileReadLine(handle, empty), "");
  EXPECT_EQ(dos.DosErrorNumber(), 83);
  dos.FileSeek(handle, -1);
  EXPECT_EQ(dos.DosErrorNumber(), 82);
}

TEST(FileReader, HandlesThatAreNotOpenAreRefused) {
  TempDir dir;
  WriteFile("f.txt", "x\r\n");
  DosFiles dos;
  std::string buffer(10, ' ');
  for (int handle : {0, 1, 2, 3, 4, 5, 99, -1}) {
    dos.FileClose(handle);
    EXPECT_EQ(dos.DosErrorNumber(), 52) << handle;
    EXPECT_EQ(dos.FileReadLine(handle, buffer), "") << handle;
    EXPECT_EQ(dos.DosErrorNumber(), 52) << handle;
    // A handle that is not open counts as at its end, so a loop such as the one in ReadAll stops.
    EXPECT_EQ(dos.FileAtEnd(handle), -1) << handle;
    EXPECT_EQ(dos.FileSize(handle), -1) << handle;
    dos.FileSeek(handle, 0);
    EXPECT_EQ(dos.DosErrorNumber(), 52) << handle;
  }
  int handle = dos.FileOpen("f.txt");
  dos.FileClose(handle);
  EXPECT_EQ(dos.DosErrorNumber(), 0);
  dos.FileClose(handle);  // closed twice
  EXPECT_EQ(dos.DosErrorNumber(), 52);
  EXPECT_EQ(dos.FileOpen("f.txt"), handle);  // the freed number is used again
}

TEST(FileReader, OpenFailures) {
  TempDir dir;
  std::filesystem::create_directory("sub");
  mkfifo("pipe", 0644);  // would block a reader forever
  // A missing last part gives 53, while a missing directory before it gives 76.
  const struct {
    std::string name;
    int error;
  } cases[] = {
      {"missing.txt", 53},         {"nodir/x.txt", 76}, {"sub", 75}, {"pipe", 75}, {"", 64},
      {std::string(256, 'a'), 64},
  };
  DosFiles dos;
  for (const auto& c : cases) {
    EXPECT_EQ(dos.FileOpen(c.name), -1) << c.name;
    EXPECT_EQ(dos.DosErrorNumber(), c.error) << c.name;
  }
}

TEST(FileReader, ReadOnlyFilesOpen) {
  TempDir dir;
  WriteFile("ro.txt", "x\r\n");
  chmod("ro.txt", 0444);
  // Run unprivileged, since root could open the file for writing too and the test would prove
  // nothing.
  int error = test_common::RunUnprivileged([] {
    DosFiles dos;
    return dos.FileOpen("ro.txt") >= 5 ? dos.DosErrorNumber() : 200;
  });
  EXPECT_EQ(error, 0);
}

TEST(FileReader, RunningOutOfHandles) {
  TempDir dir;
  WriteFile("f.txt", "x");
  rlimit saved;
  getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low = saved;
  // Only the soft limit is lowered; the hard limit stays, so the saved value can be set again.
  // With 64 descriptors allowed, the 100 opens below must run out.
  low.rlim_cur = 64;
  setrlimit(RLIMIT_NOFILE, &low);
  int error = 0;
  {
    DosFiles dos;  // its end closes whatever it opened
    for (int i = 0; i < 100 && error == 0; ++i) {
      dos.FileOpen("f.txt");
      error = dos.DosErrorNumber();
    }
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, 78);
}

}  // namespace
