// The file open and save dialogs over a temporary directory.
//
// Layout of every file dialog with names to list: box rows 5-20, columns 4-78; the name field on
// row 9, columns 7-31; the list's cells rows 9-16, its columns starting at 37, 51 and 65; the
// location text on row 11 from column 7; the backup box's mark at (16, 8); the buttons on row
// 19. The list holds the matching files, then "../" and the subdirectories, so it is never
// empty below the root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/event.h"
#include "dialog_fixture.h"
#include "dialogma/dialog.h"

namespace {

using dialog_test::Box;
using dialog_test::DialogTest;
using dialogma::TextArray;
namespace scan = console::scan;

constexpr int kFieldRow = 9;
constexpr int kListRow = 9;
constexpr int kListCol = 37;

class FileDialogs : public DialogTest {
 public:
  std::int16_t Show(const char* name, TextArray& lines) {
    std::int16_t result = 0;
    const bool ranOut = RunsOut([&] { dialogma::ShowDialog(con, name, "", result, lines); });
    EXPECT_FALSE(ranOut) << name << " did not close";
    EXPECT_TRUE(be.ScriptDone()) << name << ": events left over";
    return ranOut ? std::int16_t{-99} : result;
  }
  void ShowOpen(const char* name) {
    TextArray lines;
    std::int16_t result = 0;
    screen().Clear();
    ASSERT_TRUE(RunsOut([&] { dialogma::ShowDialog(con, name, "", result, lines); }))
        << name << " closed";
  }
  // n files "<prefix>NN.ol" (numbered from 1, width digits).
  void MakeFiles(int n, const char* prefix, int width) {
    for (int i = 1; i <= n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%0*d.ol", prefix, width, i);
      dir.Write(name, "1\r\n");
    }
  }
  // A double click closes the dialog on its second press; the release comes after.
  void DoubleClick(int row, int col) { be.Click(row, col).Press(row, col); }
  void ReleaseAfterwards(int row, int col) {
    be.Release(row, col);
    con.WaitForInput();
  }

  dialog_test::TempDir dir;
};

TEST_F(FileDialogs, OfferedExtensionAloneIsAFaultyName) {
  dir.Write("data.ol", "1\r\n");
  be.Key("\r");
  ShowOpen("FOpen");
  EXPECT_EQ(be.Bells(), 1);
  const int row = FindRow("Faulty File Name");
  ASSERT_GT(row, 0);
  EXPECT_GT(FindOnRow(row + 1, ".OL"), 0);
  // The information box (rows 6-15, columns 19-40) over the file dialog.
  EXPECT_EQ(Ch(6, 19), 0xDA);
  EXPECT_EQ(Ch(13, 19), 0xC3);
  EXPECT_EQ(Ch(13, 40), 0xB4);
  EXPECT_EQ(Ch(15, 40), 0xD9);

  // Closing the message gives the dialog back with the field blanked, the rest as before.
  be.Type("\r\r");
  ShowOpen("FOpen");
  EXPECT_EQ(FindRow("Faulty File Name"), 0);
  EXPECT_EQ(FindBox(), (Box{5, 4, 20, 78}));
  EXPECT_EQ(Text(kFieldRow, 6, 32), "│" + std::string(25, ' ') + "│");
  EXPECT_EQ(Text(1, 5, 8), "File");
  EXPECT_EQ(screen().CursorState().row, kFieldRow);
  EXPECT_EQ(screen().CursorState().col, 7);

  be.Type("\r\rb.ol\r");
  TextArray lines;
  EXPECT_EQ(Show("FOpen", lines), 1);
  EXPECT_EQ(lines[5], "b.ol");
}

TEST_F(FileDialogs, FaultyNameThatLooksLikeMarkupIsShownAsTyped) {
  be.Type("{12}a/").Key("\r");  // "{12}a/.OL": a last part that starts with a dot
  ShowOpen("FOpen");
  const int row = FindRow("Faulty File Name");
  ASSERT_GT(row, 0);
  EXPECT_GT(FindOnRow(row + 1, "{12}a/.OL"), 0);
  EXPECT_EQ(screen().CursorState().row, FindRow("< OK >"));  // nothing to edit in the message
}

TEST_F(FileDialogs, NameTypedInFrontOfTheOfferedExtension) {
  struct Case {
    const char* name;
    const char* keys;
    int result;
    const char* chosen;
  } cases[] = {
      {"FOpen", "DATA\r", 1, "DATA.OL"},
      {"FSaveAs", "NEW\r", 1, "NEW.OL"},
      {"TOpen", "\r", 1, ""},
      {"TOpen", "notes\r", 1, "notes"},  // no dot: accepted as typed
      // A name typed with its own extension does not get the offered one behind it.
      {"FOpen", "t1.OL\r", 1, "t1.OL"},
      {"FOpen", "molloy2014.csv\r", 1, "molloy2014.csv"},
      {"FOpen", "notes.txt\r", 1, "notes.txt"},  // Open Data: any extension
      {"FSaveAs", "t1.ol\r", 1, "t1.ol"},
      {"FSaveAs", "S.CSV\r", 1, "S.CSV"},
      {"FSaveAs", "notes.txt\r", 1, "notes.txt.OL"},  // Save As: only .OL and .csv
      {"FSaveAs", "my-studies v2\r", 1, "my-studies v2.OL"},
      // The offered ".OL" left alone: Esc cancels; Backspace in the first cell stays in the
      // field; Tab moves on to the list (whose "../" Enter opens).
      {"FOpen", "\x1b", -1, ""},
      {"FOpen", "\b\b\x1b", -1, ""},
      {"FOpen", "\t\r\x1b", -1, ""},
      // Enter on it is the faulty name (a name may not start with a dot): the message, Enter
      // closes it, Esc then cancels.
      {"FOpen", "\r\r\x1b", -1, ""},
  };
  for (const Case& c : cases) {
    clock.AdvanceMillis(200);  // the bell rings at most every 100 ms
    be.Type(c.keys);
    TextArray lines;
    EXPECT_EQ(Show(c.name, lines), c.result) << c.name << " " << c.keys;
    EXPECT_EQ(lines.size(), 14u);
    if (c.result == 1) {
      EXPECT_EQ(lines[5], c.chosen) << c.name << " " << c.keys;
    }
  }
  EXPECT_EQ(be.Bells(), 1);
}

TEST_F(FileDialogs, MouseLeavesAFaultyFieldWithoutTheCheck) {
  be.Type("-").Click(19, 38);  // "< Cancel >"
  TextArray lines;
  EXPECT_EQ(Show("FOpen", lines), -1);
  EXPECT_EQ(be.Bells(), 0);
}

TEST_F(FileDialogs, BackupBoxStartsTickedAndSpaceClearsIt) {
  dir.Write("a.ol", "1\r\n");
  be.Type("X\r");
  TextArray lines;
  EXPECT_EQ(Show("FSaveAs", lines), 1);
  EXPECT_EQ(lines[5], "X.OL");
  EXPECT_EQ(lines[12], "X");

  // Tab into the list, Tab on to the backup box, Space, Enter.
  be.Type("X\t\t \r");
  EXPECT_EQ(Show("FSaveAs", lines), 1);
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[5], "a.ol");  // the list's first item went into the name

  // "< Help >" (clicked from the field, so unchecked) shows the help; the dialog then opens
  // again with the name and the backup box as they started.
  be.Type("X\t\t ").Click(19, 57).Key("\x1b");
  ShowOpen("FSaveAs");
  EXPECT_EQ(Text(kFieldRow, 7, 10), ".OL ");
  EXPECT_EQ(Text(16, 7, 9), "[X]");
}

// A directory without matching names still lists "../": the box keeps its width of 75. Open
// Data's caption names both kinds of file it lists.
TEST_F(FileDialogs, ParentDirectoryIsListedAndTheCaptionNamesTheKinds) {
  for (const int kind : {dialog_test::kColour, dialog_test::kMono}) {
    UseScheme(kind);
    ShowOpen("FOpen");
    const Box box = FindBox();
    EXPECT_EQ(box.right - box.left + 1, 75) << kind;
    EXPECT_GT(FindOnRow(box.top + 2, " *.OL and *.csv Files:"), 0) << kind;
    EXPECT_GT(FindRow("../"), 0) << kind;
    EXPECT_EQ(screen().BoundsViolations(), 0u);
  }
  UseScheme(dialog_test::kColour);
  ShowOpen("FSaveAs");
  EXPECT_GT(FindOnRow(FindBox().top + 2, " *.OL Files:"), 0);
}

TEST_F(FileDialogs, DoubleClickOnAnItemGives101) {
  for (const char* n : {"c.ol", "a.ol", "b.ol", "notes.txt"}) dir.Write(n, "1\r\n");
  DoubleClick(kListRow + 1, kListCol + 3);
  TextArray lines;
  EXPECT_EQ(Show("FOpen", lines), 101);
  EXPECT_EQ(lines[5], "b.ol");
  EXPECT_EQ(lines[6], "b.ol");
  ReleaseAfterwards(kListRow + 1, kListCol + 3);

  // Clicks 10 ticks apart are two single clicks; Enter then takes the item.
  be.Click(kListRow + 2, kListCol).Wait(10).Click(kListRow + 2, kListCol).Key("\r");
  EXPECT_EQ(Show("FOpen", lines), 1);
  EXPECT_EQ(lines[5], "c.ol");
}

TEST_F(FileDialogs, ListPagesByOneColumnOfEightNames) {
  MakeFiles(30, "f", 2);
  be.Key("\t").Ext(scan::kRight).Ext(scan::kRight);
  ShowOpen("TOpen");
  EXPECT_EQ(Text(kListRow, kListCol, kListCol + 11), "f01.ol      ");
  EXPECT_EQ(Attr(kListRow, kListCol + 28), 15);  // item 17 highlighted in the third column

  be.Key("\t").Ext(scan::kRight).Ext(scan::kRight).Ext(scan::kRight);
  ShowOpen("TOpen");
  EXPECT_EQ(Text(kListRow, kListCol, kListCol + 11), "f09.ol      ");
  EXPECT_EQ(Text(kListRow + 5, kListCol + 28, kListCol + 39), "f30.ol      ");
  EXPECT_EQ(Text(kListRow + 6, kListCol + 28, kListCol + 39), "../" + std::string(9, ' '));
  EXPECT_EQ(Attr(kListRow, kListCol + 28), 15);  // item 25

  be.Key("\t").Ext(scan::kRight).Ext(scan::kRight).Ext(scan::kRight).Key("\r");
  TextArray lines;
  EXPECT_EQ(Show("TOpen", lines), 1);
  EXPECT_EQ(lines[5], "f25.ol");
  EXPECT_EQ(lines[6], "f25.ol");
}

TEST_F(FileDialogs, ListBlanksTheFieldAndHandsItTheChosenName) {
  MakeFiles(3, "f", 2);
  be.Type("\tny").Ext(scan::kDown).Type("\r");  // Y and N mean nothing in the list
  TextArray lines;
  EXPECT_EQ(Show("TOpen", lines), 1);
  EXPECT_EQ(lines[5], "f02.ol");

  be.Type("zz\t");
  ShowOpen("TOpen");
  EXPECT_EQ(Text(kFieldRow, 7, 31), std::string(25, ' '));

  // Down to the second name, Tab out of the list to the buttons and round to the field.
  be.Type("zz\t").Ext(scan::kDown).Type("\t\t\t\t");
  ShowOpen("TOpen");
  EXPECT_EQ(Text(kFieldRow, 7, 31), "f02.ol" + std::string(19, ' '));
  EXPECT_EQ(screen().CursorState().row, kFieldRow);
}

TEST_F(FileDialogs, ALongLocationKeepsItsEndBehindDots) {
  const std::string where = "C:" + std::filesystem::current_path().string();
  ASSERT_GT(where.size(), 25u);
  const std::string shown = "..." + where.substr(where.size() - 22);
  dir.Write("notes.txt", "1\r\n");
  be.Key("\r");
  TextArray lines;
  EXPECT_EQ(Show("TOpen", lines), 1);
  EXPECT_EQ(lines[7], shown);
  ShowOpen("TOpen");
  EXPECT_EQ(Text(11, 7, 31), shown);
  EXPECT_EQ(Text(11, 31 - 5, 31), where.substr(where.size() - 6)) << "the directory's own name";
}

TEST_F(FileDialogs, LongAndOddNamesStillWork) {
  for (const char* n : {"averyveryverylongname.ol", "odd\x01name.ol", "with blank.ol"})
    dir.Write(n, "1\r\n");
  ShowOpen("FOpen");
  EXPECT_EQ(FindBox(), (Box{5, 4, 20, 78}));
  EXPECT_EQ(Text(kListRow, kListCol, kListCol + 11), "averyveryve»");
  EXPECT_EQ(Ch(kListRow + 1, kListCol + 3), '?');  // a control character never shown raw
  EXPECT_EQ(Text(kListRow + 2, kListCol, kListCol + 11), "with blank.»");
  EXPECT_EQ(screen().BoundsViolations(), 0u);

  DoubleClick(kListRow, kListCol);
  TextArray lines;
  EXPECT_EQ(Show("FOpen", lines), 101);
  EXPECT_EQ(lines[5], "averyveryverylongname.ol");
  ReleaseAfterwards(kListRow, kListCol);
  DoubleClick(kListRow + 1, kListCol);
  EXPECT_EQ(Show("FOpen", lines), 101);
  EXPECT_EQ(lines[5], "odd\x01name.ol");
}

TEST_F(FileDialogs, HundredsOfFiles) {
  MakeFiles(300, "n", 3);
  be.Key("\t");
  for (int i = 0; i < 40; ++i) be.Ext(scan::kRight);  // to the last item, "../"
  be.Ext(scan::kUp).Key("\r");
  TextArray lines;
  EXPECT_EQ(Show("TOpen", lines), 1);
  EXPECT_EQ(lines[5], "n300.ol");
  EXPECT_EQ(screen().BoundsViolations(), 0u);
}

TEST_F(FileDialogs, VanishedDirectoryGivesABlankItemAndTheDriveAlone) {
  const std::filesystem::path gone = dir.path() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  be.Type("\r");
  TextArray lines;
  const std::int16_t result = Show("TOpen", lines);
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(lines[7], "C:");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
}

TEST_F(FileDialogs, UnreadableDirectoryGivesABlankItem) {
  const std::filesystem::path locked = dir.path() / "locked";
  std::filesystem::create_directory(locked);
  dir.Write("locked/x.ol", "1\r\n");
  chmod(dir.path().c_str(), 0755);
  chmod(locked.c_str(), 0311);  // may be entered, not read
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    if (chdir(locked.c_str()) != 0) _exit(11);
    be.Type("\r");
    TextArray lines;
    std::int16_t result = 0;
    if (RunsOut([&] { dialogma::ShowDialog(con, "TOpen", "", result, lines); })) _exit(12);
    if (result != 1) _exit(13);
    if (lines[5] != "" || lines[6] != "") _exit(14);
    const std::string where = "C:" + locked.string();  // longer than 25: its end is kept
    if (lines[7] != "..." + where.substr(where.size() - 22)) _exit(15);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(locked.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
