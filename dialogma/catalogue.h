// Pieces the catalogue's dialogs share: tidying the caller's lines, the help of a dialog's
// "< Help >" button, and the file dialogs.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "dialogma/dialog.h"

namespace dialogma {

// Every element 1..upper bound that contains "<" becomes empty; every other one loses its
// leading and trailing blanks (padded field texts become plain texts, " 2" becomes "2").
void TidyLines(TextArray& lines);

// The file dialogs "FOpen", "TOpen" and "FSaveAs": the matching files of the current directory
// in a list beside a name field. lines is re-dimensioned to 0..13; on return element 5 holds
// the chosen name, element 6 the name last selected in the list, element 12 ("FSaveAs") "X"
// while "Make BackUp" is ticked.
void ShowFileDialog(console::Console& con, std::string_view name, std::int16_t& result,
                    TextArray& lines);

}  // namespace dialogma
