#include <gtest/gtest.h>

#include <string>

#include "dialogma/dialog.h"

namespace {

struct NumberCase {
  const char* text;
  int kind;
};

TEST(NumberKind, JudgesCharactersNotOrder) {
  const NumberCase cases[] = {
      {" 42 ", 1}, {"-3.5", -2}, {"+7", 1},  {"1E5", 2},  {"12a", 0}, {"", 0},
      {"   ", 0},  {"-", -1},    {"1-2", 2}, {"E", 2},    {".", 2},   {"-+4", -1},
      {"+-4", 2},  {"2d3", 2},   {"1 2", 0}, {"--1", -2}, {"0", 1},   {"- 1", 0},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(dialogma::NumberKind(c.text), c.kind) << '"' << c.text << '"';
  }
}

struct NameCase {
  std::string name;
  int verdict;
  const char* why;
};

// The rule of this system's names: faulty (1) only what cannot or should not name a file here;
// a last part without a dot is 2 (taken as typed); every other name 0.
TEST(CheckFileName, JudgesNamesAsThisSystemHasThem) {
  const NameCase cases[] = {
      // The names the dialogs and the file commands speak of keep their verdicts.
      {"DATA.OL", 0, "typed in front of the offered .OL"},
      {"STUDY.OL", 0, "a data file"},
      {"B.OL", 0, "a data file"},
      {"S.CSV", 0, "a CSV file"},
      {"C:\\DATA\\STUDY\\ABCDEFGH.OLX", 0, "backslashes are characters here"},
      {"a.b", 0, ""},
      {".OL", 1, "Enter at once on the offered .OL: starts with the dot"},
      {"DATA", 2, "no dot: taken as typed"},
      {"", 2, "the empty name: no dot"},
      // Names other programs write.
      {"molloy2014.csv", 0, ""},
      {"my-studies.OL", 0, "hyphen"},
      {"meta_2024.OL", 0, "underscore"},
      {"Study 3.OL", 0, "blank inside"},
      {"DATA.TEXT", 0, "long extension"},
      {"ABCDEFGHIJKLMNOP.OL", 0, "long name"},
      {"t1.OL.OL", 0, "several dots"},
      {"caf\xC3\xA9 \xE7\xA0\x94\xE7\xA9\xB6.OL", 0, "UTF-8"},
      {"DATA.OL;1", 0, ""},
      {"../../../x.OL", 0, "a chain of .."},
      {"sub.dir/notes", 2, "the dot of a directory does not count"},
      {"my-data", 2, ""},
      // Bad input.
      {"a\nb.OL", 1, "newline"},
      {"a\tb.OL", 1, "tab"},
      {"a\x1b[2Jb.OL", 1, "escape, a control byte"},
      {"a\x7f.OL", 1, "DEL"},
      {std::string("a\0b.OL", 6), 1, "NUL"},
      {"a\nb", 1, "a control byte without a dot is still faulty"},
      {"caf\xE9.ol", 1, "not UTF-8 (a Latin-1 byte)"},
      {"\xC0\xAF.OL", 1, "an overlong form"},
      {std::string(10000, 'x') + ".OL", 1, "10,000 characters"},
      {std::string(256, 'x') + ".OL", 1, "a part over 255 bytes"},
      {std::string(251, 'x') + ".OL", 0, "a part of 254 bytes"},
      {"sub/.OL", 1, "a last part that starts with a dot"},
      {"..", 1, ".. alone is no file name"},
  };
  for (const NameCase& c : cases) {
    std::string name = c.name;
    std::int16_t verdict = -5;
    dialogma::CheckFileName(name, verdict);
    EXPECT_EQ(verdict, c.verdict) << '"' << c.name.substr(0, 40) << "\" " << c.why;
  }
  // A long path of short parts: faulty over 4,096 bytes only.
  std::string path;
  while (path.size() < 4090) path += std::string(99, 'd') + "/";
  path = path.substr(0, 4090) + "/a.OL";  // 4,095 bytes
  std::string name = path;
  std::int16_t verdict = -5;
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(verdict, 0);
  name = path + "xx";
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(verdict, 1);
}

TEST(CheckFileName, RemovesTrailingBlanksInPlace) {
  std::string name = "DATA.OL      ";
  std::int16_t verdict = -5;
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(name, "DATA.OL");
  EXPECT_EQ(verdict, 0);
  name = " DATA.OL";  // a leading blank stays: a name of its own
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(name, " DATA.OL");
  EXPECT_EQ(verdict, 0);
}

}  // namespace
