#include "ostrelan/menu_tables.h"

#include <string_view>

#include "console/cp437.h"

namespace ostrelan {
namespace {

struct Entry {
  int menu;
  int row;
  std::string_view text;  // UTF-8
  std::int16_t code;
};

// The low byte of an item's code: 1 shows the item disabled.
constexpr std::int16_t kDisabled = 1;

// Row 0 of a menu is its title; the hot letter is the first character unless the code's high
// byte gives its position. Help's title code 17 places it 17 columns further right.
constexpr Entry kEntries[] = {
    {0, 0, "File", 0},
    {0, 1, "New Data", 0},
    {0, 2, "Open Data ... ", 0},
    {0, 3, "Open Text ... ", 1280},
    {0, 4, "Save      ", 0},
    {0, 5, "Save As ...", 1280},
    {0, 6, "-", 0},
    {0, 7, "Print Window", 1536},
    {0, 8, "Print Table", 0},
    {0, 9, "-", 0},
    {0, 10, "DOS Visit", 0},
    {0, 11, "Exit", 256},
    {1, 0, "Edit", 0},
    {1, 1, "Delete Row        F7", 1792},
    {1, 2, "Delete Column    F12", 1792},
    {1, 3, "Delete Here&Down F11", 1792},
    {1, 4, "Find Datum        F4", 0},
    {1, 5, "Column Width", 1792},
    // Rows added after the original items (their codes never move); an item's low byte 1 keeps it
    // disabled until its command exists.
    {1, 6, "-", 0},
    {1, 7, "Undo      Ctrl+Z", 0 + kDisabled},
    {1, 8, "Redo      Ctrl+Y", 256 + kDisabled},
    {1, 9, "-", 0},
    {1, 10, "Study Label ...", 1536},
    {2, 0, "Statistics", 0},
    {2, 1, "MetaAnalyze!  F3", 0},
    {2, 2, "-", 0},
    {2, 3, " ─── Insert ─── ", 0},
    {2, 4, "t from M∙SD∙N", 0},
    {2, 5, "X² from Counts", 0},
    {2, 6, "Reported Result ...", 0},
    {2, 7, "-", 0},
    {2, 8, "More Results  F6", 256},
    {2, 9, "Forest Plot", 0},
    {2, 10, "Funnel Plot", 256},
    {3, 0, "Tools", 0},
    {3, 1, "ReDraw Screen", 0},
    {3, 2, "Buc", 0},
    {4, 0, "Help", 17},
    {4, 1, "Keyboard Help", 0},
    {4, 2, "Welcome", 0},
    {4, 3, "Quick Tips", 0},
    {4, 4, "Saving the Table", 0},
    {4, 5, "Meta-Analysis", 0},
    {4, 6, "Methodology", 0},
    {4, 7, "Review of Basics", 0},
    {4, 8, "About", 0},
};

}  // namespace

pulldnma::MenuTables ProgramMenus() {
  pulldnma::MenuTables t;
  for (const Entry& e : kEntries) {
    t.text[e.row][e.menu] = console::Cp437(e.text);
    t.code[e.row][e.menu] = e.code;
  }
  return t;
}

}  // namespace ostrelan
