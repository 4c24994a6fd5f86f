/*
 * Checks the text files that hold a study table: their exact bytes, what is read back from them,
 * and the error number and message of each refusal. A file lists the row and column counts, three
 * rows of results, and then a value and a flag for each study cell in row order. Most expected or
 * damaged files are put together here without the program's writer, so reading and writing are
 * tested apart from each other. A refused load must leave the table it was given unchanged, and a
 * failed save must leave the directory as it was. Loading is tried from bytes, from a path into
 * plain table data, and from a path into a model.
 */
#include "spreadma/data/table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "common/temp_dir.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

namespace fs = std::filesystem;

using test_common::ReadFile;
using test_common::TempDir;
using test_common::WriteFile;

// The line of an empty cell: the number, one blank, carriage return and line feed. It has no blank
// in front because the minus sign takes that place, unlike the 0 of the line below.
const std::string kBlankLine = "-3.402823E+38 \r\n";
const std::string kZeroLine = " 0 \r\n";

// The file of a fresh table of `rows` rows, line by line.
std::vector<std::string> FreshFileLines(int rows) {
  // Two lines of counts, 24 result values and two lines for each of the eight cells of a row: 100
  // rows give 2 + 24 + 1,600 = 1,626 lines.
  std::vector<std::string> lines = {" " + std::to_string(rows) + " \r\n", " 8 \r\n"};
  lines.insert(lines.end(), 24, kBlankLine);
  for (int i = 0; i < rows * 8; ++i) {
    lines.push_back(kBlankLine);
    lines.push_back(kZeroLine);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

TEST(TableFile, FreshTableAndWorkedExampleByteForByte) {
  TableData data = TableData::Fresh(100);
  std::vector<std::string> lines = FreshFileLines(100);
  ASSERT_EQ(lines.size(), 1626u);
  EXPECT_EQ(TableFileText(data), Join(lines));

  // t = 2.5 typed in study 1, F = 6.25 computed there: lines 31, 32 and 35 change.
  data.values[1][kT] = 2.5f;
  data.origins[1][kT] = kTyped;
  data.values[1][kF] = 6.25f;
  lines[31 - 1] = " 2.5 \r\n";
  lines[32 - 1] = " 1 \r\n";
  lines[35 - 1] = " 6.25 \r\n";
  const std::string text = TableFileText(data);
  EXPECT_EQ(text, Join(lines));

  TempDir dir;
  const std::string path = dir.File("STUDY.OL");
  ASSERT_TRUE(SaveTableFile(data, path).ok());
  EXPECT_EQ(ReadFile(path), text);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"STUDY.OL"});  // no temporary file left
}

TEST(TableFile, SaveAndLoadKeepValuesToSevenDigitsAndBlanksExactly) {
  std::mt19937 rng(123);
  TableData data = TableData::Fresh(300);
  for (int r = 1; r <= 300; ++r) {
    for (int c = 1; c <= 8; ++c) {
      if (rng() % 3 == 0) continue;  // leave some cells empty
      float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      // Random bits can also form infinity or NaN, for which the tolerance check below would make
      // no sense.
      if (!std::isfinite(v)) v = 1.0f;
      data.values[r][c] = v;
      data.origins[r][c] = static_cast<std::int16_t>(rng() % 3);
    }
  }
  data.results[0][kP] = 0.123456789f;
  data.results[2][kN] = 300.0f;

  TempDir dir;
  const std::string path = dir.File("a.ol");
  ASSERT_TRUE(SaveTableFile(data, path).ok());
  // The model starts with 15 rows, so the load has to bring it to the 300 rows of the file.
  TableModel model(15);
  const FileResult result = LoadTable(model, path);
  ASSERT_TRUE(result.ok()) << result.message;
  ASSERT_EQ(model.MaxRows(), 300);
  for (int r = 1; r <= 300; ++r) {
    for (int c = 1; c <= 8; ++c) {
      const float want = data.values[r][c], got = model.values()[r][c];
      // A cell is empty when it equals this one value, so here the match must be exact, with no
      // tolerance.
      if (want == BlankValue) {
        ASSERT_EQ(got, BlankValue);
      } else {
        ASSERT_EQ(NumberText(got), NumberText(want));
        // The relative part allows for seven printed digits (5e-7 at most) and for rounding to a
        // single (6e-8). The small fixed part is for values near 0, where singles have few bits
        // left.
        ASSERT_LE(std::fabs(static_cast<double>(got) - want), 5.7e-7 * std::fabs(want) + 1e-44);
      }
      ASSERT_EQ(model.origins()[r][c], data.origins[r][c]);
    }
  }
  EXPECT_EQ(model.results()[0][kP], 0.1234568f);
  EXPECT_EQ(model.results()[2][kN], 300.0f);
  EXPECT_EQ(model.results()[1][kD], BlankValue);
}

// A head, three result rows and `rows` study rows of `columns` columns, values r.c, flags c%3,
// items separated as the writer wishes.
std::string SmallFile(int head_rows, int head_columns, int rows, int columns,
                      const std::string& end = " \r\n") {
  // The counts in the head are separate from the rows and columns written, so a caller can make a
  // head that does not fit what follows it.
  std::string text = std::to_string(head_rows) + end + std::to_string(head_columns) + end;
  for (int k = 0; k < 3 * columns; ++k) text += "-3.402823E+38" + end;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      // The value names its own place: row 2, column 3 holds 2.3, so a value that lands in the
      // wrong cell can be recognised. The flags run 1, 2, 0 across the columns.
      text += std::to_string(r) + "." + std::to_string(c) + end + std::to_string(c % 3) + end;
    }
  }
  return text;
}

TEST(TableFile, LoadReadsWhatTheFileHolds) {
  const struct {
    const char* what;
    std::string bytes;
    // A table has at least 15 rows. A file with 5, none or a negative count still loads into 15,
    // and the rows it does not fill stay empty.
    int max_rows;
    int rows_read;
    // The file may have fewer columns than the table or more. With ten, each row has 20 items, and
    // the last four must be read and dropped, or the next row would start in the wrong place.
    int columns_read;
  } cases[] = {
      {"200 rows", SmallFile(200, 8, 200, 8), 200, 200, 8},
      {"rows below the minimum", SmallFile(5, 8, 5, 8), 15, 5, 8},
      {"no rows", SmallFile(0, 8, 0, 8), 15, 0, 8},
      {"negative rows", SmallFile(-4, 8, 0, 8), 15, 0, 8},
      {"three columns", SmallFile(20, 3, 20, 3), 20, 20, 3},
      {"ten columns", SmallFile(20, 10, 20, 10), 20, 20, 8},
      {"line feeds only", SmallFile(16, 8, 16, 8, "\n"), 16, 16, 8},
      {"blanks and tabs", SmallFile(16, 8, 16, 8, " \t \r\n  "), 16, 16, 8},
      {"commas", SmallFile(16, 8, 16, 8, " , "), 16, 16, 8},
      {"trailing bytes and Ctrl-Z", SmallFile(16, 8, 16, 8) + "junk\r\n\x1A", 16, 16, 8},
  };
  for (const auto& c : cases) {
    TableData data;
    const FileResult result = ParseTableFile(c.bytes, data);
    ASSERT_TRUE(result.ok()) << c.what << ": " << result.message;
    ASSERT_EQ(data.MaxRows(), c.max_rows) << c.what;
    for (int r = 1; r <= c.max_rows; ++r) {
      for (int col = 1; col <= 8; ++col) {
        // Cells that the file does not hold must be empty with origin 0. The expected value goes
        // through ReadSingle, so both sides are the nearest single to the same text and can be
        // compared exactly.
        const bool held = r <= c.rows_read && col <= c.columns_read;
        const float want =
            held ? ReadSingle(std::to_string(r) + "." + std::to_string(col)) : BlankValue;
        ASSERT_EQ(data.values[r][col], want) << c.what << " row " << r << " col " << col;
        ASSERT_EQ(data.origins[r][col], held ? col % 3 : 0) << c.what;
      }
    }
    // Studies count from row 1. Row 0 belongs to none of them and must stay blank.
    ASSERT_EQ(data.values[0], BlankRow()) << c.what;
  }
}

TEST(TableFile, RefusedFilesLeaveTheTableAlone) {
  const std::string good = SmallFile(15, 8, 15, 8);
  std::string bad_value = good;
  bad_value.replace(bad_value.find("1.1"), 3, "1.x");
  std::string big_value = good;
  big_value.replace(big_value.find("1.3"), 3, "4E99");
  std::string big_flag = good;
  big_flag.replace(big_flag.find("1.2 \r\n2"), 7, "1.2 \r\n99999");
  const struct {
    const char* what;
    std::string bytes;
    // In these cases 62 means that the file ends too early, 13 an item that is no number, 6 a
    // number out of range and 82 a column count that cannot be used. 30000 columns can be read as
    // a count and are then refused with 82, while 99999 already fails as a number with 6.
    int error;
    const char* message;
  } cases[] = {
      {"empty", "", 62, "Input past end"},
      {"head only", "100 \r\n8 \r\n", 62, "Input past end"},
      {"cut short", good.substr(0, good.size() - 9), 62, "Input past end"},
      {"a word", "hello\r\n", 13, "Not a number in line 1"},
      {"trailing letters", bad_value, 13, "Not a number in line 27"},
      {"empty item", "20,,8", 13, "Not a number in line 1"},
      {"huge item", "20 \r\n" + std::string(5000, '7'), 13, "Not a number in line 2"},
      {"too many rows", SmallFile(40000, 8, 0, 8), 6, "Too many rows in the file (at most 32767)"},
      {"zero columns", SmallFile(20, 0, 0, 0), 82, "Bad column count in the file (0)"},
      {"negative columns", SmallFile(20, -3, 0, 0), 82, "Bad column count in the file (-3)"},
      {"absurd columns", SmallFile(20, 30000, 0, 0), 82, "Bad column count in the file (30000)"},
      {"column count too big", SmallFile(20, 99999, 0, 0), 6, "Number out of range in line 2"},
      {"value too big", big_value, 6, "Number out of range in line 31"},
      {"flag too big", big_flag, 6, "Number out of range in line 30"},
  };
  for (const auto& c : cases) {
    // The table has 17 rows and the file 15, and one cell is set, so both a changed size and an
    // overwritten value would show after the refusal.
    TableData data = TableData::Fresh(17);
    data.values[2][kR] = 0.5f;
    const FileResult result = ParseTableFile(c.bytes, data);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    EXPECT_EQ(data.MaxRows(), 17) << c.what;
    EXPECT_EQ(data.values[2][kR], 0.5f) << c.what;
  }
}

TEST(TableFile, EveryTruncationIsRefusedAndKeepsTheTable) {
  TableData small = TableData::Fresh(15);
  // With 20 in the last cell, a cut can leave " 2", which is a number in its own right. The file
  // must still be refused, because the flag after it is missing.
  small.values[15][kN] = 20.0f;
  const std::string text = TableFileText(small);
  // Cutting into the last line's trailing blank and CR LF still leaves a whole file.
  for (std::size_t cut = 0; cut + 3 < text.size(); ++cut) {
    TableData data = TableData::Fresh(20);
    const FileResult result = ParseTableFile(std::string_view(text).substr(0, cut), data);
    // Cut between items the file ends early; cut inside one the item is no number ("-3.4E").
    ASSERT_TRUE(result.error == 62 || result.error == 13) << "cut at " << cut;
    ASSERT_EQ(data.MaxRows(), 20);
  }
}

// Random damage to a valid file: the loader never crashes, either reads a sane table or refuses
// and leaves the tables unchanged.
TEST(TableFile, DamagedFilesNeverCrash) {
  const std::string good = SmallFile(16, 8, 16, 8);
  const std::string noise = "0123456789 .,+-eEdD\r\n\t\x1A\xFFx";
  std::mt19937 rng(5);
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < edits; ++k) {
      // The position may be one past the last byte, where inserting and cutting still work.
      // Overwriting and erasing need a byte at that place and therefore check for it.
      const std::size_t at = rng() % (bytes.size() + 1);
      const char ch = noise[rng() % noise.size()];
      switch (rng() % 4) {
        case 0:
          bytes.insert(at, 1, ch);
          break;
        case 1:
          if (at < bytes.size()) bytes[at] = ch;
          break;
        case 2:
          if (at < bytes.size()) bytes.erase(at, 1 + rng() % 8);
          break;
        default:
          bytes.resize(at);
          break;
      }
    }
    if (i % 7 == 0) bytes = bytes.substr(0, rng() % 40);  // short random heads
    TableData data = TableData::Fresh(18);
    const FileResult result = ParseTableFile(bytes, data);
    // Damage may leave a file that can still be read, for example when one digit replaces another,
    // so both outcomes are allowed. What counts is that the table is either complete and within
    // its limits, or the old one of 18 rows with a message.
    if (result.ok()) {
      ASSERT_GE(data.MaxRows(), 15);
      ASSERT_LE(data.MaxRows(), 32767);
      ASSERT_EQ(data.values.size(), data.origins.size());
    } else {
      ASSERT_FALSE(result.message.empty());
      ASSERT_EQ(data.MaxRows(), 18);
    }
  }
}

// Big damaged files are read through a small buffer: the memory held at the peak stays near
// the size of the tables, whatever the file's size.
TEST(TableFile, LoadingHugeFilesNeedsLittleMemory) {
  TempDir dir;
  const std::size_t huge = 24u << 20;
  const struct {
    const char* what;
    // Two of the heads announce 32,767 rows, the most a table can have, so the limit below has to
    // leave room for tables of that size. The 24 MiB after the head would go far beyond it if they
    // were held in memory.
    std::string bytes;
    int error;
  } cases[] = {
      {"blanks after the head", "32767 \r\n8 \r\n" + std::string(huge, ' '), 62},
      {"one endless number", "32767 \r\n8 \r\n" + std::string(huge, '7'), 13},
      {"endless line ends", "100\r\n8\r\n" + std::string(huge, '\n'), 62},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("huge.ol");
    WriteFile(path, c.bytes);
    TableModel model(20);
    // The reset comes after the file is written and the model is made. What is held at that point,
    // including the bytes of the test cases, is subtracted, so the rest is what the load itself
    // needed.
    allocation_probe::ResetPeak();
    const std::size_t before = allocation_probe::Held();
    const FileResult result = LoadTable(model, path);
    const std::size_t used = allocation_probe::Peak() - before;
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(model.MaxRows(), 20) << c.what;
    EXPECT_LT(used, std::size_t{3} << 20) << c.what;  // tables of 32,767 rows take 1.8 MB
  }
}

// A FIFO named as the data file would block a plain open until a writer came: such names, a
// directory and a device are refused at once with the access error.
TEST(TableFile, LoadRefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.ol").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder.ol"));
  for (const std::string& path :
       {dir.File("pipe.ol"), dir.File("folder.ol"), std::string("/dev/zero")}) {
    TableData data = TableData::Fresh(20);
    data.values[1][kT] = 2.0f;
    const FileResult result = LoadTableFile(path, data);
    EXPECT_EQ(result.error, 75) << path;
    EXPECT_EQ(data.MaxRows(), 20) << path;
    EXPECT_EQ(data.values[1][kT], 2.0f) << path;
  }
}

TEST(TableFile, LoadFindsTheNameWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir.File("study.ol"), SmallFile(16, 8, 16, 8));
  TableData data;
  ASSERT_TRUE(LoadTableFile(dir.File("STUDY.OL"), data).ok());
  EXPECT_EQ(data.MaxRows(), 16);

  // A missing file in a directory that exists gives 53, while a missing directory gives 76. The
  // table loaded before must survive both.
  const FileResult missing = LoadTableFile(dir.File("none.ol"), data);
  EXPECT_EQ(missing.error, 53);
  EXPECT_EQ(missing.message, "File not found");
  EXPECT_EQ(LoadTableFile(dir.File("no/such/dir.ol"), data).error, 76);
  EXPECT_EQ(data.MaxRows(), 16);

  // The same rules hold for a model: the failed load keeps its 30 rows and the value set here, and
  // the good one replaces both. Column 7 of study 1 is z, so the file holds 1.7 there.
  TableModel model(30);
  model.values()[1][kZ] = 1.5f;
  EXPECT_EQ(LoadTable(model, dir.File("none.ol")).error, 53);
  EXPECT_EQ(model.MaxRows(), 30);
  EXPECT_EQ(model.values()[1][kZ], 1.5f);
  EXPECT_TRUE(LoadTable(model, dir.File("Study.Ol")).ok());
  EXPECT_EQ(model.MaxRows(), 16);
  EXPECT_EQ(model.values()[1][kZ], ReadSingle("1.7"));
}

TEST(TableFile, SaveReplacesTheFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string path = dir.File("b.ol");
  // The mode is set after the file exists, so the umask of the test run has no effect on it. The
  // saved file must carry this mode over from the one it replaces.
  WriteFile(path, "old contents");
  ::chmod(path.c_str(), 0640);
  TableData data = TableData::Fresh(15);
  ASSERT_TRUE(SaveTableFile(data, dir.File("b.ol")).ok());
  EXPECT_EQ(ReadFile(path), TableFileText(data));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask removes the bits for the kind of file and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"b.ol"});
}

TEST(TableFile, FailedSavesReportTheErrorAndLeaveNoTrace) {
  TempDir dir;
  const TableData data = TableData::Fresh(15);
  const FileResult no_dir = SaveTableFile(data, dir.File("missing/x.ol"));
  EXPECT_EQ(no_dir.error, 76);
  EXPECT_EQ(no_dir.message, "Path not found");

  fs::create_directory(dir.File("sub"));
  // A directory as the target gives 75 and must still be there afterwards. An empty name has its
  // own error, 64.
  const FileResult onto_dir = SaveTableFile(data, dir.File("sub"));
  EXPECT_EQ(onto_dir.error, 75);
  EXPECT_EQ(onto_dir.message, "Access denied (a directory)");
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));

  EXPECT_EQ(SaveTableFile(data, "").error, 64);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"sub"});
}

// Permission checks cannot fail for root, so they run as the user nobody in a child.
TEST(TableFile, WriteProtectedFileOrDirectoryIsNotReplaced) {
  // The directory is opened to everyone so that it does not cause the refusal. Replacing a file by
  // renaming needs write permission on the directory alone, so the save has to respect the 0444 of
  // the file itself.
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string path = dir.File("ro.ol");
  WriteFile(path, "keep me");
  ::chmod(path.c_str(), 0444);
  fs::create_directory(dir.File("locked"));
  ::chmod(dir.File("locked").c_str(), 0555);
  // The child reports through its return value, because a failed expectation recorded in another
  // process would not reach this test. It gives 0 when both saves were refused with the access
  // error, and the files are then checked from here.
  const int result = test_common::RunUnprivileged([&] {
    const TableData data = TableData::Fresh(15);
    const int a = SaveTableFile(data, path).error;
    const int b = SaveTableFile(data, dir.File("locked/new.ol")).error;
    return a == 75 && b == 75 ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(path), "keep me");
  EXPECT_TRUE(fs::is_empty(dir.File("locked")));
}

}  // namespace
}  // namespace spreadma
