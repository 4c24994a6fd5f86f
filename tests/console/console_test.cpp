/*
 * Checks what the console reports for scripted keys, mouse events, signals, tones and printing.
 * Each test builds its own HeadlessConsole, so nothing carries over between tests. What a test
 * puts on `input` is only queued: the console takes it in while waiting, so the tests call
 * WaitForInput once for each event, or WaitKey, before they query it.
 */
#include <gtest/gtest.h>

#include "common/headless_console.h"

using test_common::HeadlessConsole;

using console::Event;
using console::ExtendedKey;
using console::HitRecord;
using console::KeyCode;
namespace scan = console::scan;

namespace {

TEST(Keyboard, StuffKeysReplacesTheBufferAndDecodesExtendedKeys) {
  HeadlessConsole h;
  h.input.Type("ab");
  h.con.WaitForInput();
  h.con.WaitForInput();
  EXPECT_EQ(h.con.KeysPending(), 2);
  // The length 4 keeps the zero bytes, where a plain literal would end. The count is 2 before and
  // after, so reading "x" next is what shows that a and b are gone.
  h.con.StuffKeys(std::string("x\0;\0", 4));  // x, F1, and a lone 0 that is no key
  EXPECT_EQ(h.con.KeysPending(), 2);
  EXPECT_EQ(h.con.InKey(), "x");
  const std::string f1 = h.con.InKey();
  EXPECT_EQ(KeyCode(f1), -scan::kF1);
  EXPECT_EQ(h.con.InKey(), "");
}

TEST(Keyboard, AltHeldWhileAnAltKeyWaits) {
  HeadlessConsole h;
  h.input.Alt('f').Type("q");
  EXPECT_EQ(h.con.AltHeld(), 0);
  h.con.WaitForInput();
  EXPECT_EQ(h.con.AltHeld(), -1);
  EXPECT_EQ(KeyCode(h.con.InKey()), -33);  // Alt+F is scan code 33
  h.con.WaitForInput();
  EXPECT_EQ(h.con.AltHeld(), 0);
}

TEST(Keyboard, WaitKeyPresentsAndEndsWhenTheScriptIsUsedUp) {
  HeadlessConsole h;
  h.screen().WriteTextAt("hello", 1, 1, 7);
  h.input.MoveMouse(3, 3).Type("k");
  EXPECT_EQ(h.con.WaitKey(), "k");
  EXPECT_EQ(h.input.Presented().Text(1, 1, 5), "hello");
  // With the script used up the wait throws, so a test that asks for one key too many fails and
  // does not hang.
  EXPECT_THROW(h.con.WaitKey(), console::ScriptEnded);
}

TEST(Keyboard, KeyCodesAndAltScanCodes) {
  EXPECT_EQ(KeyCode(""), 0);
  EXPECT_EQ(KeyCode("\r"), 13);
  // Bytes above 127 must stay positive, because negative codes mean extended keys; read as a
  // signed char this one would give -3.
  EXPECT_EQ(KeyCode("\xFD"), 253);
  EXPECT_EQ(KeyCode(ExtendedKey(scan::kDown)), -80);
  EXPECT_EQ(console::AltScanCode('c'), scan::kAltC);
  EXPECT_EQ(console::AltScanCode('R'), scan::kAltR);
  EXPECT_EQ(console::AltScanCode('1'), 120);
  // The codes follow the keyboard's digit row, where 0 comes after 9: 1 is 120, 9 is 128, 0 is
  // 129.
  EXPECT_EQ(console::AltScanCode('0'), 129);
  EXPECT_EQ(console::LetterOfAltScan(33), 'F');
}

TEST(Keyboard, QuitSignalBecomesQuitRequested) {
  HeadlessConsole h;
  h.input.Push(Event::Quit(15));
  try {
    h.con.WaitKey();
    // Without this the test would pass if WaitKey returned normally.
    FAIL() << "no quit";
  } catch (const console::QuitRequested& q) {
    EXPECT_EQ(q.signal, 15);
  }
}

TEST(Mouse, NothingWithoutAMouse) {
  HeadlessConsole h;
  h.input.SetMouse(false);
  EXPECT_EQ(h.con.MouseInit(), 0);
  h.input.Press(5, 6);
  h.con.WaitForInput();
  int c = 9, r = 9, b = 9;
  h.con.MouseReadCell(c, r, b);
  EXPECT_EQ(c + r + b, 0);
}

TEST(Mouse, ButtonsPositionsAndPressCounts) {
  HeadlessConsole h;
  ASSERT_EQ(h.con.MouseInit(), -1);
  h.input.Press(5, 6).Release(5, 6).Press(7, 9, 2);
  for (int i = 0; i < 3; ++i) h.con.WaitForInput();
  int c = 0, r = 0, b = 0;
  h.con.MouseReadCell(c, r, b);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(c, 9);
  EXPECT_EQ(b, 2);
  int x = 0, y = 0;
  h.con.MouseReadPixels(x, y, b);
  // Pixels count from 0, 8 to a cell: column 9 gives (9 - 1) * 8 = 64 and row 7 gives 48.
  EXPECT_EQ(x, 64);
  EXPECT_EQ(y, 48);
  int state = 0, presses = 0;
  h.con.MousePresses(1, state, presses, x, y);
  EXPECT_EQ(presses, 1);
  // This is where button 1 went down, column 6 and row 5, not the pointer's present place.
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 32);
  h.con.MousePresses(1, state, presses, x, y);
  EXPECT_EQ(presses, 0) << "counted since the previous query";
  h.con.MouseMoveTo(9, 1);
  h.con.MouseReadCell(c, r, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 2);
}

TEST(Mouse, HitAreaTakesTheLastMatchingRecordAndItsIndex) {
  HeadlessConsole h;
  h.con.MouseInit();
  // The fields are top, left, bottom, right and code. Row 5, column 10 lies in the first two
  // records; row 8, column 30 only in the first; row 15, column 60 in none, which gives 0.
  const HitRecord table[] = {{1, 1, 10, 40, 7}, {5, 5, 6, 20, -1}, {20, 1, 20, 80, 3}};
  int row = 0, col = 0, button = -5, record = -5;
  h.input.MoveMouse(5, 10);
  h.con.WaitForInput();
  h.con.MouseHitArea(table, 3, row, col, button, record);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(button, -5) << "no button: button and record untouched";
  EXPECT_EQ(record, -5);
  h.input.Press(5, 10);
  h.con.WaitForInput();
  h.con.MouseHitArea(table, 3, row, col, button, record);
  EXPECT_EQ(button, 1);
  EXPECT_EQ(record, 2) << "overlapping: the later record, negative code gives its index";
  h.input.Release(5, 10).Press(8, 30, 2);
  h.con.WaitForInput();
  h.con.WaitForInput();
  h.con.MouseHitArea(table, 3, row, col, button, record);
  EXPECT_EQ(button, 2);
  EXPECT_EQ(record, 7);
  h.input.Release(8, 30, 2).Press(15, 60);
  h.con.WaitForInput();
  h.con.WaitForInput();
  h.con.MouseHitArea(table, 3, row, col, button, record);
  EXPECT_EQ(record, 0);
}

TEST(Console, DisplayKindToneAndPrinter) {
  HeadlessConsole h;
  EXPECT_EQ(h.con.DisplayKind(), 7);
  HeadlessConsole mono;
  mono.input.SetColours(false);
  EXPECT_EQ(mono.con.DisplayKind(), 6);

  h.con.Tone(450, 2);
  h.con.Tone(450, 2);
  EXPECT_EQ(h.input.Bells(), 1) << "at most one bell per 100 ms";
  h.clock.AdvanceMillis(150);
  h.con.Tone(450, 2);
  EXPECT_EQ(h.input.Bells(), 2);

  h.screen().WriteTextAt(console::Cp437("X² ok"), 1, 1, 7);
  h.screen().WriteTextAt(std::string(1, '\x07'), 2, 1, 7);
  int printer = 1;
  h.con.CopyScreenToPrinter(printer);
  EXPECT_EQ(printer, 1);
  const std::string& out = h.printer.Output();
  // The ² takes two bytes in UTF-8, so five cells print as six bytes.
  EXPECT_EQ(out.substr(0, 6), "X² ok");
  const std::string row1 = "X² ok" + std::string(75, ' ') + "\r\n";
  EXPECT_EQ(out.substr(0, row1.size()), row1);
  EXPECT_EQ(out.substr(row1.size(), 1), " ") << "control characters print as blanks";
}

TEST(Console, SendToPrinterCountsWhatWentOut) {
  HeadlessConsole h;
  int result = 0;
  h.con.SendToPrinter(1, "", result);
  EXPECT_EQ(result, -1);
  h.con.SendToPrinter(1, "Ready\r\n", result);
  EXPECT_EQ(result, -1);
  HeadlessConsole f;
  f.printer.FailAfter(4);
  f.con.SendToPrinter(1, "fourteen chars", result);
  // Here -1 means that everything went out and another number counts the characters sent; for
  // CopyScreenToPrinter below, -1 is the failure.
  EXPECT_EQ(result, 4);
  int printer = 1;
  f.con.CopyScreenToPrinter(printer);
  EXPECT_EQ(printer, -1);
}

}  // namespace
