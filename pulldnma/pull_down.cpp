// The pull-down list: a framed column of items under its title, run until a choice or a cancel.
#include <algorithm>
#include <cctype>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/event.h"
#include "pulldnma/menus.h"

namespace pulldnma {
namespace {

using console::attr::kGreyOnBlack;
constexpr int kDisabledAttr = console::attr::kDisabledItem;
constexpr int kShadowAttr = console::attr::kShadow;
constexpr int kCellUnits = 8;
constexpr int kWidestItem = 76;  // keeps the frame on the screen

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
int HighByte(std::int16_t code) {
  return (static_cast<std::uint16_t>(code) >> 8) & 0xFF;
}
bool Disabled(std::int16_t code) {
  return (static_cast<std::uint16_t>(code) & 0xFF) != 0;
}
const std::string kEnterKey(1, static_cast<char>(console::key::kEnter));
const std::string kEscapeKey(1, static_cast<char>(console::key::kEscape));

}  // namespace

// The state of the one open list. PullDown keeps a single List and reuses it when the user moves
// to another menu, with OpenList setting the geometry and the saved rectangle anew.
struct MenuBar::List {
  int menu = 0;
  int count = 0;  // items up to the first empty text
  int width = 0;  // the widest item
  int left = 0;   // L: the items' text column
  int right = 0;  // R
  bool drawn = false;
  console::SaveBuffer under;
  int saveBottom = 0, saveRight = 0;
  int current = 1;
  int shown = 0;           // the row highlighted on screen (0: none)
  // A release can only be told from a button that was never down by remembering that it was held;
  // ListMouse acts on the change from held to not held.
  bool leftSeen = false;   // the left button was seen held since the list opened or its release
  bool rightSeen = false;  // the right button was seen held
  int lastRow = -1, lastCol = -1;

  // Row 1 is the bar and row 2 the top of the frame, so item 1 is on row 3.
  int ItemAtRow(int row) const { return row - 2; }
  bool OnItems(int row, int col) const {
    return drawn && row >= 3 && row <= count + 2 && col >= left && col <= right;
  }
};

namespace {

const std::string& ItemText(const MenuTables& t, int menu, int item) {
  return t.text[static_cast<std::size_t>(item)][static_cast<std::size_t>(menu)];
}
std::int16_t ItemCode(const MenuTables& t, int menu, int item) {
  return t.code[static_cast<std::size_t>(item)][static_cast<std::size_t>(menu)];
}
bool Separator(const MenuTables& t, int menu, int item) {
  return ItemText(t, menu, item) == "-";
}
// Stricter than what the highlight needs: a disabled item can be made current, but it cannot be
// chosen.
bool Choosable(const MenuTables& t, int menu, int item) {
  return !Separator(t, menu, item) && !Disabled(ItemCode(t, menu, item));
}

}  // namespace

// Opens the list: its title highlighted, the rectangle under it saved, frame, items, separators,
// hot letters and shadow drawn, and the current item highlighted.
void MenuBar::OpenList(const MenuTables& tables, List& list) {
  console::Screen& s = con_.screen();
  // The menu must have a title, as place is used without a test. PullDown turns away a menu
  // without one, and the targets of a switch come from places_.
  const TitlePlace* place = PlaceOf(list.menu);
  s.ColorArea(1, place->zoneStart, 1, place->ZoneEnd(), kGreyOnBlack);
  list.count = 0;
  list.width = 0;
  while (list.count + 1 < kMenuRows && !ItemText(tables, list.menu, list.count + 1).empty()) {
    ++list.count;
    list.width =
        std::max(list.width, static_cast<int>(ItemText(tables, list.menu, list.count).size()));
  }
  list.width = std::min(list.width, kWidestItem);
  list.left = place->zoneStart;
  // A list too wide for its title's column moves left. With 80 columns, a width of 10 and a title
  // at 72, left becomes 68 and right 79, which puts the frame's right edge on column 80.
  if (list.left + list.width + 2 > console::kColumns)
    list.left = console::kColumns - 2 - list.width;
  list.right = list.left + list.width + 1;
  list.shown = 0;
  list.drawn = list.width > 0;
  int col = 0, row = 0, buttons = 0;
  con_.MouseReadCell(col, row, buttons);
  // A button still down from the press on the bar counts as held, so the user can press on a
  // title, drag to an item and let go there.
  list.leftSeen = (buttons & 1) != 0;
  list.lastRow = row;
  list.lastCol = col;
  // A menu without items shows only its highlighted title. Nothing was saved, and drawn stays
  // false so that CloseList restores nothing.
  if (!list.drawn) return;
  if (list.current < 1 || list.current > list.count) list.current = 1;
  if (Separator(tables, list.menu, list.current))
    list.current = StepItem(tables, list, list.current, 1);

  const int L = list.left, R = list.right, n = list.count;
  // The rectangle takes in the shadow too: one row below the frame's bottom at n + 3, and two
  // columns right of its edge at R + 1.
  list.saveBottom = std::min(n + 4, console::kRows);
  list.saveRight = std::min(R + 3, console::kColumns);
  con_.MouseHide();
  s.SaveArea(2, L - 1, list.saveBottom, list.saveRight, list.under);
  s.DrawFrame(2, L - 1, n + 3, R + 1, 1, kBarAttr);
  for (int i = 1; i <= n; ++i) {
    if (Separator(tables, list.menu, i)) {
      std::string line = console::Cp437("├");
      // The line covers columns L - 1 to R + 1, so its two end pieces replace the frame's sides on
      // this row.
      line += std::string(static_cast<std::size_t>(list.width + 2), '\xC4');
      line += console::Cp437("┤");
      s.WriteTextAt(line, i + 2, L - 1, kBarAttr);
    } else {
      DrawItemRow(tables, list, i, false);
    }
  }
  // The shadow is left out altogether when its two columns do not fit on the screen.
  if (R + 3 <= console::kColumns) {
    s.ColorArea(3, R + 2, n + 4, R + 3, kShadowAttr);
    s.ColorArea(n + 4, L + 1, n + 4, R + 1, kShadowAttr);
  }
  DrawItemRow(tables, list, list.current, true);
  con_.MouseShow();
}

// Draws one item's row: as the current item (attribute 7) or as a normal one (112, 120 when
// disabled), with its hot letter when the item is enabled.
void MenuBar::DrawItemRow(const MenuTables& tables, const List& list, int item, bool current) {
  if (item < 1 || item > list.count || Separator(tables, list.menu, item)) return;
  console::Screen& s = con_.screen();
  const std::string& text = ItemText(tables, list.menu, item);
  const std::int16_t code = ItemCode(tables, list.menu, item);
  std::string line = " " + text.substr(0, static_cast<std::size_t>(list.width));
  // Padding to width + 2 gives a blank on both sides and makes the highlight run the full width
  // between the frame's sides.
  line.resize(static_cast<std::size_t>(list.width + 2), ' ');
  const bool disabled = Disabled(code);
  const int attr = current ? kGreyOnBlack : disabled ? kDisabledAttr : kBarAttr;
  s.WriteTextAt(line, item + 2, list.left, attr);
  const int hot = HighByte(code);
  // The hot letter gets no colour when its position lies beyond the text or in the part cut off at
  // the list's width.
  if (!disabled && hot < static_cast<int>(text.size()) && hot < list.width) {
    const int col = list.left + 1 + hot;
    s.ColorArea(item + 2, col, item + 2, col, current ? colors_.highlighted : colors_.normal);
  }
}

// The item one step up (-1) or down (+1) from item, wrapping, passing over separators.
int MenuBar::StepItem(const MenuTables& tables, const List& list, int item, int step) const {
  if (list.count == 0) return 0;
  int next = item;
  for (int tries = 0; tries < list.count; ++tries) {
    // Items count from 1, so the modulo works on item - 1: in a list of 5, up from item 1 gives
    // ((0 - 1) % 5 + 5) % 5 + 1 = 5.
    next = ((next - 1 + step) % list.count + list.count) % list.count + 1;
    if (!Separator(tables, list.menu, next)) return next;
  }
  // Reached only when the list holds nothing but separators.
  return item;
}

// The next enabled item after the current one (wrapping once to item 1) whose hot letter is
// upper, or 0.
int MenuBar::HotItem(const MenuTables& tables, const List& list, char upper) const {
  for (int k = 1; k <= list.count; ++k) {
    // The search starts behind the current item and comes to it last: with item 3 of 5 current the
    // order is 4, 5, 1, 2, 3. Items that share a letter are therefore taken in turn.
    const int i = (list.current - 1 + k) % list.count + 1;
    if (!Choosable(tables, list.menu, i)) continue;
    const std::string& text = ItemText(tables, list.menu, i);
    const int hot = HighByte(ItemCode(tables, list.menu, i));
    if (hot < static_cast<int>(text.size()) && Upper(text[hot]) == upper) return i;
  }
  return 0;
}

// Undoes OpenList for list.menu, so it has to run before list.menu is changed to another menu.
void MenuBar::CloseList(List& list) {
  console::Screen& s = con_.screen();
  con_.MouseHide();
  if (list.drawn) s.RestoreArea(2, list.left - 1, list.saveBottom, list.saveRight, list.under);
  if (const TitlePlace* place = PlaceOf(list.menu))
    s.ColorArea(1, place->zoneStart, 1, place->ZoneEnd(), kBarAttr);
  con_.MouseShow();
  list.under.clear();
  list.drawn = false;
}

// Turns one key into an outcome and moves the highlight on the way. target is set only with
// kSwitch; kOpen means that the list goes on.
MenuBar::Outcome MenuBar::ListKey(const MenuTables& tables, List& list, const std::string& key,
                                  int& target) {
  int k = console::KeyCode(key);
  if (k < 0) {
    // Alt+letter is treated as the plain letter, so an item's hot letter works with Alt held or
    // not.
    if (const char letter = console::LetterOfAltScan(-k)) k = static_cast<unsigned char>(letter);
  }
  auto move = [&](int item) {
    DrawItemRow(tables, list, list.current, false);
    list.current = item;
    DrawItemRow(tables, list, list.current, true);
    return Outcome::kOpen;
  };
  if (k == console::key::kEnter) {
    // With no items, Enter chooses the menu itself, and the caller gets item 0.
    if (list.count == 0) {
      list.current = 0;
      return Outcome::kChoose;
    }
    return Choosable(tables, list.menu, list.current) ? Outcome::kChoose : Outcome::kOpen;
  }
  if (k == console::key::kEscape) return Outcome::kCancel;
  if (k > 0 && k != '-') {
    const int item = HotItem(tables, list, Upper(static_cast<char>(k)));
    if (item == 0) return Outcome::kOpen;
    move(item);
    // If Alt is down at the choice, the bar must not take its later release for Alt pressed alone;
    // AltStep clears the latch once Alt is up.
    altLatch_ = con_.AltHeld() != 0;
    return Outcome::kChoose;
  }
  // An empty list has no item to move to, and the modulo and item lookups below need at least one;
  // only the change to a neighbouring menu is left.
  if (list.count == 0 && k != -console::scan::kLeft && k != -console::scan::kRight)
    return Outcome::kOpen;
  switch (console::WheelAsArrow(-k)) {  // a wheel notch steps one item
    case console::scan::kUp:
      return move(StepItem(tables, list, list.current, -1));
    case console::scan::kDown:
      return move(StepItem(tables, list, list.current, 1));
    case console::scan::kHome:
      return move(Separator(tables, list.menu, 1) ? StepItem(tables, list, 1, 1) : 1);
    case console::scan::kEnd:
      return move(Separator(tables, list.menu, list.count) ? StepItem(tables, list, list.count, -1)
                                                           : list.count);
    case console::scan::kLeft:
      target = NeighbourMenu(list.menu, -1);
      return Outcome::kSwitch;
    case console::scan::kRight:
      target = NeighbourMenu(list.menu, 1);
      return Outcome::kSwitch;
    default:
      return Outcome::kOpen;
  }
}

// One look at the mouse: a press or a drag on the items moves the current item, one over another
// title opens that menu, the right button cancels when released, and the left button's release
// after it was held chooses (on the items), keeps the list open (on the bar) or cancels.
MenuBar::Outcome MenuBar::ListMouse(const MenuTables& tables, List& list, int& target,
                                    bool& acted) {
  int state = 0, presses = 0, x = 0, y = 0, buttons = 0;
  con_.MousePresses(1, state, presses, x, y);
  // When a press was counted, x and y come from MousePresses; otherwise the pointer's present
  // position is read, so that a drag can be followed.
  if (presses == 0) con_.MouseReadPixels(x, y, buttons);
  // The mouse position is in units of 8 per cell: x = 16 is column 3, y = 0 is row 1.
  const int col = x / kCellUnits + 1, row = y / kCellUnits + 1;
  const bool moved = row != list.lastRow || col != list.lastCol;
  list.lastRow = row;
  list.lastCol = col;
  const bool left = (state & 1) != 0, right = (state & 2) != 0;
  // Tells PullDown that something changed, so it looks again at once instead of waiting for input.
  acted = presses > 0 || moved || left != list.leftSeen || right != list.rightSeen;
  if (left) {
    list.leftSeen = true;
    // A button held still does nothing, so keys can move the highlight without the resting pointer
    // pulling it back.
    if (presses > 0 || moved) {
      if (list.OnItems(row, col)) {
        const int item = list.ItemAtRow(row);
        if (!Separator(tables, list.menu, item) && item != list.current) {
          DrawItemRow(tables, list, list.current, false);
          list.current = item;
          DrawItemRow(tables, list, list.current, true);
        }
      } else if (row == 1) {
        for (const TitlePlace& t : places_)
          if (col >= t.zoneStart && col <= t.ZoneEnd() && t.menu != list.menu) {
            target = t.menu;
            return Outcome::kSwitch;
          }
      }
    }
  }
  if (right) {
    list.rightSeen = true;
  } else if (list.rightSeen) {
    list.rightSeen = false;
    return Outcome::kCancel;
  }
  if (!left && list.leftSeen) {
    list.leftSeen = false;
    if (list.drawn && row >= 3 && row <= list.count + 2 && col >= list.left && col <= list.right)
      return ListKey(tables, list, kEnterKey, target);
    // Letting go on the bar leaves the list open for a second click; a menu without items is
    // chosen at once as item 0.
    if (row == 1) return list.count > 0 ? Outcome::kOpen : ListKey(tables, list, kEnterKey, target);
    return Outcome::kCancel;
  }
  return Outcome::kOpen;
}

void MenuBar::PullDown(const MenuTables& tables, int& menu, int& item, std::string& lastKey,
                       int mode) {
  (void)mode;  // the list is always modal
  console::Screen& s = con_.screen();
  s.ShowCursor(false);
  console::SaveBuffer bar;
  // Row 1 is saved before DrawMenuBar rewrites it, so the caller gets back the row it had.
  s.SaveArea(1, 1, 1, console::kColumns, bar);
  DrawMenuBar(tables);
  int videoMode = 0, page = 0, pageSize = 0, rows = console::kRows, columns = console::kColumns;
  con_.VideoModeInfo(videoMode, page, pageSize, rows, columns);
  con_.MouseConfine(1, 1, rows, console::kColumns);
  if (PlaceOf(menu) == nullptr) {
    lastKey = kEscapeKey;
    s.RestoreArea(1, 1, 1, console::kColumns, bar);
    return;
  }
  // The caller's item belongs to the menu used last, which may not be the one opened now. If menu
  // 2 was last with item 4, opening menu 1 starts at item 1, and moving on to menu 2 starts at
  // item 4 again.
  const int startMenu = previousMenu_;
  const int startItem = item;
  if (menu != previousMenu_ || item == 0) item = 1;

  List list;
  list.menu = menu;
  list.current = item;
  OpenList(tables, list);
  while (true) {
    int target = -1;
    bool acted = false;
    // The mouse is looked at first, and a key is read only if the mouse left the list open; a key
    // not read stays for a later round.
    Outcome outcome = ListMouse(tables, list, target, acted);
    if (outcome == Outcome::kOpen) {
      std::string key = con_.InKey();
      if (!key.empty()) {
        acted = true;
        lastKey = key;
        outcome = ListKey(tables, list, key, target);
      }
    }
    if (outcome == Outcome::kSwitch) {
      CloseList(list);
      list.menu = target;
      list.current = target == startMenu && startItem != 0 ? startItem : 1;
      OpenList(tables, list);
      continue;
    }
    if (outcome == Outcome::kChoose) break;
    if (outcome == Outcome::kCancel) {
      lastKey = kEscapeKey;
      break;
    }
    // Waits only after a round in which neither mouse nor keyboard did anything.
    if (!acted) con_.WaitForInput();
  }
  // After a cancel too, menu and item tell where the user was; only the Escape in lastKey marks
  // the cancel.
  menu = list.menu;
  item = list.current;
  // The list closes before row 1 is restored, because CloseList recolours the title on that row.
  CloseList(list);
  con_.MouseHide();
  s.RestoreArea(1, 1, 1, console::kColumns, bar);
  con_.MouseShow();
  previousMenu_ = menu;
}

}  // namespace pulldnma
