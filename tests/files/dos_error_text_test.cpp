/*
 * Checks two lookups of the console code against tables of expected pairs: from a DOS error number
 * to its message, and from a system errno to a DOS error number. Together they form a chain:
 * ENOENT becomes 53, and 53 reads "File not found". An errno without a counterpart becomes 127,
 * which has no message of its own and reads "Undefined error". No files are touched, as the
 * numbers are passed in directly.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "console/dos_files.h"

namespace {

TEST(DosErrorText, EveryNumberHasItsText) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {7, "Out of memory"},          {14, "Out of string space"},
      {25, "Device fault"},          {27, "Out of paper"},
      {52, "Bad file number"},       {53, "File not found"},
      {57, "Device I/O error"},      {58, "File already exists"},
      {61, "Disk is full"},          {62, "Input past end"},
      {64, "Bad filename"},          {67, "Directory is full"},
      {68, "Device unavailable"},    {70, "Write protect violation"},
      {71, "Drive not ready"},       {72, "Disk media error"},
      {73, "Network not installed"}, {74, "Rename across disks"},
      {75, "Access denied"},         {76, "Path not found"},
      {77, "Invalid drive spec"},    {78, "Too many handles"},
      {79, "Bad FAT image"},         {80, "Invalid time data"},
      {81, "Invalid date data"},     {82, "Invalid parameter"},
      {83, "Buffer too small"},      {84, "Current directory renamed"},
      {85, "Locking conflict"},      {86, "Sharing conflict"},
      {87, "Read-only conflict"},    {100, "Insufficient number of elements"},
  };
  for (const auto& c : cases) EXPECT_EQ(console::DosErrorText(c.number), c.text) << c.number;
}

TEST(DosErrorText, NumbersWithoutTextAreUndefined) {
  // 309 and -203 would hit 53's record if the number were taken as a byte; 128 and more count
  // as 127, and negative numbers have no text.
  for (int number : {0, 1, 6, 8, 54, 99, 101, 127, 128, 200, 309, 32767, -1, -203, -32768}) {
    // The byte arithmetic is 309 - 256 = 53 and -203 + 256 = 53. The values 6, 8, 54, 99 and 101
    // lie directly beside numbers that do have a text.
    EXPECT_EQ(console::DosErrorText(number), "Undefined error") << number;
  }
}

TEST(DosErrorFromErrno, SystemErrorsMapOntoTheNumbers) {
  // Several errors share a number, such as EACCES, EPERM and EISDIR with 75, so the mapping cannot
  // be reversed. Zero, meaning no error, also gives 127.
  const struct {
    int err;
    int number;
  } cases[] = {
      {0, 127},     {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 75},       {EPERM, 75},  {EROFS, 70},
      {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61},   {EMFILE, 78},       {ENFILE, 78}, {EBADF, 52},
      {EXDEV, 74},  {EIO, 57},    {EISDIR, 75},  {ENAMETOOLONG, 64}, {EINVAL, 82}, {ENOMEM, 7},
      {ENXIO, 68},  {ELOOP, 127}, {EAGAIN, 127},
  };
  for (const auto& c : cases) EXPECT_EQ(console::DosErrorFromErrno(c.err), c.number) << c.err;
}

}  // namespace
