// The whole program on the headless back end: a temporary directory as the current directory,
// the shell run with a script of events until it ends (Exit) or the script is used up.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "console/cp437.h"
#include "console/event.h"
#include "console/headless.h"
#include "ostrelan/shell.h"
#include "spreadma/data/table_file.h"

namespace shell_test {

inline const std::string kEsc(1, '\x1b');

class ShellRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrelan-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The help file the build made, found in the current directory as the program looks first.
    std::error_code ignored;
    std::filesystem::copy_file(std::string(OSTRELAN_BINARY_DIR) + "/Ostrelan.HLP", "Ostrelan.HLP",
                               ignored);
  }
  void TearDown() override {
    shell.reset();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Closes the introduction help and leaves the table's first call, which start-up makes
  // before it offers a recovery file.
  void LeaveIntroduction() { input.Key(kEsc).Key(kEsc); }
  // ... and the second time, to the idle menu bar.
  void ToIdleBar() {
    LeaveIntroduction();
    input.Key(kEsc);
  }
  void TypeEntry(const std::string& number) { input.Type(number + "\r"); }

  // Runs the program; true when it ended through Exit, false when the script was used up.
  bool Run(ostrelan::ShellOptions options = {}) {
    options.directory = ".";
    if (options.shell.empty()) options.shell = {"/bin/true"};
    shell = std::make_unique<ostrelan::Shell>(con, options);
    try {
      shell->Run();
      return true;
    } catch (const console::ScriptEnded&) {
      return false;
    }
  }

  static bool Exists(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0;
  }
  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The value of study row 1's p cell in a data file (NaN when the file does not load).
  static float FirstP(const std::string& name) {
    spreadma::TableData data;
    if (!spreadma::LoadTableFile(name, data).ok()) return std::nanf("");
    return data.values[1][spreadma::kP];
  }
  static void WriteStudyFile(const std::string& name, float p) {
    spreadma::TableData data = spreadma::TableData::Fresh(100);
    data.values[1][spreadma::kP] = p;
    data.origins[1][spreadma::kP] = spreadma::kTyped;
    std::string error;
    ASSERT_TRUE(ostrelan::RecoveryKeeper::WriteFile(data, name, error)) << error;
  }
  std::string Row(int r, int c1 = 1, int c2 = 80) {
    return console::Utf8FromCp437(con.screen().Text(r, c1, c2));
  }
  std::string ScreenText() {
    std::string all;
    for (int r = 1; r <= console::kRows; ++r) all += Row(r) + "\n";
    return all;
  }
  const spreadma::SharedVariables& Shared() { return shell->Shared(); }

  console::TestClock clock;
  console::HeadlessBackend input{clock};
  console::MemoryPrinter printer;
  console::Console con{input, clock, printer};
  std::unique_ptr<ostrelan::Shell> shell;

 private:
  std::string dir_;
  std::filesystem::path previous_;
};

}  // namespace shell_test
