// Helpers for the help tests: help files written from plain lines; the temporary directory and
// file helpers of the common fixtures.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "dialogma/help_file.h"

namespace help_test {

// The help file holding these lines (code page 437 text), scrambled, each ended by CR LF.
inline std::string HelpFileOf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += dialogma::ScrambleHelpLine(l) + "\r\n";
  return out;
}

// n filler lines, none of them a topic name.
inline std::vector<std::string> Filler(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("filler line " + std::to_string(i));
  return lines;
}

// A topic: its name line, then its display lines "name 1" .. "name 16".
inline std::vector<std::string> Topic(const std::string& name) {
  std::vector<std::string> lines{name};
  for (int i = 1; i <= dialogma::kHelpTopicLines; ++i)
    lines.push_back(name + " " + std::to_string(i));
  return lines;
}

inline std::vector<std::string> Join(std::vector<std::string> a,
                                     const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::optional<dialogma::HelpTopicLines> Read(const std::string& file,
                                                    std::string_view topic) {
  std::istringstream in(file);
  return dialogma::ReadHelpTopic(in, topic);
}

using test_common::ReadFile;
using test_common::TempDir;
using test_common::WriteFile;

}  // namespace help_test
