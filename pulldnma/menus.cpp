/*
 * Draws the menu bar on row 1 and works out, one poll at a time, whether the user has asked for a
 * menu. BarLayout turns the title row of the tables into places_, which drawing, mouse hits, hot
 * letters and keyboard mode all read. A poll tries the last key, then the mouse, then the Alt and
 * F10 handling, then the keys of keyboard mode, and stops at the first menu found. The Alt flags,
 * keyboardMode_ and highlighted_ carry over between polls, since an Alt release shows only against
 * the poll before it.
 */
#include "pulldnma/menus.h"

#include <algorithm>
#include <cctype>

#include "console/attributes.h"
#include "console/event.h"

namespace pulldnma {
namespace {

using console::attr::kGreyOnBlack;

// The keyboard's rows of keys; a letter's place (from 1) is its scan code.
constexpr std::string_view kKeyRows = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

// The cast matters for characters above 127: char may be signed, and toupper is defined only for
// unsigned char values and EOF.
char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

int HighByte(std::int16_t code) {
  return (static_cast<std::uint16_t>(code) >> 8) & 0xFF;
}
int LowByte(std::int16_t code) {
  return static_cast<std::uint16_t>(code) & 0xFF;
}

}  // namespace

HotColors HotColorsFor(std::string_view commandLine) {
  std::string upper(commandLine);
  for (char& c : upper) c = Upper(c);
  const bool noHi = upper.find("/NOHI") != std::string::npos;
  // "/B" changes the result only together with "/NOHI"; alone it leaves the bright colours.
  const bool plain = upper.find("/B") != std::string::npos;
  if (!noHi) return {console::attr::kHotLetter, console::attr::kHotLetterOnBar};
  if (!plain) return {console::attr::kNoHiHotLetter, console::attr::kNoHiHotLetterOnBar};
  return {kBarAttr, kGreyOnBlack};
}

int HotKeyCode(char letter) {
  const char u = Upper(letter);
  if (u == ' ') return 0;
  const std::size_t at = kKeyRows.find(u);
  if (at == std::string_view::npos) return 0;
  const int p = static_cast<int>(at) + 1;
  // Q is at place 16, its own scan code; the digits stand at 1 to 10, so "1" gives 1 + 119 = 120
  // and "0" gives 129.
  return p >= 16 ? p : p + 119;
}

std::vector<TitlePlace> BarLayout(const MenuTables& tables) {
  std::vector<TitlePlace> places;
  int p = kFirstTitleZone;
  int previousLength = -1;
  for (int m = 0; m < kMenuCount; ++m) {
    const std::string& title = tables.text[0][m];
    if (title.empty()) continue;
    const std::int16_t code = tables.code[0][m];
    // A zone is the title plus a blank on each side. A first title of 4 letters fills columns 3 to
    // 8, so the next one, with low byte 0, starts at 3 + 0 + 4 + 2 = 9. The low byte counts from
    // the second title on.
    if (previousLength >= 0) p += LowByte(code) + previousLength + 2;
    TitlePlace t;
    t.menu = m;
    t.zoneStart = p;
    t.length = static_cast<int>(title.size());
    // A position past the end of the title falls back to its last letter, so the index below stays
    // in range.
    const int hot = std::min(HighByte(code), t.length - 1);
    t.hotColumn = p + 1 + hot;
    t.hotLetter = Upper(title[static_cast<std::size_t>(hot)]);
    t.hotKey = HotKeyCode(t.hotLetter);
    places.push_back(t);
    previousLength = t.length;
  }
  return places;
}

// colors_ is built from the member commandLine_, not the moved-from parameter; this relies on
// commandLine_ being declared before colors_ in the class.
MenuBar::MenuBar(console::Console& con, std::string commandLine)
    : con_(con), commandLine_(std::move(commandLine)), colors_(HotColorsFor(commandLine_)) {}

void MenuBar::DrawMenuBar(const MenuTables& tables) {
  places_ = BarLayout(tables);
  colors_ = HotColorsFor(commandLine_);
  std::string bar(console::kColumns, ' ');
  for (const TitlePlace& t : places_) {
    const std::string& title = tables.text[0][t.menu];
    for (int i = 0; i < t.length; ++i) {
      const int col = t.zoneStart + 1 + i;
      if (col >= 1 && col <= console::kColumns) bar[col - 1] = title[i];
    }
  }
  con_.MouseHide();
  con_.screen().WriteTextAt(bar, 1, 1, kBarAttr);
  con_.MouseShow();
}

// The pointer goes into places_ and is good only until the next layout; null means the menu has no
// title.
const TitlePlace* MenuBar::PlaceOf(int menu) const {
  for (const TitlePlace& t : places_)
    if (t.menu == menu) return &t;
  return nullptr;
}

int MenuBar::MenuOfHotLetter(char upper) const {
  for (const TitlePlace& t : places_)
    if (t.hotLetter == upper) return t.menu;
  return -1;
}

int MenuBar::NeighbourMenu(int menu, int step) const {
  const int n = static_cast<int>(places_.size());
  for (int i = 0; i < n; ++i)
    if (places_[i].menu == menu) return places_[((i + step) % n + n) % n].menu;
  return places_.empty() ? menu : places_.front().menu;
}

void MenuBar::PaintHotLetters() {
  for (const TitlePlace& t : places_)
    con_.screen().ColorArea(1, t.hotColumn, 1, t.hotColumn, colors_.normal);
}

// Keyboard mode: the previous title back in the bar's colours, the new one highlighted.
void MenuBar::HighlightTitle(int index) {
  // index counts places_, not menus, so the two differ once a menu without a title comes before
  // it.
  console::Screen& s = con_.screen();
  if (highlighted_ >= 0 && highlighted_ < static_cast<int>(places_.size())) {
    const TitlePlace& old = places_[highlighted_];
    s.ColorArea(1, old.zoneStart, 1, old.ZoneEnd(), kBarAttr);
    s.ColorArea(1, old.hotColumn, 1, old.hotColumn, colors_.normal);
  }
  highlighted_ = index;
  if (index < 0 || index >= static_cast<int>(places_.size())) return;
  const TitlePlace& t = places_[index];
  s.ColorArea(1, t.zoneStart, 1, t.ZoneEnd(), kGreyOnBlack);
  s.ColorArea(1, t.hotColumn, 1, t.hotColumn, colors_.highlighted);
}

void MenuBar::LeaveKeyboardMode(const MenuTables& tables) {
  keyboardMode_ = false;
  highlighted_ = -1;
  // DrawMenuBar writes the whole row in the bar's attribute, which also wipes the hot letter
  // colours and the highlight.
  DrawMenuBar(tables);
}

// The Alt key's part of a poll (Alt held with the letters shown, Alt released alone or after
// keys), and F10, which stands for Alt pressed and released alone. True when the last key was
// used up here.
bool MenuBar::AltStep(std::string& lastKey, const MenuTables& tables) {
  // The latch is set when a list item was chosen by letter with Alt still down. Until Alt is up
  // its state is ignored, or that release would switch on keyboard mode.
  if (altLatch_) {
    if (con_.AltHeld() == 0) altLatch_ = false;
    altWasDown_ = false;
    return false;
  }
  if (console::KeyCode(lastKey) == -console::scan::kF10) {
    if (keyboardMode_) {
      LeaveKeyboardMode(tables);
      lastKey = std::string(1, static_cast<char>(console::key::kEscape));
    } else {
      PaintHotLetters();
      con_.screen().ShowCursor(false);
      keyboardMode_ = true;
      highlighted_ = -1;
      HighlightTitle(0);
      lastKey.clear();
    }
    return true;
  }
  const bool altDown = con_.AltHeld() != 0;
  if (altDown) {
    if (!altWasDown_) {
      if (!keyboardMode_) {
        PaintHotLetters();
        con_.screen().ShowCursor(false);
      }
      altUsedForKey_ = false;
      keyArrived_ = false;
    }
    if (!lastKey.empty()) altUsedForKey_ = true;
  } else if (altWasDown_) {
    if (!lastKey.empty()) keyArrived_ = true;
    // Alt counts as pressed alone only if no key came with it or is waiting. Otherwise the bar
    // goes back to normal, and Escape is reported only when there is no real key to hand on.
    if (con_.KeysPending() > 0 || keyboardMode_ || keyArrived_ || altUsedForKey_) {
      LeaveKeyboardMode(tables);
      if (con_.KeysPending() == 0 && lastKey.empty())
        lastKey = std::string(1, static_cast<char>(console::key::kEscape));
    } else {
      keyboardMode_ = true;
      highlighted_ = -1;
      HighlightTitle(0);
    }
  }
  altWasDown_ = altDown;
  return false;
}

// A key in keyboard mode: returns the menu chosen, or -1.
int MenuBar::KeyboardModeKey(std::string& lastKey, const MenuTables& tables) {
  int k = console::KeyCode(lastKey);
  if (lastKey.size() == 1) k = static_cast<unsigned char>(Upper(lastKey[0]));
  const int n = static_cast<int>(places_.size());
  if (n == 0) {
    LeaveKeyboardMode(tables);
    return -1;
  }
  if (k == console::key::kEnter || k == -console::scan::kUp || k == -console::scan::kDown) {
    lastKey.clear();
    return places_[std::clamp(highlighted_, 0, n - 1)].menu;
  }
  if (k >= 32 && k <= 255) {
    const int m = MenuOfHotLetter(static_cast<char>(k));
    if (m >= 0) {
      lastKey.clear();
      return m;
    }
    // A character that is no hot letter ends keyboard mode but stays in lastKey for the caller.
    LeaveKeyboardMode(tables);
    return -1;
  }
  if (k == -console::scan::kLeft || k == -console::scan::kRight) {
    // Going left is n - 1 steps to the right, which avoids a negative modulo.
    const int step = k == -console::scan::kLeft ? n - 1 : 1;
    HighlightTitle((std::max(highlighted_, 0) + step) % n);
    return -1;
  }
  LeaveKeyboardMode(tables);
  return -1;
}

int MenuBar::MenuBarPoll(std::string& lastKey, const MenuTables& tables) {
  if (places_.empty()) places_ = BarLayout(tables);
  int choice = -1;
  const int k = console::KeyCode(lastKey);
  // KeyCode gives extended keys as negative scan codes: Alt+F arrives as -33 and matches the
  // hotKey 33.
  if (lastKey.size() == 2 && k < 0) {
    for (const TitlePlace& t : places_)
      if (t.hotKey != 0 && t.hotKey == -k) choice = t.menu;
  } else if (lastKey.size() == 1 && !keyboardMode_ && k >= 32) {
    choice = MenuOfHotLetter(Upper(lastKey[0]));  // a plain hot letter at the idle bar
    if (choice >= 0) lastKey.clear();
  }
  if (choice < 0) {
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    if (buttons != 0 && row == 1)
      for (const TitlePlace& t : places_)
        if (col >= t.zoneStart && col <= t.ZoneEnd()) choice = t.menu;
  }
  if (choice < 0 && AltStep(lastKey, tables)) return -1;
  if (choice < 0 && keyboardMode_ && !lastKey.empty()) choice = KeyboardModeKey(lastKey, tables);
  if (choice < 0) return -1;
  // Each way of choosing a menu ends here, so the list starts from a plain bar with keyboard mode
  // off.
  keyboardMode_ = false;
  highlighted_ = -1;
  DrawMenuBar(tables);
  con_.screen().ShowCursor(true);
  return choice;
}

}  // namespace pulldnma
