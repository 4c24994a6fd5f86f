// A one-line field whose text may be longer than its cells: the cells show a window of the text
// that follows the cursor (a file name of up to 4,096 bytes in a field of 25 cells).
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/input_controls.h"

namespace console {

// Edits text (trailing blanks do not count; at most maxLength characters) in width cells at
// (row, col) with the cursor starting on character cursorIndex. Keys as in EditField: characters
// go in at the cursor (inserting or overwriting), Backspace in the first position, Enter, Escape,
// Tab and the other keys that are not editing keys end with their code, as does a click outside
// the field (1000-1002, the clicked cell written into row and col); a click inside moves the
// cursor. Unlike EditField, typing in the last cell scrolls on instead of ending the field. On
// return text holds the whole text padded with blanks to at least width, cursorIndex the
// cursor's position, and the cells show the window the cursor was in, in options.exitAttr.
void EditScrollingField(Console& con, std::string& text, std::size_t maxLength, int width,
                        int& exitCode, const FieldOptions& options, int& row, int& col,
                        int& cursorIndex);

}  // namespace console
