#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "console/dos_files.h"

namespace {

TEST(DosNameMatches, WildcardsWorkPerNameAndExtension) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.OL", "DATA.OL", true},
      {"*.OL", "data.ol", true},
      {"*.OL", "study one.ol", true},  // longer than 8.3 and with a blank
      {"*.OL", "data.old", false},
      {"*.OL", "data.ol~", false},
      {"*.OL", "OL", false},
      {"*.OL", "a.b.ol", true},  // the extension is after the last dot
      {"*.*", "readme", true},
      {"*.*", "archive.tar.gz", true},
      {"*.*", ".profile", true},
      {"*", "readme", true},
      {"*", "readme.txt", false},  // no dot in the pattern: names without extension
      {"*.", "readme", true},
      {"?", "a", true},
      {"?", "", true},  // "?" also matches the padding past the end
      {"?", "ab", false},
      {"DATA?.OL", "DATA.OL", true},
      {"DATA?.OL", "DATA1.OL", true},
      {"DATA?.OL", "DATA12.OL", false},
      {"D*X.OL", "DATA.OL", true},  // "*" takes the rest of the field
      {"?????????.??", "study one.ol", true},
      {"????????.??", "study one.ol", false},
      {"DATA.OL", "data.ol", true},
      {"DATA.OL", "data.olx", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(console::DosNameMatches(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
  }
}

TEST(ResolveFileName, FindsNamesWithoutRegardToCase) {
  test_common::TempCwd dir;
  std::filesystem::create_directory("Sub");
  test_common::WriteFile("Sub/Notes.txt", "x");
  test_common::WriteFile("exact.TXT", "x");
  test_common::WriteFile("EXACT.txt", "x");
  const struct {
    std::string typed;
    std::string found;
  } cases[] = {
      {"Sub/Notes.txt", "Sub/Notes.txt"},
      {"SUB/NOTES.TXT", "Sub/Notes.txt"},
      {"./sub/notes.TXT", "./Sub/Notes.txt"},
      {"exact.TXT", "exact.TXT"},              // as typed wins over another spelling
      {"Exact.Txt", "Exact.Txt"},              // several spellings: none is picked
      {"SUB/MISSING.TXT", "Sub/MISSING.TXT"},  // the part found is still resolved
      {"NODIR/NOTES.TXT", "NODIR/NOTES.TXT"},
      {dir.str() + "/SUB/NOTES.TXT", dir.str() + "/Sub/Notes.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(console::ResolveFileName(c.typed), c.found) << c.typed;
}

}  // namespace
