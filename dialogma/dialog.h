// The dialog manager: every question, message and input box of the program.
//
// A dialog is described as an array of markup lines (title, buttons, body lines with check
// boxes, option buttons, input fields, a list box and texts) and run by RunDialog, which sizes,
// places and draws the box, runs the user's interaction with it and restores the screen under it.
// ShowDialog builds the program's named dialogs (questions, messages, input boxes, the file
// dialogs) and runs them. All texts are code page 437 bytes as the screen holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/attributes.h"
#include "console/console.h"

namespace dialogma {

// An array of texts indexed from 0; its upper bound is size() - 1 (an empty vector counts as an
// array with the single, empty element 0).
using TextArray = std::vector<std::string>;

// Result codes of a dialog.
inline constexpr std::int16_t kCancelled = -1;
inline constexpr std::int16_t kDoubleClicked = 101;

// The character that marks the selected option button (shown as a bullet).
inline constexpr char kBullet = '\x07';

// Runs the dialog described by markup (element 0 the title, then the buttons "< OK >" ..., then
// the body lines). values[i] is the value of markup line i: an input field's text, "X" for a
// ticked check box, kBullet for the selected option, the chosen item for the list box. items
// holds the list box's items from element 1 on, all as wide as item 1.
// atCursor: nonzero puts the box's top border on the cursor's row (turned off when the value
// array's upper bound plus that row exceeds 23). options.style: 100 x file-name check + 10 x
// shadow + frame style; options.attr: the box's attribute, which also picks the centre column;
// options.longFields: above 0, input fields hold texts of up to that many characters and scroll
// along them (otherwise a field's text is exactly as long as the field).
// On return result is the chosen button (1..B), kDoubleClicked or kCancelled; the markup is
// consumed (prefixes removed), values hold what was entered (restored when cancelled) and the
// screen under the box is as before.
struct DialogOptions {
  int style = 11;  // shadow, single frame
  int attr = console::attr::kBlackOnGrey;
  std::size_t longFields = 0;
};
void RunDialog(console::Console& con, std::int16_t& result, TextArray& markup, TextArray& values,
               TextArray& items, std::int16_t& atCursor, const DialogOptions& options);

// Runs the named dialog of the catalogue ("YNCH", "Info", "InBoxCW", "PairedBox", "MeanBox",
// "MeanDiffBox", "NBox", "ChiBox", "FOpen", "TOpen", "FSaveAs") with the given message and the
// caller's lines (in/out). result: 1 OK or Yes, 2 No, 3 help requested ("PairedBox"), 101 a
// double click in a file list, -1 cancelled. A name not in the catalogue throws
// std::invalid_argument after putting the cursor on row 25, column 1.
void ShowDialog(console::Console& con, std::string_view name, std::string_view message,
                std::int16_t& result, TextArray& lines);

// The number test: 0 not a number, 1 unsigned whole number, 2 a number with a sign, point or
// exponent letter after the leading sign; negated when the text begins with "-". Only the
// characters are checked, not their order.
std::int16_t NumberKind(std::string_view text);

// Removes the name's trailing blanks in place and judges it as a name of this system (UTF-8,
// "/" between directories): verdict 1 a faulty name (a control character, bytes that are not
// UTF-8, a part over 255 bytes, over 4,096 bytes, or a last part that starts with a dot), 2 a
// name whose last part has no dot (the empty name too), 0 any other name.
void CheckFileName(std::string& name, std::int16_t& verdict);

}  // namespace dialogma
