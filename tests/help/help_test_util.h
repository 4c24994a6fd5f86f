// Helpers for the help tests: help files written from plain lines, and a temporary directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/ostrelan-help-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Sub(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace help_test
