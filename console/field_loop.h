// The loop an input field on the screen runs (EditField and the scrolling name field): keys go
// to the field until one ends the editing; a left press inside the field moves its cursor there;
// a press outside it (or of another button) ends the editing with the button's exit code.
#pragma once

#include <string>

#include "console/console.h"
#include "console/input_controls.h"

namespace console {

// field: HandleKey(key, code) -> true when the key ended the editing (code set) and
// Contains(row, col). moveCursor(col) puts the field's cursor on a column inside it. Returns
// the exit code; clickRow and clickCol get the cell of a press that ended the editing.
template <class Field, class MoveCursor>
int RunFieldLoop(Console& con, Field& field, MoveCursor moveCursor, int& clickRow, int& clickCol) {
  int code = 0;
  while (true) {
    const std::string key = con.InKey();
    if (!key.empty()) {
      if (field.HandleKey(key, code)) return code;
      continue;
    }
    int mcol = 0, mrow = 0, buttons = 0;
    con.MouseReadCell(mcol, mrow, buttons);
    if (buttons & 1) {
      if (field.Contains(mrow, mcol)) {
        moveCursor(mcol);
      } else {
        code = exitcode::kLeftClick;
      }
    } else if (buttons & 2) {
      code = exitcode::kRightClick;
    } else if (buttons & 4) {
      code = exitcode::kMiddleClick;
    }
    if (code >= exitcode::kLeftClick) {
      clickRow = mrow;
      clickCol = mcol;
      return code;
    }
    con.WaitForInput();
  }
}

}  // namespace console
