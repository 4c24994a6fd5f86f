/*
 * Keeps the text screen as one flat array of cells, row after row, and draws by changing
 * characters and attributes in it. Text writes check their start cell and the room left, while the
 * rectangle services first shrink their bounds through Clip and then use unchecked cell access.
 * Whatever would be written outside the grid is dropped and counted. Nothing is sent to a terminal
 * here: a change to the cells or the cursor raises a version number, by which a back end can tell
 * that it must present the screen again.
 */
#include "console/screen.h"

#include <algorithm>
#include <cassert>

namespace console {
namespace {

struct FrameChars {
  std::uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

// Indexed by style - 1, in the field order of FrameChars: single lines, double lines, double
// horizontals with single verticals, then single horizontals with double verticals.
constexpr FrameChars kFrames[4] = {
    {196, 179, 218, 191, 192, 217},
    {205, 186, 201, 187, 200, 188},
    {205, 179, 213, 184, 212, 190},
    {196, 186, 214, 183, 211, 189},
};

// A style outside 1-4 is itself the character for all six parts, cut to its low 8 bits; style 42
// draws a frame of asterisks.
FrameChars FrameFor(int style) {
  if (style >= 1 && style <= 4) return kFrames[style - 1];
  auto c = static_cast<std::uint8_t>(style);
  return {c, c, c, c, c, c};
}

bool InGrid(int row, int col) {
  return row >= 1 && row <= kRows && col >= 1 && col <= kColumns;
}

}  // namespace

Screen::Screen() {
  Clear();
}

void Screen::Clear() {
  cells_.fill(Cell{' ', 7});
  ++version_;
}

void Screen::Violation() {
  ++boundsViolations_;
#ifdef OSTRELAN_BOUNDS_ASSERT
  assert(!"screen service called outside the screen");
#endif
}

// Reading outside the grid is harmless and is not counted as a violation, unlike writing there.
Cell Screen::At(int row, int col) const {
  if (!InGrid(row, col)) return Cell{};
  return cells_[(row - 1) * kColumns + (col - 1)];
}

std::string Screen::RowText(int row) const {
  return Text(row, 1, kColumns);
}

std::string Screen::Text(int row, int c1, int c2) const {
  std::string s;
  for (int c = c1; c <= c2; ++c) s.push_back(static_cast<char>(At(row, c).ch));
  return s;
}

// A position outside is moved to the nearest cell, so cursor_ stays inside the grid; the text
// services rely on that.
void Screen::Locate(int row, int col) {
  if (!InGrid(row, col)) {
    Violation();
    row = std::clamp(row, 1, kRows);
    col = std::clamp(col, 1, kColumns);
  }
  if (cursor_.row != row || cursor_.col != col) {
    cursor_.row = row;
    cursor_.col = col;
    ++version_;
  }
}

void Screen::ShowCursor(bool visible) {
  if (cursor_.visible != visible) {
    cursor_.visible = visible;
    ++version_;
  }
}

void Screen::SetCursorShape(int startLine, int endLine) {
  if (cursor_.startLine != startLine || cursor_.endLine != endLine) {
    cursor_.startLine = startLine;
    cursor_.endLine = endLine;
    ++version_;
  }
}

void Screen::SetCursor(const Cursor& c) {
  Locate(c.row, c.col);
  ShowCursor(c.visible);
  SetCursorShape(c.startLine, c.endLine);
}

// Neither checks the index nor raises the version: callers must do the first beforehand and the
// second once after their last cell.
void Screen::Put(int index, std::uint8_t ch, int attr) {
  Cell& cell = cells_[index];
  cell.ch = ch;
  if (attr != kKeepAttribute) cell.attr = static_cast<std::uint8_t>(attr);
}

void Screen::WriteText(std::string_view text, int attr) {
  WriteTextAt(text, cursor_.row, cursor_.col, attr);
}

void Screen::WriteTextAt(std::string_view text, int row, int col, int attr) {
  if (text.empty()) return;
  if (!InGrid(row, col)) {
    Violation();
    return;
  }
  int index = (row - 1) * kColumns + (col - 1);
  // Cells left up to the end of the screen, not of the row, since text may run on. From row 25,
  // column 78, the index is 1997 and 3 cells remain.
  const int room = kRows * kColumns - index;
  const int n = std::min<int>(room, static_cast<int>(text.size()));
  if (n < static_cast<int>(text.size())) Violation();
  for (int i = 0; i < n; ++i) Put(index + i, static_cast<std::uint8_t>(text[i]), attr);
  ++version_;
}

void Screen::WriteTextBlock(std::span<const std::string> lines, int rowCount, int firstChar,
                            int width, int attr) {
  if (rowCount > static_cast<int>(lines.size())) {
    Violation();
    rowCount = static_cast<int>(lines.size());
  }
  if (width <= 0 || rowCount <= 0) return;
  // Positions below 1 count as 1. With firstChar 3 and width 4, the line "ABCDE" gives "CDE" and
  // one blank; a line that ends before firstChar gives only blanks.
  const std::size_t from = firstChar > 1 ? static_cast<std::size_t>(firstChar - 1) : 0;
  for (int i = 0; i < rowCount; ++i) {
    const std::string& line = lines[i];
    std::string piece = from < line.size() ? line.substr(from, width) : std::string();
    piece.resize(width, ' ');
    const int row = cursor_.row + i;
    if (row > kRows) {
      Violation();
      break;
    }
    // Each line stays on its own row: what would run past column 80 is clipped.
    const int fit = std::min(width, kColumns - cursor_.col + 1);
    // Without this cut WriteTextAt would carry the rest into the next row. At column 75 a width of
    // 10 is cut to 6.
    if (fit < width) Violation();
    WriteTextAt(std::string_view(piece).substr(0, fit), row, cursor_.col, attr);
  }
}

// Narrows the caller's bounds in place and gives false when no cell is left. A rectangle with
// swapped corners is counted and refused, not turned round. The count goes up once per call,
// however many cells are lost.
bool Screen::Clip(int& r1, int& c1, int& r2, int& c2) const {
  if (r1 < 1 || c1 < 1 || r2 > kRows || c2 > kColumns || r1 > r2 || c1 > c2) {
    ++boundsViolations_;
#ifdef OSTRELAN_BOUNDS_ASSERT
    assert(!"rectangle outside the screen");
#endif
  }
  r1 = std::max(r1, 1);
  c1 = std::max(c1, 1);
  r2 = std::min(r2, kRows);
  c2 = std::min(c2, kColumns);
  return r1 <= r2 && c1 <= c2;
}

void Screen::DrawFrame(int r1, int c1, int r2, int c2, int style, int attr) {
  const FrameChars f = FrameFor(style);
  // Drawn in the order the corners and edges are specified; cells outside are dropped.
  auto put = [&](int row, int col, std::uint8_t ch) {
    // Tests cell by cell instead of using Clip, which would pull an edge lying outside back onto
    // the screen's border. Each dropped cell counts.
    if (InGrid(row, col)) {
      Put((row - 1) * kColumns + (col - 1), ch, attr);
    } else {
      ++boundsViolations_;
    }
  };
  // Four separate corners need at least two rows and two columns.
  if (r2 < r1 + 1 || c2 < c1 + 1) {
    Violation();
    return;
  }
  put(r1, c1, f.topLeft);
  for (int c = c1 + 1; c < c2; ++c) put(r1, c, f.horizontal);
  put(r1, c2, f.topRight);
  for (int r = r1 + 1; r < r2; ++r) {
    put(r, c1, f.vertical);
    put(r, c2, f.vertical);
  }
  put(r2, c1, f.bottomLeft);
  for (int c = c1 + 1; c < c2; ++c) put(r2, c, f.horizontal);
  put(r2, c2, f.bottomRight);
  ++version_;
}

void Screen::BlankArea(int r1, int c1, int r2, int c2, int attr) {
  if (!Clip(r1, c1, r2, c2)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) Put((r - 1) * kColumns + (c - 1), ' ', attr);
  ++version_;
}

// Stores the attribute directly instead of through Put, so 255 is a plain value here and does not
// mean keep.
void Screen::ColorArea(int r1, int c1, int r2, int c2, int attr) {
  if (!Clip(r1, c1, r2, c2)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) Ref(r, c).attr = static_cast<std::uint8_t>(attr);
  ++version_;
}

void Screen::SaveArea(int r1, int c1, int r2, int c2, SaveBuffer& buffer) const {
  buffer.clear();
  if (!Clip(r1, c1, r2, c2)) return;
  buffer.reserve(static_cast<std::size_t>((r2 - r1 + 1) * (c2 - c1 + 1)));
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const Cell& cell = cells_[(r - 1) * kColumns + (c - 1)];
      // An "A" (65) in attribute 7 becomes 65 + 7 * 256 = 1857.
      buffer.push_back(static_cast<std::uint16_t>(cell.ch | (cell.attr << 8)));
    }
}

// The buffer does not hold its rectangle's size, so the same bounds as in SaveArea must be given,
// or the cells land in other places. When the buffer runs out, the cells restored so far stay and
// the rest are left as they are.
void Screen::RestoreArea(int r1, int c1, int r2, int c2, const SaveBuffer& buffer) {
  if (!Clip(r1, c1, r2, c2)) return;
  std::size_t i = 0;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      if (i >= buffer.size()) {
        Violation();
        ++version_;
        return;
      }
      const std::uint16_t w = buffer[i++];
      Ref(r, c) = Cell{static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)};
    }
  ++version_;
}

// The 8-bit factors wrap: 256 rows count as 0, and r2 = r1 - 2 counts as 255 rows.
int Screen::AreaCellCount(int r1, int c1, int r2, int c2) {
  const int rows = (r2 - r1 + 1) & 0xFF;
  const int cols = (c2 - c1 + 1) & 0xFF;
  return rows * cols;
}

void Screen::ScrollAreaUp(int r1, int c1, int r2, int c2, int n, int /*page*/) {
  if (n <= 0 || !Clip(r1, c1, r2, c2)) return;
  n = std::min(n, r2 - r1 + 1);
  // Runs from the top so that each row is read before it is overwritten. For rows 5-10 and n = 2,
  // rows 5-8 take 7-10, then 9 and 10 are blanked; with n equal to the height, nothing moves and
  // all rows are blanked.
  for (int r = r1; r <= r2 - n; ++r)
    for (int c = c1; c <= c2; ++c) Ref(r, c) = Ref(r + n, c);
  for (int r = r2 - n + 1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) Ref(r, c).ch = ' ';
  ++version_;
}

void Screen::ScrollAreaDown(int r1, int c1, int r2, int c2, int n, int /*page*/) {
  if (n <= 0 || !Clip(r1, c1, r2, c2)) return;
  n = std::min(n, r2 - r1 + 1);
  // Runs from the bottom for the same reason: going down from the top would copy rows that were
  // already replaced.
  for (int r = r2; r >= r1 + n; --r)
    for (int c = c1; c <= c2; ++c) Ref(r, c) = Ref(r - n, c);
  for (int r = r1; r < r1 + n; ++r)
    for (int c = c1; c <= c2; ++c) Ref(r, c).ch = ' ';
  ++version_;
}

void Screen::ScrollAreaLeft(int r1, int c1, int r2, int c2, int n, int /*page*/) {
  if (n <= 0 || !Clip(r1, c1, r2, c2)) return;
  n = std::min(n, c2 - c1 + 1);
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2 - n; ++c) Ref(r, c) = Ref(r, c + n);
    for (int c = c2 - n + 1; c <= c2; ++c) Ref(r, c).ch = ' ';
  }
  ++version_;
}

void Screen::ScrollAreaRight(int r1, int c1, int r2, int c2, int n, int /*page*/) {
  if (n <= 0 || !Clip(r1, c1, r2, c2)) return;
  n = std::min(n, c2 - c1 + 1);
  for (int r = r1; r <= r2; ++r) {
    // Copies from the right edge inwards, as source and target overlap within the row.
    for (int c = c2; c >= c1 + n; --c) Ref(r, c) = Ref(r, c - n);
    for (int c = c1; c < c1 + n; ++c) Ref(r, c).ch = ' ';
  }
  ++version_;
}

// Foregrounds 16-31 are the colours 0-15 with blink. Foreground 30 on background 1 gives 14 + 16 +
// 128 = 158.
int Screen::CombineAttribute(int foreground, int background) {
  int attr = (foreground & 15) + 16 * (background & 7);
  if (foreground & 16) attr += 128;
  return attr;
}

// Undoes CombineAttribute: 158 gives foreground 14 + 16 = 30 and background 1.
void Screen::SplitAttribute(int attr, int& foreground, int& background) {
  foreground = (attr & 15) + ((attr & 128) ? 16 : 0);
  background = (attr >> 4) & 7;
}

}  // namespace console
