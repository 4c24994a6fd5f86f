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
// ("FOpen" data and CSV files, "FSaveAs" data files, "TOpen" all), then its subdirectories, in a
// list beside a name field; a directory chosen is listed in turn. lines is re-dimensioned to
// 0..13; on return element 5 holds the chosen name and element 6 the name last selected in the
// list (both this system's names, with the directory moved to in front), element 12
// ("FSaveAs") "X" while "Make BackUp" is ticked.
void ShowFileDialog(console::Console& con, std::string_view name, std::int16_t& result,
                    TextArray& lines);
// The typed name without the offered extension when the text in front of it already ends in an
// extension (".OL" or ".csv" in any case; any extension with anyExtension): "t1.OL.OL" gives
// "t1.OL". Otherwise the name as it is.
std::string WithoutDoubledExtension(std::string_view typed, std::string_view offered,
                                    bool anyExtension);

}  // namespace dialogma
