// The program's menus: the titles and items of File, Edit, Statistics, Tools and Help with their
// hot letters, and the command code of a choice.
#pragma once

#include "pulldnma/menus.h"

namespace ostrelan {

// The menu tables as the program shows them (texts in code page 437).
pulldnma::MenuTables ProgramMenus();

// The command code of a choice: menu number x 100 + item number.
inline int CommandCodeOf(int menu, int item) {
  return menu * 100 + item;
}

}  // namespace ostrelan
