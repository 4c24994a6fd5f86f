// Names as this system has them: their faults, how they are shown, the reasons a name names no
// file, and a save through a loop of symbolic links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/temp_dir.h"
#include "console/dos_files.h"
#include "console/file_names.h"

namespace {

namespace fs = std::filesystem;
using test_common::TempDir;

TEST(FileNames, ScreenNameShowsNoControlByte) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"Study 3.OL", "Study 3.OL"},
      {"\xC3\x9C"
       "berblick.OL",
       "\x9A"
       "berblick.OL"},                   // Ü has a code page byte
      {"\xE7\xA0\x94.OL", "?.OL"},       // a character the code page lacks
      {"a\x1b[2J\x07.OL", "a?[2J?.OL"},  // C0 controls
      {"a\xC2\x9B"
       "1m.OL",
       "a?1m.OL"},                  // a C1 control (CSI)
      {"a\x7f.OL", "a?.OL"},        // DEL
      {"caf\xE9.ol", "caf?.ol"},    // not UTF-8
      {"\xE2\x98\xBA.OL", "?.OL"},  // a glyph of a control code
  };
  for (const auto& c : cases) EXPECT_EQ(console::ScreenName(c.name), c.shown) << c.name;
  EXPECT_EQ(console::SystemName("\x9A"
                                "berblick.OL"),
            "\xC3\x9C"
            "berblick.OL");
  EXPECT_EQ(console::SystemName(console::ScreenName("Study 3.OL")), "Study 3.OL");
  EXPECT_EQ(console::ScreenNameFitted(std::string(100, 'x') + ".OL", 12), "...xxxxxx.OL");
}

TEST(FileNames, WhyANameNamesNoFile) {
  TempDir dir("names", TempDir::Cwd::kEnter);
  dir.Sub("folder.OL");
  fs::create_symlink("loop.OL", dir.File("loop.OL"));
  dir.Write("s.csv", "x");
  dir.Write("S.CSV", "x");
  dir.Write("only.csv", "x");
  EXPECT_EQ(console::WhyNotAFile("folder.OL"), "it is a directory");
  EXPECT_EQ(console::WhyNotAFile("loop.OL"), "symbolic links go round in a loop");
  EXPECT_EQ(console::WhyNotAFile("s.Csv"), "several files differ only in case: S.CSV, s.csv");
  EXPECT_EQ(console::WhyNotAFile("ONLY.CSV"), "");  // the one such file: found
  EXPECT_EQ(console::ResolveFileName("ONLY.CSV"), "only.csv");
  EXPECT_EQ(console::ResolveFileName("s.Csv"), "s.Csv");  // never one of two
  console::DosFiles files;
  EXPECT_EQ(files.FileExists("s.Csv"), 0);
  EXPECT_EQ(files.FileExists("s.csv"), -1);
  EXPECT_EQ(console::CaseVariants("s.Csv"), (std::vector<std::string>{"S.CSV", "s.csv"}));
}

TEST(FileNames, ASaveThroughALoopOfLinksSaysSo) {
  TempDir dir("names");
  fs::create_symlink("b.OL", dir.File("a.OL"));
  fs::create_symlink("a.OL", dir.File("b.OL"));
  dir.Sub("round");
  fs::create_symlink("round2", dir.File("round1"));
  fs::create_symlink("round1", dir.File("round2"));
  for (const std::string name : {"a.OL", "round1/x.OL"}) {
    const int number = console::WriteFileSafely(dir.File(name), "data");
    EXPECT_NE(number, 0) << name;
    EXPECT_EQ(console::WriteErrorMessage(dir.File(name), number),
              "Symbolic links go round in a loop")
        << name;
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.OL", "b.OL", "round", "round1", "round2"}));
}

}  // namespace
