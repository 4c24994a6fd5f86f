// Input events as the back ends deliver them, and the program's key texts.
//
// A key text is what a PC key read gives: one character, or code 0 followed by the scan code for
// an extended key. Decoded, an extended key is the negative of its scan code (Up -72, F1 -59).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// PC scan codes of the extended keys the program uses.
namespace scan {
inline constexpr int kShiftTab = 15;
inline constexpr int kAltR = 19;
inline constexpr int kAltC = 46;
inline constexpr int kF1 = 59;  // F1..F10 are 59..68
inline constexpr int kF2 = 60;
inline constexpr int kF3 = 61;
inline constexpr int kF4 = 62;
inline constexpr int kF5 = 63;
inline constexpr int kF6 = 64;  // the viewer's search; the table's more results
inline constexpr int kF7 = 65;
inline constexpr int kF8 = 66;
inline constexpr int kF9 = 67;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kInsert = 82;
inline constexpr int kDelete = 83;
inline constexpr int kCtrlLeft = 115;
inline constexpr int kCtrlRight = 116;
inline constexpr int kCtrlEnd = 117;
inline constexpr int kCtrlPgDn = 118;
inline constexpr int kCtrlHome = 119;
inline constexpr int kAlt1 = 120;  // Alt+1..Alt+9, Alt+0 are 120..129
inline constexpr int kCtrlPgUp = 132;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
// Not PC keys: the mouse wheel's notches, delivered as extended keys so that each loop's key
// dispatch takes them (the table scrolls three rows, the viewer three lines, a list one item);
// a loop that does not know them passes them by as any key it has no use for.
inline constexpr int kWheelUp = 240;
inline constexpr int kWheelDown = 241;
// Not a PC key either: a pasted block of cells (tabs or line ends in a paste) waits for the
// table in the console (Console::TakePastedBlock).
inline constexpr int kPastedBlock = 242;
}  // namespace scan

// Character codes of the plain keys the program names.
namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kCtrlE = 5;  // Edit > Study Label
inline constexpr int kBlank = 32;
}  // namespace key

// The key text of an extended key: "\0" followed by the scan code.
std::string ExtendedKey(int scanCode);
// Scan code of Alt+letter (either case) or Alt+digit; 0 for any other character.
int AltScanCode(char c);
// The letter or digit whose Alt form has this scan code, or 0.
char LetterOfAltScan(int scanCode);
// A wheel notch as the arrow key that moves one step the same way; any other scan code as it is.
int WheelAsArrow(int scanCode);
// A key text as a number: "" -> 0, one character -> its code (0-255), extended -> -scan code.
int KeyCode(std::string_view keyText);

enum class MouseAction : std::uint8_t { Press, Release, Move };

struct KeyEvent {
  std::string text;  // key text as above
  bool alt = false;  // typed with Alt held (AltHeld is true while it waits)
  bool operator==(const KeyEvent&) const = default;
};

struct MouseEvent {
  MouseAction action = MouseAction::Move;
  int button = 0;  // 1 left, 2 right, 3 middle; 0 for motion with no button
  int row = 1;     // cell, from 1
  int col = 1;
  bool operator==(const MouseEvent&) const = default;
};

struct Event {
  // Resize: the terminal changed size (the back end repaints). Quit: a hang-up or termination
  // signal arrived; the console turns it into QuitRequested so the program can end in order.
  // Paste: a bracketed paste's text (in key.text, code page 437, tabs as 9 and each line end as
  // 10, no other control characters).
  enum class Type : std::uint8_t { Key, Mouse, Resize, Quit, Paste };
  int signal = 0;  // with Quit: the signal number
  Type type = Type::Key;
  KeyEvent key;
  MouseEvent mouse;
  bool operator==(const Event&) const = default;

  static Event Key(std::string text, bool alt = false) {
    Event e;
    e.type = Type::Key;
    e.key = {std::move(text), alt};
    return e;
  }
  static Event Mouse(MouseAction action, int button, int row, int col) {
    Event e;
    e.type = Type::Mouse;
    e.mouse = {action, button, row, col};
    return e;
  }
  static Event Paste(std::string text) {
    Event e;
    e.type = Type::Paste;
    e.key.text = std::move(text);
    return e;
  }
  static Event Resize() {
    Event e;
    e.type = Type::Resize;
    return e;
  }
  static Event Quit(int signalNumber) {
    Event e;
    e.type = Type::Quit;
    e.signal = signalNumber;
    return e;
  }
};

}  // namespace console
