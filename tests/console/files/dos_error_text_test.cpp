#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/dos_files.h"

namespace {

TEST(DosErrorText, SomeNumbersAndTheirTexts) {
  EXPECT_EQ(console::DosErrorText(53), "File not found");
  EXPECT_EQ(console::DosErrorText(7), "Out of memory");  // the first of the table
  EXPECT_EQ(console::DosErrorText(100), "Insufficient number of elements");  // the last
  EXPECT_EQ(console::DosErrorText(75), "Access denied");
  EXPECT_EQ(console::DosErrorText(87), "Read-only conflict");
}

// The stored table is 598 bytes of records, each a marker, a length and the text: 32 numbers
// whose texts add up to 598 - 2 x 32 characters.
TEST(DosErrorText, ThirtyTwoNumbersHaveTextsOf534CharactersInAll) {
  int numbers = 0;
  std::size_t characters = 0;
  for (int n = 1; n <= 127; ++n) {
    const std::string text = console::DosErrorText(n);
    if (text == "Undefined error") continue;
    ++numbers;
    characters += text.size();
  }
  EXPECT_EQ(numbers, 32);
  EXPECT_EQ(characters, 598u - 2 * 32);
}

TEST(DosErrorText, NumbersWithoutTextAreUndefined) {
  // 309 and -203 would hit 53's record if the number were taken as a byte; 128 and more count
  // as 127, and negative numbers have no text.
  for (int number : {0, 1, 6, 8, 54, 99, 101, 127, 128, 200, 309, 32767, -1, -203, -32768}) {
    EXPECT_EQ(console::DosErrorText(number), "Undefined error") << number;
  }
}

// The mapping the file services promise; every other system error is 127.
TEST(DosErrorFromErrno, SystemErrorsMapOntoTheNumbers) {
  const struct {
    int err;
    int number;
  } cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76},      {EACCES, 75}, {EPERM, 75},  {EROFS, 70},
      {ENOSPC, 61}, {EMFILE, 78},       {ENFILE, 78}, {EBADF, 52},  {EXDEV, 74},
      {EIO, 57},    {ENAMETOOLONG, 64}, {0, 127},     {ELOOP, 127}, {EAGAIN, 127},
  };
  for (const auto& c : cases) EXPECT_EQ(console::DosErrorFromErrno(c.err), c.number) << c.err;
}

}  // namespace
