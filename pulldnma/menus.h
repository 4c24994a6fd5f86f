// The menu bar on row 1 and its pull-down lists. The menus know nothing of commands: they work on
// the caller's two tables (texts and codes) and hand back menu and item numbers.
//
// Tables are indexed (row, menu): row 0 holds a menu's title, rows 1 on its items up to the first
// empty text; an item "-" is a separator. A title's code: high byte the position (from 0) of its
// hot letter, low byte the extra blank columns placed before it on the bar. An item's code: high
// byte the position of its hot letter, low byte non-zero when the item is disabled. Menus with an
// empty title take no part anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/attributes.h"
#include "console/console.h"

namespace pulldnma {

inline constexpr int kMenuRows = 16;  // rows 0-15: the title and up to 15 items
inline constexpr int kMenuCount = 9;  // menus 0-8
inline constexpr int kBarAttr = 112;  // bar and list body: black on light grey
inline constexpr int kFirstTitleZone = 3;

struct MenuTables {
  std::array<std::array<std::string, kMenuCount>, kMenuRows> text{};   // text[row][menu]
  std::array<std::array<std::int16_t, kMenuCount>, kMenuRows> code{};  // code[row][menu]
};

// The two hot letter attributes: on a normal row and on the highlighted one.
struct HotColors {
  int normal = console::attr::kHotLetter;
  int highlighted = console::attr::kHotLetterOnBar;
};

// The hot letter colours the command line asks for, compared in upper case anywhere in it:
// without "/NOHI" bright white; "/NOHI" red on the bar and lists and green on the highlighted
// row; "/NOHI" with "/B" no emphasis at all (the colour of the text around the letter).
HotColors HotColorsFor(std::string_view commandLine);

// One title's place on the bar.
struct TitlePlace {
  int menu = 0;
  int zoneStart = 0;  // P(menu): the zone runs from here to zoneStart + length + 1
  int length = 0;
  int hotColumn = 0;
  char hotLetter = 0;  // upper case
  int hotKey = 0;      // scan code of Alt+letter, 0 when the letter has none
  int ZoneEnd() const { return zoneStart + length + 1; }
};

// The places of every menu with a title, in menu order.
std::vector<TitlePlace> BarLayout(const MenuTables& tables);

// The hot key code of a letter: its place in the keyboard's rows of keys (the scan code of
// Alt+letter, Alt+digit 120-129), 0 when it has none.
int HotKeyCode(char letter);

class MenuBar {
 public:
  // commandLine: the program's arguments as one text (the hot letter switches are read from it).
  MenuBar(console::Console& con, std::string commandLine = {});

  // Writes the bar on row 1 in attribute 112 and recomputes the hot keys and colours.
  void DrawMenuBar(const MenuTables& tables);

  // Looks once at the last key, the mouse and the Alt key and returns at once: a menu number
  // when the user asked for a menu, else -1. May empty the last key, or set it to Escape.
  // At the idle bar F10 stands for Alt pressed and released alone (keyboard mode, first title
  // highlighted), and a plain hot letter opens its menu as Alt+letter does.
  int MenuBarPoll(std::string& lastKey, const MenuTables& tables);

  // Runs the pull-down list of the menu until a choice or a cancel and restores the screen.
  // menu and item come back as chosen; after a cancel lastKey is Escape. mode: always 0.
  void PullDown(const MenuTables& tables, int& menu, int& item, std::string& lastKey, int mode = 0);

  // A text for the status line while a menu's list is open (empty: the status line stays as
  // it is); the status line comes back when the list closes.
  void SetListStatus(std::function<std::string(int menu)> text) { listStatus_ = std::move(text); }

  bool KeyboardMode() const { return keyboardMode_; }
  int HighlightedTitle() const { return highlighted_; }
  const HotColors& Colors() const { return colors_; }

 private:
  struct List;
  const TitlePlace* PlaceOf(int menu) const;
  int MenuOfHotLetter(char upper) const;
  int NeighbourMenu(int menu, int step) const;
  void PaintHotLetters();
  void HighlightTitle(int index);
  void LeaveKeyboardMode(const MenuTables& tables);
  int KeyboardModeKey(std::string& lastKey, const MenuTables& tables);
  bool AltStep(std::string& lastKey, const MenuTables& tables);

  void OpenList(const MenuTables& tables, List& list);
  void CloseList(List& list);
  void ShowListStatus(List& list);
  void DrawItemRow(const MenuTables& tables, const List& list, int item, bool current);
  int StepItem(const MenuTables& tables, const List& list, int item, int step) const;
  int HotItem(const MenuTables& tables, const List& list, char upper) const;
  enum class Outcome { kOpen, kChoose, kCancel, kSwitch };
  Outcome ListKey(const MenuTables& tables, List& list, const std::string& key, int& target);
  Outcome ListMouse(const MenuTables& tables, List& list, int& target, bool& acted);

  console::Console& con_;
  std::string commandLine_;
  HotColors colors_;
  std::vector<TitlePlace> places_;

  int previousMenu_ = -1;
  bool altWasDown_ = false;
  bool altUsedForKey_ = false;
  bool keyArrived_ = false;
  bool keyboardMode_ = false;
  int highlighted_ = -1;  // index into places_ in keyboard mode
  bool altLatch_ = false;
  std::function<std::string(int menu)> listStatus_;
};

}  // namespace pulldnma
