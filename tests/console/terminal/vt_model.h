// A small model of a terminal for the tests: it replays the bytes the back end writes (UTF-8
// text, cursor moves, SGR, screen clears, private modes) into a grid and records anything it
// does not understand, so a test can compare what a person would see with the cell screen.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_output.h"

namespace testvt {

struct ModelCell {
  char32_t glyph = U' ';
  console::Rendition rendition;
};

class TerminalModel {
 public:
  TerminalModel(int rows = 25, int cols = 80) : rows_(rows), cols_(cols), grid_(rows * cols) {}

  void Feed(std::string_view bytes);

  const ModelCell& At(int row, int col) const { return grid_[(row - 1) * cols_ + (col - 1)]; }
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  bool CursorVisible() const { return Mode(25, true); }
  int CursorShape() const { return shape_; }
  // A private mode's state as last set (dflt when never set).
  bool Mode(int n, bool dflt = false) const {
    auto it = modes_.find(n);
    return it == modes_.end() ? dflt : it->second;
  }
  int Bells() const { return bells_; }
  // Scroll operations seen (SU, SD, index at the region's bottom, reverse index at its top).
  int Scrolls() const { return scrolls_; }
  // Sequences or control bytes the model did not expect; empty when all went well.
  const std::vector<std::string>& Problems() const { return problems_; }
  // The glyphs of a row, columns c1..c2, as UTF-8.
  std::string Text(int row, int c1, int c2) const;
  // Bytes above 127 seen so far.
  int HighBytes() const { return highBytes_; }
  // The character set in use is the ordinary one (not the line-drawing set).
  bool OrdinaryCharset() const { return sets_[shift_] == 'B'; }
  // The glyph a VT100 line-drawing character shows (0 for none).
  static char32_t LineDrawingGlyph(char c);

 private:
  void Csi(std::string_view params, char final, char marker, std::string_view inter);
  void Sgr(const std::vector<int>& p);
  void Put(char32_t cp);

  int rows_, cols_;
  std::vector<ModelCell> grid_;
  int marginTop_ = 1, marginBottom_ = 0;  // the scroll region (0: the last row)
  int scrolls_ = 0;
  // Moves the rows of the scroll region n up (down when negative), blanks coming in.
  void ScrollRegion(int n);
  int row_ = 1, col_ = 1;
  console::Rendition pen_;
  std::map<int, bool> modes_;
  int shape_ = 0;
  int bells_ = 0;
  std::vector<std::string> problems_;
  int highBytes_ = 0;
  char sets_[2] = {'B', 'B'};  // G0 and G1
  int shift_ = 0;              // 0: G0 (SI), 1: G1 (SO)
  std::string pending_;        // an unfinished sequence or character between feeds
};

}  // namespace testvt
