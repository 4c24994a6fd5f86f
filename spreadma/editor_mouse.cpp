// The editor's mouse: a press on the menu bar, on either scroll bar or on a cell, and the
// repeat of a held button.
#include <cmath>

#include "console/event.h"
#include "spreadma/table_editor.h"

namespace spreadma {

namespace {

using namespace place;
namespace scan = console::scan;

// A zone of a scroll bar: the cells from first to last give the key with the repeat mode.
struct Zone {
  int first, last, scan, mode;
};
constexpr Zone kHorizontalZones[] = {{25, 31, scan::kLeft, 0},
                                     {32, 39, scan::kLeft, 1},
                                     {41, 48, scan::kRight, 1},
                                     {49, 55, scan::kRight, 0}};
constexpr Zone kVerticalZones[] = {{5, 8, scan::kPgUp, 2},
                                   {9, 11, scan::kUp, 1},
                                   {13, 15, scan::kDown, 1},
                                   {16, 19, scan::kPgDn, 2}};

// The zone holding at, or nullptr.
template <std::size_t N>
const Zone* ZoneAt(const Zone (&zones)[N], int at) {
  for (const Zone& z : zones) {
    if (at >= z.first && at <= z.last) return &z;
  }
  return nullptr;
}

}  // namespace

// A button is held. kLeave for the menu bar; kKey when a scroll bar gave a key (in scan, 0 on a
// dead part of a bar); kMouse when a cell was chosen (the repeat delay has then run).
TableEditor::Input TableEditor::HandleMouse(int& scanOut) {
  int col = 0, row = 0, buttons = 0;
  con_.MouseReadCell(col, row, buttons);
  scanOut = 0;
  if (row == kMenuRow) return Input::kLeave;
  const Zone* zone = nullptr;
  if (row == kBarRow) {
    zone = ZoneAt(kHorizontalZones, col);
  } else if (col == kVerticalBarColumn) {
    zone = ZoneAt(kVerticalZones, row);
  } else {
    SelectCell(row, col);
    RepeatDelay();
    return Input::kMouse;
  }
  if (zone != nullptr) {
    scanOut = zone->scan;
    repeatMode_ = zone->mode;
  }
  return Input::kKey;
}

// The cell under the mouse becomes the cursor cell: the row clamped to the rows shown, the
// column the first whose right end reaches the mouse column (N beyond them all). A column only
// partly in the window is brought into it.
void TableEditor::SelectCell(int row, int col) {
  ViewState& v = View();
  view_.RemoveHighlight();
  v.cursor_row = static_cast<std::int16_t>(
      std::clamp(v.top_row + (row - kFirstStudyRow), static_cast<int>(v.top_row),
                 std::min(v.top_row + kRowsShown - 1, model_.MaxRows())));
  int chosen = kStatisticColumns;
  int end = kDataLeft - 1;
  for (int c = v.left_column; c <= kStatisticColumns; ++c) {
    end += model_.column_widths()[c];
    if (end >= col) {
      chosen = c;
      break;
    }
  }
  v.cursor_column = static_cast<std::int16_t>(chosen);
  BringCursorColumnIntoView();
  view_.DrawEntryLine();
  view_.DrawHighlight();
}

// Waits, asleep, until the buttons are released or 0.16 e^(-1.2 k²) + 0.04 seconds have passed
// on the console's clock; a release resets k, a held button raises it by 0.1. Returns true when
// it waited with a button held.
bool TableEditor::RepeatDelay() {
  const double delay = 0.16 * std::exp(-1.2 * repeatK_ * repeatK_) + 0.04;
  const std::int64_t deadline =
      con_.clock().Micros() + static_cast<std::int64_t>(std::llround(delay * 1e6));
  bool held = false;
  while (true) {
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    held = buttons != 0;
    if (!held || con_.clock().Micros() >= deadline) break;
    con_.WaitForInputUntil(deadline);
  }
  if (held) {
    repeatK_ += 0.1f;
  } else {
    repeatK_ = 0.0f;
  }
  return held;
}

}  // namespace spreadma
