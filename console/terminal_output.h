// Turning the cell screen into terminal output: from the frame the terminal shows to the next
// one, the shortest byte string that gets there (only the changed cells, colour changes as
// deltas, cheap cursor moves). Pure: it writes nothing itself.
//
// Cells are shown as the Unicode glyphs of their code page 437 bytes, never as control
// characters; PC colours are mapped to the terminal's 16 (or 8 plus bold, or to monochrome
// renditions).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/screen.h"

namespace console {

enum class ColourMode : std::uint8_t {
  Colours16,   // bright foregrounds as colours 8-15
  Colours8,    // bright foregrounds as bold
  Monochrome,  // bold, underline, reverse and blink only
};

struct OutputOptions {
  ColourMode colours = ColourMode::Colours16;
  bool cursorShape = true;  // the terminal can change the cursor's shape (DECSCUSR)
};

// How the terminal renders one attribute: SGR colour numbers (-1 the terminal's default) and
// the flags.
struct Rendition {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const Rendition&) const = default;
};

// The rendition of a PC attribute byte in the given colour mode.
Rendition RenditionOf(std::uint8_t attr, ColourMode mode);
// The SGR sequence that changes the terminal from `from` (nullopt: unknown) to `to`; empty when
// nothing changes.
std::string SgrChange(const std::optional<Rendition>& from, const Rendition& to);
// The glyph shown for a code page 437 byte, as UTF-8 (a blank for anything that would be a
// control character on the terminal).
std::string GlyphUtf8(std::uint8_t ch);

using CellGrid = std::array<Cell, kRows * kColumns>;

class FrameWriter {
 public:
  explicit FrameWriter(OutputOptions options = {});

  // The bytes that bring the terminal from the frame it shows to this one, cursor included.
  // The first call after construction or Invalidate repaints everything.
  std::string Update(const CellGrid& cells, const Cursor& cursor);
  std::string Update(const Screen& screen) { return Update(screen.Cells(), screen.CursorState()); }
  // The terminal's contents are no longer known (it was cleared, resized or given away).
  void Invalidate();

  const OutputOptions& options() const { return options_; }

 private:
  struct Place {
    int row = 0, col = 0;  // 0: not known
  };
  bool SameOnTerminal(const Cell& a, const Cell& b) const;
  bool FitsPen(const Cell& c) const;
  void MoveTo(std::string& out, int row, int col, const CellGrid& cells);
  void PutCell(std::string& out, const Cell& c, int row, int col);
  void PlaceCursor(std::string& out, const Cursor& cursor);

  OutputOptions options_;
  bool valid_ = false;
  CellGrid shown_{};
  std::optional<Rendition> pen_;
  Place at_;
  std::optional<bool> cursorShown_;
  int shape_ = -1;  // DECSCUSR value last sent
};

// The bytes that clear a terminal of rows x cols and show, centred, the request to make it at
// least 80 x 25 (cut to what fits).
std::string EnlargeRequest(int rows, int cols);

}  // namespace console
