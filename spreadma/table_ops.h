// The table's operations on cells, rows, columns and the whole table, as the editing loop reaches
// them by their keys: F4 find, F5 fill the column, F7 delete the row, F8 insert the row
// clipboard, F9 / Delete cut the cell, F10 / Insert paste the cell, F11 erase from here down,
// F12 erase the column; and printing the table (the shell's Print Table command).
#pragma once

#include "spreadma/editor_context.h"

namespace spreadma {

// Carries out the operation of the extended key whose scan code is scanCode (console::scan::kF4
// = 62, kF5, kF7 ... kF10, kDelete, kInsert, kF11, kF12). Returns true when scanCode is one of
// these keys (whether or not the operation changed anything), false for any other key, which
// the editor then handles itself.
bool RunTableOperation(EditorContext& ctx, int scanCode);

// Prints the whole table on the printer (title block, headings, study rows, result rows,
// legend) after checking that the printer is ready; the screen is not redrawn.
void PrintTable(EditorContext& ctx);

}  // namespace spreadma
