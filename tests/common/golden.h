// Golden screens: the 80 x 25 characters and attributes of a screen compared with a file kept
// under tests/.
//
// The file holds 25 lines of the characters as UTF-8 (code page 437 glyphs, controls too), a line
// "--", 25 lines of the attributes as two hex digits per cell, and the cursor's line. A failed
// comparison lists the differing cells. With OSTRELAN_REGENERATE=1 in the environment the file is
// written anew from the screen instead (run on purpose, then read the diff before committing).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/screen.h"

namespace golden {

// The screen in the golden file's form.
inline std::string Dump(const console::Screen& s) {
  std::string out;
  for (int r = 1; r <= console::kRows; ++r) {
    out += console::Utf8FromCp437(s.RowText(r));
    out += '\n';
  }
  out += "--\n";
  char hex[3];
  for (int r = 1; r <= console::kRows; ++r) {
    for (int c = 1; c <= console::kColumns; ++c) {
      std::snprintf(hex, sizeof hex, "%02X", s.At(r, c).attr);
      out += hex;
    }
    out += '\n';
  }
  const console::Cursor& k = s.CursorState();
  out += "cursor " + std::to_string(k.row) + " " + std::to_string(k.col) +
         (k.visible ? " shown " : " hidden ") + std::to_string(k.startLine) + "-" +
         std::to_string(k.endLine) + "\n";
  return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Describes how two dumps differ: the rows whose characters differ (both versions) and the
// cells whose attributes differ (at most 20 of them).
inline std::string Difference(const std::string& want, const std::string& got) {
  const std::vector<std::string> a = Lines(want), b = Lines(got);
  std::ostringstream out;
  const std::size_t n = std::max(a.size(), b.size());
  int attrReports = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string x = i < a.size() ? a[i] : "<missing>";
    const std::string y = i < b.size() ? b[i] : "<missing>";
    if (x == y) continue;
    if (i < static_cast<std::size_t>(console::kRows)) {
      out << "row " << i + 1 << " characters:\n  want |" << x << "|\n  got  |" << y << "|\n";
    } else if (i > static_cast<std::size_t>(console::kRows) &&
               i <= static_cast<std::size_t>(2 * console::kRows)) {
      const int row = static_cast<int>(i) - console::kRows;
      for (int c = 0; c < console::kColumns && attrReports < 20; ++c) {
        const std::size_t at = static_cast<std::size_t>(2 * c);
        const std::string wa = at + 2 <= x.size() ? x.substr(at, 2) : "??";
        const std::string ga = at + 2 <= y.size() ? y.substr(at, 2) : "??";
        if (wa == ga) continue;
        out << "row " << row << " col " << c + 1 << " attribute: want " << wa << " got " << ga
            << "\n";
        ++attrReports;
      }
    } else {
      out << "line " << i + 1 << ":\n  want " << x << "\n  got  " << y << "\n";
    }
  }
  return out.str();
}

// Compares the screen with tests/<relativePath> (OSTRELAN_SOURCE_DIR is the source tree).
inline ::testing::AssertionResult Matches(const console::Screen& s,
                                          const std::string& relativePath) {
  const std::string path = std::string(OSTRELAN_SOURCE_DIR) + "/tests/" + relativePath;
  const std::string got = Dump(s);
  const char* regenerate = std::getenv("OSTRELAN_REGENERATE");
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << got;
    if (!file) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "written " << path;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return ::testing::AssertionFailure()
           << "no golden screen " << path << " (run with OSTRELAN_REGENERATE=1 to write it)\n"
           << got;
  }
  std::ostringstream want;
  want << file.rdbuf();
  if (want.str() == got) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << ":\n"
                                       << Difference(want.str(), got);
}

}  // namespace golden

// EXPECT_GOLDEN(screen, "spreadma/empty_window.golden")
#define EXPECT_GOLDEN(screen, relativePath) EXPECT_TRUE(::golden::Matches((screen), (relativePath)))
