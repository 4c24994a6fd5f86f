// A viewer on the headless console, over files the tests write, with helpers to read the
// window's rows. The window stands where the shell puts it: frame corner (4, 5), 71 columns of
// 19 rows, attribute 112.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/temp_dir.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "viewfima/viewer.h"

namespace viewer_test {

inline constexpr int kTop = 4, kLeft = 5, kWidth = 71, kRows = 19, kAttr = 112;

// Calls a hook before the event with the given number (counted from 1) is handed over, so a
// test can change the file while it is viewed.
class HookedBackend final : public console::Backend {
 public:
  explicit HookedBackend(console::HeadlessBackend& inner) : inner_(inner) {}
  void Present(const console::Screen& s) override { inner_.Present(s); }
  std::optional<console::Event> NextEvent(std::optional<int> timeoutMs) override {
    auto e = inner_.NextEvent(timeoutMs);
    if (e && ++events_ == hookAt && hook) hook();
    return e;
  }
  void Polled() override { inner_.Polled(); }
  bool HasColours() const override { return true; }
  bool HasMouse() const override { return true; }
  void Bell() override {}
  // Calls fn before the at-th event from now on.
  void Hook(int at, std::function<void()> fn) {
    events_ = 0;
    hookAt = at;
    hook = std::move(fn);
  }

 private:
  console::HeadlessBackend& inner_;
  int events_ = 0;
  int hookAt = 0;
  std::function<void()> hook;
};

class ViewerTest : public ::testing::Test {
 protected:
  test_common::TempCwd dir;
  console::TestClock clock;
  console::HeadlessBackend script{clock};
  HookedBackend backend{script};
  console::MemoryPrinter printer;
  console::Console con{backend, clock, printer};
  viewfima::TextViewer viewer;
  int attribute = kAttr;
  int width = kWidth, rows = kRows, strip = 0;

  void SetUp() override {
    con.MouseInit();
    // Something to be restored under the window.
    for (int r = 1; r <= console::kRows; ++r)
      con.screen().WriteTextAt(std::string(80, '.'), r, 1, 7);
  }

  // Views the file with the keys scripted so far and Esc after them; false if the script ran
  // out first.
  bool View(std::string name) {
    con.screen().Locate(kTop, kLeft);
    int mode = 0;
    viewer.ViewText(con, name, width, rows, attribute, strip, mode);
    return true;
  }
  // Views the file with the keys scripted so far and no Esc: the window stays on the screen
  // as the last key left it.
  void ViewAndStop(const std::string& name) { EXPECT_THROW(View(name), console::ScriptEnded); }
  // Window row i (1..rows) as UTF-8.
  std::string Row(int i) {
    return console::Utf8FromCp437(con.screen().Text(kTop + i, kLeft + 1, kLeft + width));
  }
  // Window row i without trailing blanks.
  std::string Line(int i) {
    std::string r = Row(i);
    r.erase(r.find_last_not_of(' ') + 1);
    return r;
  }
  std::string Title() {
    return console::Utf8FromCp437(con.screen().Text(kTop, kLeft, kLeft + width + 1));
  }
  std::string Bottom() {
    return console::Utf8FromCp437(con.screen().Text(kTop + rows + 1, kLeft, kLeft + width + 1));
  }
  // The right border, rows 1..rows, as UTF-8.
  std::string RightBorder() {
    std::string s;
    for (int i = 1; i <= rows; ++i) {
      s +=
          console::Utf8FromCp437(con.screen().Text(kTop + i, kLeft + width + 1, kLeft + width + 1));
    }
    return s;
  }
  int Attr(int row, int col) { return con.screen().At(kTop + row, kLeft + col).attr; }
  // Scripts F6, the text typed into the search box and Enter.
  void Search(const std::string& text) { script.Ext(console::scan::kF6).Type(text).Key("\r"); }
};

// "line 1\n" ... "line n\n".
inline std::string NumberedLines(int n, const char* end = "\n") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + end;
  return s;
}

}  // namespace viewer_test
