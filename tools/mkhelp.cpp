// ostrelan_mkhelp SOURCE OUTPUT: writes the help file from the readable topic source.
//
// The source is checked first (16 lines per topic, at most 50 characters, nothing the help box
// would take for a control, every topic the program asks for present within the first 425
// lines); any fault is reported as SOURCE:LINE: message and the program fails, so a faulty
// source fails the build. The output is written to a temporary file and renamed into place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "dialogma/help_file.h"
#include "dialogma/help_source.h"

namespace {

bool ReadAll(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes the bytes to path through a temporary file beside it.
bool WriteSafely(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "ostrelan_mkhelp") << " SOURCE OUTPUT\n";
    return 2;
  }
  const std::filesystem::path source = argv[1];
  const std::filesystem::path output = argv[2];
  std::string text;
  if (!ReadAll(source, text)) {
    std::cerr << source.string() << ": cannot be read\n";
    return 1;
  }
  const dialogma::HelpBuild build = dialogma::BuildHelpFile(text, dialogma::kProgramHelpTopics);
  if (!build.errors.empty()) {
    for (const std::string& e : build.errors) {
      // "line N: ..." becomes "SOURCE:N: ..." as compilers report.
      std::string message = e.starts_with("line ") ? e.substr(5) : e;
      std::cerr << source.string() << ":" << message << "\n";
    }
    return 1;
  }
  if (!WriteSafely(output, build.file)) {
    std::cerr << output.string() << ": cannot be written\n";
    return 1;
  }
  return 0;
}
