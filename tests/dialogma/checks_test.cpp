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
  const char* name;
  int verdict;
};

TEST(CheckFileName, AllowsOnlyDosNames) {
  const NameCase cases[] = {
      {"C:\\DATA\\STUDY\\ABCDEFGH.OLX", 0},
      {"DATA.OL", 0},
      {"a.b", 0},
      {"DIR/FILE.TXT", 0},
      {"A[B.OL", 0},
      {".OL", 1},               // starts with the dot
      {"MY-DATA.OL", 1},        // hyphen
      {"MY_DATA.OL", 1},        // underscore
      {"MY DATA.OL", 1},        // blank inside
      {"DATA.TEXT", 1},         // extension of four
      {"ABCDEFGHI.OL", 1},      // nine characters before the dot
      {"C:\\ABCDEFGHI.OL", 1},  // nine after the backslash
      {"DATA.OL;1", 1},         // ';'
      {"caf\xE9.ol", 1},        // a character above 'z'
      {"DATA", 2},
      {"", 2},
      {"ABCDEFGHIJ", 2},  // too long, but without a dot the verdict is 2
      {"MY-DATA", 2},     // faulty, but without a dot the verdict is 2
  };
  for (const NameCase& c : cases) {
    std::string name = c.name;
    std::int16_t verdict = -5;
    dialogma::CheckFileName(name, verdict);
    EXPECT_EQ(verdict, c.verdict) << '"' << c.name << '"';
  }
}

TEST(CheckFileName, RemovesTrailingBlanksInPlace) {
  std::string name = "DATA.OL      ";
  std::int16_t verdict = -5;
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(name, "DATA.OL");
  EXPECT_EQ(verdict, 0);
  name = " DATA.OL";  // a leading blank stays, and is faulty
  dialogma::CheckFileName(name, verdict);
  EXPECT_EQ(name, " DATA.OL");
  EXPECT_EQ(verdict, 1);
}

}  // namespace
