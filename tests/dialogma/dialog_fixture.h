// A console on the headless back end for driving dialogs, and helpers to find the box a dialog
// drew and to read its cells.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "console/scheme.h"
#include "dialogma/dialog.h"

namespace dialog_test {

inline constexpr int kColour = 7;
inline constexpr int kMono = 6;

// A dialog box as found on the screen: its frame's corners.
struct Box {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Box&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "rows " << b.top << "-" << b.bottom << ", columns " << b.left << "-" << b.right;
}

// A fresh directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/ostrelan-dialogs-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void Touch(const std::string& name) const { std::ofstream(path_ / name) << "1\r\n"; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

class DialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    con.MouseInit();
    UseScheme(kColour);
  }
  void UseScheme(int displayKind) {
    con.scheme() = console::ColorScheme::ForDisplayKind(displayKind);
  }

  console::Screen& screen() { return con.screen(); }
  // Characters of row r, columns c1..c2, as UTF-8.
  std::string Text(int r, int c1, int c2) {
    return console::Utf8FromCp437(screen().Text(r, c1, c2));
  }
  int Ch(int r, int c) { return screen().At(r, c).ch; }
  int Attr(int r, int c) { return screen().At(r, c).attr; }

  // Runs fn until it returns (false) or until the script is used up while the dialog waits
  // (true): the dialog is then still on the screen to be looked at.
  bool RunsOut(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const console::ScriptEnded&) {
      return true;
    }
    return false;
  }

  // The box of the dialog in front: the lowest row that holds a separator ├───┤ gives its
  // bottom (two rows further down) and its sides; the top is the row above its left side's │.
  Box FindBox() {
    for (int r = console::kRows; r >= 1; --r) {
      for (int c = 1; c <= console::kColumns; ++c) {
        if (Ch(r, c) != 0xC3) continue;
        int e = c + 1;
        while (e <= console::kColumns && Ch(r, e) == 0xC4) ++e;
        if (e > console::kColumns || Ch(r, e) != 0xB4) continue;
        int top = r - 1;
        while (top > 1 && Ch(top, c) == 0xB3) --top;
        return {top, c, r + 2, e};
      }
    }
    return {};
  }

  // Whether the box has the shadow: dark grey below it (from three columns in) and on the two
  // columns right of it (from one row down), and nowhere next to those.
  bool HasShadow(const Box& b) {
    const bool below = Attr(b.bottom + 1, b.left + 3) == 8 && Attr(b.bottom + 1, b.right + 1) == 8;
    const bool beside = Attr(b.top + 1, b.right + 1) == 8 && Attr(b.bottom, b.right + 2) == 8;
    const bool notBefore = Attr(b.bottom + 1, b.left + 2) != 8 && Attr(b.top, b.right + 1) != 8;
    return below && beside && notBefore;
  }

  // The column of the first cell of row r that starts the text (UTF-8), or 0.
  int FindOnRow(int r, const std::string& utf8) {
    const std::string row = screen().RowText(r);
    const auto at = row.find(console::Cp437(utf8));
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
  // The row holding the text between columns 1 and 80, or 0.
  int FindRow(const std::string& utf8) {
    for (int r = 1; r <= console::kRows; ++r)
      if (FindOnRow(r, utf8) != 0) return r;
    return 0;
  }

  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
};

}  // namespace dialog_test
