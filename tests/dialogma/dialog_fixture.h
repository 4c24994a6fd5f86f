// A console on the headless back end for driving dialogs, and helpers to find the box a dialog
// drew and to read its cells.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/headless_console.h"
#include "common/temp_dir.h"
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
using TempDir = test_common::TempCwd;

class DialogTest : public ::testing::Test, public test_common::HeadlessConsole {
 public:
  void SetUp() override {
    con.MouseInit();
    UseScheme(kColour);
  }
  void UseScheme(int displayKind) {
    con.scheme() = console::ColorScheme::ForDisplayKind(displayKind);
  }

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

  console::HeadlessBackend& be = input;
};

}  // namespace dialog_test
