// Print-outs compared line for line with expected files kept under tests/spreadma/ops/.
//
// An expected file holds one print line per line (UTF-8, LF). The line with the date and time
// can be left out of the comparison, for print-outs dated by the system's calendar. With
// OSTRELAN_REGENERATE=1 in the environment the file is written anew instead.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace tableops_test {

inline std::string ExpectedPath(const std::string& name) {
  return std::string(OSTRELAN_SOURCE_DIR) + "/tests/spreadma/ops/" + name;
}

// The print lines of a print-out (UTF-8), each checked to end in CR LF.
inline std::vector<std::string> PrintLines(const std::string& printout) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < printout.size()) {
    const std::size_t end = printout.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "the print-out ends without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(printout.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The title block's date and time (MM-DD-YYYY HH:MM:SS) made neutral.
inline std::string WithoutStamp(const std::string& line) {
  static const std::regex stamp("[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$");
  return std::regex_replace(line, stamp, "MM-DD-YYYY HH:MM:SS");
}

// Compares the print lines with the expected file; with ignoreStamp the date and time are not
// compared.
inline void ExpectPrintLines(const std::vector<std::string>& got, const std::string& name,
                             bool ignoreStamp = false) {
  const std::string path = ExpectedPath(name);
  const char* regenerate = std::getenv("OSTRELAN_REGENERATE");
  if (regenerate != nullptr && std::string(regenerate) == "1" && !ignoreStamp) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : got) out << line << '\n';
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing " << path << " (OSTRELAN_REGENERATE=1 writes it)";
  std::vector<std::string> want;
  for (std::string line; std::getline(in, line);) want.push_back(line);
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    std::string g = i < got.size() ? got[i] : "<no line>";
    std::string w = i < want.size() ? want[i] : "<no line>";
    if (ignoreStamp) {
      g = WithoutStamp(g);
      w = WithoutStamp(w);
    }
    EXPECT_EQ(g, w) << name << " line " << i + 1;
  }
}

}  // namespace tableops_test
