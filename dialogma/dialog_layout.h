// Reading a dialog's markup and working out its box: the size, the place, where every line,
// control and hot spot lies. Nothing here touches the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogma/dialog.h"

namespace dialogma {

// The kind of a markup line, as kept in the per-line table.
enum class LineKind : int {
  kText = 0,
  kButton = 1,
  kCheckBox = 2,
  kOption = 3,
  kField = 4,
  kList = 5
};

// One record of the per-line table. row/col: for a control its active cell (where the cursor
// goes when it has the focus); for a text line where its text is written.
struct DialogLineInfo {
  LineKind kind = LineKind::kText;
  int width = 0;         // input fields: the field width
  bool numeric = false;  // input fields: only the characters of a number
  int row = 0;
  int col = 0;
  int labelCol = 0;  // check boxes, options and fields: where the line's own text starts
  // Texts and the labels of controls: how many of the line's characters are drawn (those that
  // fit inside the box). A text line the box has no row for has row 0 and shows nothing.
  int shown = 0;
};

// What decides where a box goes, besides its markup.
struct Placement {
  bool atCursor = false;  // top border on cursorRow; else centred vertically
  int cursorRow = 1;
  int style = 11;  // 100 x file-name check + 10 x shadow + frame style
  int attr = 112;
  int helpColor = 32;
  int highlightColor = 48;
  int itemWidth = 0;  // the list's item width; 0 takes the length of item 1
  int lastRow =
      console::kRows;  // the last row the box and its shadow may reach (moved up to stay above)
  std::size_t longFields = 0;  // above 0: fields hold texts up to this long and scroll
};

// The box of one dialog and everything drawn in it.
struct DialogLayout {
  int top = 0, left = 0, bottom = 0, right = 0;
  int centre = 0, height = 0, width = 0;
  bool shadow = false;
  int frameStyle = 1;
  bool fileNameCheck = false;
  std::size_t longFields = 0;  // as in the placement
  int attr = 112;

  int buttons = 0;                           // B: markup lines 1..B
  int controls = 0;                          // C: buttons and body controls
  int lastLine = 0;                          // L
  std::vector<DialogLineInfo> lines;         // 0..L
  std::vector<console::HitRecord> hotSpots;  // records 1..C, code = markup line
  std::string buttonRow;                     // written from (bottom - 1, left + 1)
  std::vector<int> buttonFirst;              // column of button n's "<" (index n - 1)

  int groupFirst = 0, groupLast = 0;  // option lines (0: no option group)

  int listLine = 0;  // 0: no list box
  int itemWidth = 0;
  int listColumns = 1;
  int listRows = 0;   // rows shown: height - 8
  int listWidth = 0;  // columns x item width + 2 x (columns - 1)
  int listTop = 0, listLeft = 0;
  int allowance = 0;  // half the list's width with its margin: the body is centred left of it

  const DialogLineInfo& Line(int i) const { return lines[static_cast<std::size_t>(i)]; }
  LineKind Kind(int i) const { return i >= 1 && i <= lastLine ? Line(i).kind : LineKind::kText; }
  bool IsBody(int i) const { return i > buttons && i <= lastLine; }
  // Button n's hot spot (row bottom - 1, from its "<" to its ">").
  const console::HitRecord& ButtonSpot(int n) const {
    return hotSpots[static_cast<std::size_t>(n - 1)];
  }
};

// The number of leading markup lines (from element 1) that are buttons ("<...").
int CountButtons(const TextArray& markup);

// Reads the markup and lays the box out. The markup is rewritten in place (control prefixes
// removed, one-blank lines emptied); input-field values are cut or padded to their width
// (values must have at least markup.size() elements). The box always fits on the screen with its
// shadow: one that would not is moved, and one larger than the screen is made smaller. Every
// control then still lies inside the box: texts too long for it are cut, text lines it has no
// rows for are left out (the last ones first), a list is made narrower. Markup whose controls
// cannot fit even so (buttons wider than the screen, more controls than rows) is a programming
// error: std::logic_error is thrown before anything is drawn.
DialogLayout LayOutDialog(TextArray& markup, TextArray& values, const TextArray& items,
                          const Placement& place);

}  // namespace dialogma
