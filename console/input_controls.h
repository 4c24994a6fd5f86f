// The three input controls that work directly on the screen: the line editor EditLine, the
// mouse-aware field EditField and the multi-column pick list PickFromList.
//
// Exit codes: a character code (13 Enter, 27 Escape, 9 Tab, 8 Backspace in the first cell, or
// the character typed into the last cell), a negative scan code for an extended key, or
// 1000 / 1001 / 1002 for a left / right / middle click and 1003 for a double click (lists).
#pragma once

#include <span>
#include <string>

#include "console/attributes.h"
#include "console/console.h"

namespace console {

// Exit codes of the input controls for the mouse.
namespace exitcode {
inline constexpr int kLeftClick = 1000;
inline constexpr int kRightClick = 1001;
inline constexpr int kMiddleClick = 1002;
inline constexpr int kDoubleClick = 1003;
}  // namespace exitcode

// The fixed settings of a field: numbersOnly takes only digits, signs, the point and E/e;
// upperCase turns letters to capitals; the field is painted editAttr while edited and exitAttr
// afterwards. row and col place an EditLine field (EditField takes its place in and out).
struct FieldOptions {
  bool numbersOnly = false;
  bool upperCase = false;
  int exitAttr = attr::kWhiteOnBlue;
  int editAttr = attr::kBlackOnGrey;
  int row = 1;
  int col = 1;
};

// Edits text (its length is the field width) at (options.row, options.col). mode: 1 resumes the
// previous field, 2 resumes it with the cursor on options.col, anything else starts a new field;
// on return mode holds the exit code. trimmed gets the length up to the last non-blank.
void EditLine(Console& con, std::string& text, int& trimmed, int& mode,
              const FieldOptions& options);

// Edits text at (row, col) with the cursor starting on cursorCol (options.row and options.col
// are not used). A left click inside the field moves the cursor; any other click ends with
// 1000-1002 and writes the clicked cell into row and col. cursorCol gets the final cursor column.
void EditField(Console& con, std::string& text, int& trimmed, int& exitCode,
               const FieldOptions& options, int& row, int& col, int& cursorCol);

// The fixed settings of a pick list: its attributes, the rows and columns shown and the blank
// columns between columns.
struct ListOptions {
  int normalAttr = attr::kBlackOnGrey;
  int highlightAttr = attr::kWhiteOnBlack;
  int rowsShown = 1;
  int columns = 1;
  int gap = 0;
};

// Shows items (item k is items[k - 1], all as wide as items[0]) in options.columns columns of
// options.rowsShown rows from (topRow, leftCol) and lets the user move the current item. A click
// outside the items writes the clicked cell into topRow and leftCol.
void PickFromList(Console& con, std::span<const std::string> items, int& current, int& firstShown,
                  int count, int& exitCode, const ListOptions& options, int& topRow, int& leftCol);

// Small text and number helpers.
inline int FirstCode(std::string_view t) {
  return t.empty() ? -1 : static_cast<unsigned char>(t[0]);
}
inline int TextLen(std::string_view t) {
  return static_cast<int>(t.size());
}
inline int Larger(int a, int b) {
  return b > a ? b : a;
}
inline int Smaller(int a, int b) {
  return b < a ? b : a;
}

}  // namespace console
