// The PC-like text screen: 80 x 25 cells of a code page 437 character and an attribute,
// the text cursor, and the screen services every part of the program draws with.
//
// Rows and columns count from 1. Attribute bits 0-3 are the foreground, 4-6 the background,
// bit 7 blink; attribute 255 handed to a writing service keeps the attributes on the screen.
// Texts are byte strings in code page 437 (see cp437.h for turning UTF-8 literals into them).
//
// Every service clips to the grid: a wrong caller never writes outside the cells. Each clipped
// write is counted in BoundsViolations(); builds with OSTRELAN_BOUNDS_ASSERT also assert.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr int kRows = 25;
// The row a terminal of one row less leaves out (it shows the status line, row 25, in its place).
inline constexpr int kRowLeftOut = 24;
inline constexpr int kColumns = 80;
inline constexpr int kKeepAttribute = 255;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The text cursor: its cell, whether it shows, and its shape as the scan lines it covers
// (0-7 on colour displays; the editors use 3-7 for insert mode and 6-7 for overwrite).
struct Cursor {
  int row = 1;
  int col = 1;
  bool visible = true;
  int startLine = 6;
  int endLine = 7;
  bool operator==(const Cursor&) const = default;
};

// A saved rectangle: one word per cell, character in the low byte, attribute in the high byte,
// row by row from the top.
using SaveBuffer = std::vector<std::uint16_t>;

class Screen {
 public:
  Screen();

  // Cell access for back ends and tests; out-of-range reads give a blank cell.
  Cell At(int row, int col) const;
  const std::array<Cell, kRows * kColumns>& Cells() const { return cells_; }
  // The characters of one row as code page 437 bytes (80 of them).
  std::string RowText(int row) const;
  // The characters of one row, columns c1..c2, as bytes.
  std::string Text(int row, int c1, int c2) const;

  // The last row a box may reach: the screen's last but one, or, on a terminal of one row less
  // (which shows rows 1-23 and the status line and leaves row 24 out), the row above that: a
  // box that would reach row 24 is then placed one row higher.
  int LastBoxRow() const { return shortTerminal_ ? kRowLeftOut - 1 : kRowLeftOut; }
  bool ShortTerminal() const { return shortTerminal_; }
  void SetShortTerminal(bool leftOut) { shortTerminal_ = leftOut; }

  // Changes whenever a cell or the cursor changes; back ends present only on a change.
  std::uint64_t Version() const { return version_; }
  std::uint64_t BoundsViolations() const { return boundsViolations_; }

  // The text cursor.
  const Cursor& CursorState() const { return cursor_; }
  void Locate(int row, int col);
  void ShowCursor(bool visible);
  void SetCursorShape(int startLine, int endLine);
  void SetCursor(const Cursor& c);

  // Writes the text into consecutive cells from the cursor's cell (WriteText) or from
  // (row, col); a text running past column 80 continues on the next row. The cursor stays.
  void WriteText(std::string_view text, int attr);
  void WriteTextHidingMouse(std::string_view text, int attr) { WriteText(text, attr); }
  void WriteTextAt(std::string_view text, int row, int col, int attr);
  // Writes rowCount lines at the cursor's cell, one per row, each from lines[i]: the characters
  // from position firstChar (from 1) on, at most width of them, padded with blanks to width.
  void WriteTextBlock(std::span<const std::string> lines, int rowCount, int firstChar, int width,
                      int attr);

  // Frame on the rectangle's border in style 1-4 (or every character = style); interior untouched.
  void DrawFrame(int r1, int c1, int r2, int c2, int style, int attr);
  void BlankArea(int r1, int c1, int r2, int c2, int attr);
  void ColorArea(int r1, int c1, int r2, int c2, int attr);
  void ColorAreaHidingMouse(int r1, int c1, int r2, int c2, int attr) {
    ColorArea(r1, c1, r2, c2, attr);
  }

  // Save and restore rectangles; the buffer is resized by SaveArea.
  void SaveArea(int r1, int c1, int r2, int c2, SaveBuffer& buffer) const;
  void RestoreArea(int r1, int c1, int r2, int c2, const SaveBuffer& buffer);
  void SaveAreaDirect(int r1, int c1, int r2, int c2, SaveBuffer& buffer) const {
    SaveArea(r1, c1, r2, c2, buffer);
  }
  void RestoreAreaDirect(int r1, int c1, int r2, int c2, const SaveBuffer& buffer) {
    RestoreArea(r1, c1, r2, c2, buffer);
  }
  // (r2 - r1 + 1) * (c2 - c1 + 1), each factor taken as an 8-bit value.
  static int AreaCellCount(int r1, int c1, int r2, int c2);

  // Scrolls move characters and attributes by n; vacated cells get blanks, keeping attributes.
  // The page argument is accepted for the callers' sake; there is one page.
  void ScrollAreaUp(int r1, int c1, int r2, int c2, int n, int page = 255);
  void ScrollAreaDown(int r1, int c1, int r2, int c2, int n, int page = 255);
  void ScrollAreaLeft(int r1, int c1, int r2, int c2, int n, int page = 255);
  void ScrollAreaRight(int r1, int c1, int r2, int c2, int n, int page = 255);

  static int CombineAttribute(int foreground, int background);
  static void SplitAttribute(int attr, int& foreground, int& background);

  // Clears every cell to a blank in light grey on black (the start state).
  void Clear();

 private:
  bool Clip(int& r1, int& c1, int& r2, int& c2) const;
  void Violation();
  void Put(int index, std::uint8_t ch, int attr);
  Cell& Ref(int row, int col) { return cells_[(row - 1) * kColumns + (col - 1)]; }

  std::array<Cell, kRows * kColumns> cells_{};
  Cursor cursor_{};
  std::uint64_t version_ = 1;
  mutable std::uint64_t boundsViolations_ = 0;
  bool shortTerminal_ = false;
};

}  // namespace console
