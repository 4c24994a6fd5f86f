// Golden screens for the menus: the 25 rows of characters (UTF-8) and a plane of attributes
// (two hex digits a cell), compared with a file under tests/pulldnma/golden/. The file is
// written anew only when OSTRELAN_REGENERATE=1 is set.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"

inline std::string DumpScreen(const console::Screen& s) {
  std::string out;
  for (int r = 1; r <= console::kRows; ++r) out += console::Utf8FromCp437(s.RowText(r)) + "|\n";
  for (int r = 1; r <= console::kRows; ++r) {
    char buf[4];
    for (int c = 1; c <= console::kColumns; ++c) {
      std::snprintf(buf, sizeof buf, "%02X", s.At(r, c).attr);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

inline void ExpectGoldenScreen(const console::Screen& s, const std::string& name) {
  const std::string path = std::string(OSTRELAN_SOURCE_DIR) + "/tests/pulldnma/golden/" + name;
  const std::string now = DumpScreen(s);
  const char* regen = std::getenv("OSTRELAN_REGENERATE");
  if (regen != nullptr && std::string(regen) == "1") {
    std::ofstream(path, std::ios::binary) << now;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden screen " << path << " (run with OSTRELAN_REGENERATE=1)";
  std::stringstream want;
  want << in.rdbuf();
  if (want.str() == now) return;
  std::istringstream a(want.str()), b(now);
  std::string la, lb, diff;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, la));
    const bool moreB = static_cast<bool>(std::getline(b, lb));
    if (!moreA && !moreB) break;
    if (la != lb)
      diff += "line " + std::to_string(line) + "\n  want: " + la + "\n  got:  " + lb + "\n";
    la.clear();
    lb.clear();
  }
  ADD_FAILURE() << "screen differs from " << name << ":\n" << diff;
}
