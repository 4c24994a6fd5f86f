// Turning the cell screen into terminal output: from the frame the terminal shows to the next
// one, the shortest byte string that gets there (only the changed cells, colour changes as
// deltas, cheap cursor moves). Pure: it writes nothing itself.
//
// Cells are shown as the Unicode glyphs of their code page 437 bytes (or, on a terminal that is
// not UTF-8, frames and lines in its line-drawing set and everything else as the closest ASCII),
// never as control characters; PC colours are mapped to the terminal's 16 (or 8 plus bold, or to
// monochrome renditions). A terminal larger than the screen shows it centred.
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

enum class Charset : std::uint8_t {
  kUtf8,   // every glyph as UTF-8
  kAscii,  // bytes below 128 only: the line-drawing set for frames, ASCII for the rest
};

// The terminal's line-drawing set as terminfo describes it (enacs, smacs, rmacs, acsc).
struct LineDrawing {
  std::string enable;           // makes the set available (sent before the first use)
  std::string on, off;          // switch to it and back
  std::array<char, 128> map{};  // the character sent for each VT100 line-drawing character,
                                // 0 where the terminal has none
  bool Usable() const { return !on.empty() && !off.empty(); }
};

// How the terminal scrolls a band of rows (terminfo csr, indn/rin, ind/ri): only the ANSI forms
// are used, so that no parameterised string has to be worked out here.
struct ScrollStrings {
  bool region = false;   // csr is ESC [ top ; bottom r
  bool counted = false;  // indn and rin are ESC [ n S and ESC [ n T
  std::string ind, ri;   // one line up at the band's bottom, one down at its top ("" for none)
  bool Usable() const { return region && (counted || (!ind.empty() && !ri.empty())); }
};

struct OutputOptions {
  ColourMode colours = ColourMode::Colours16;
  bool cursorShape = true;               // the terminal can change the cursor's shape (DECSCUSR)
  std::string cursorHide = "\x1b[?25l";  // empty (both): the cursor cannot be hidden
  std::string cursorShow = "\x1b[?25h";
  bool sgrOffCodes = true;  // the terminal knows SGR 22, 24, 25, 27 (else a reset and a full set)
  bool protectLastCell = false;  // writing the terminal's last cell would scroll it
  Charset charset = Charset::kUtf8;
  LineDrawing lineDrawing;  // with kAscii
  ScrollStrings scroll;     // unusable (the default): rows that moved are written again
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
// nothing changes. offCodes: single attributes may be switched off (else a reset comes first).
std::string SgrChange(const std::optional<Rendition>& from, const Rendition& to,
                      bool offCodes = true);
// The glyph shown for a code page 437 byte, as UTF-8 (a blank for anything that would be a
// control character on the terminal).
std::string GlyphUtf8(std::uint8_t ch);
// The VT100 line-drawing character that stands for a code page 437 byte (frames, lines and a
// few symbols), 0 for none.
char LineDrawingOf(std::uint8_t ch);

using CellGrid = std::array<Cell, kRows * kColumns>;

// Where the terminal can scroll a band of rows and the screen's rows moved by up to three, it
// scrolls them on the terminal and sends only what still differs.
class FrameWriter {
 public:
  explicit FrameWriter(OutputOptions options = {});

  // The bytes that bring the terminal from the frame it shows to this one, cursor included.
  // The first call after construction or Invalidate repaints everything.
  std::string Update(const CellGrid& cells, const Cursor& cursor);
  std::string Update(const Screen& screen) { return Update(screen.Cells(), screen.CursorState()); }
  // The terminal's contents are no longer known (it was cleared, resized or given away).
  void Invalidate();
  // The terminal's size: the screen is shown centred in it (repainted when that moves it). A
  // terminal of one row less shows rows 1-23 at its top and row 25 on its last row.
  void SetTerminalSize(int rows, int cols);
  bool ShortTerminal() const { return short_; }
  // The terminal row (from 1, before the offset) a screen row is shown on; 0 for row 24 on a
  // short terminal.
  int TerminalRow(int row) const;
  // Where the screen's top-left cell is on the terminal, as offsets from its top-left corner.
  int Top() const { return top_; }
  int Left() const { return left_; }

  const OutputOptions& options() const { return options_; }

 private:
  struct Glyph {
    std::string text;
    bool lineDrawing = false;  // sent in the line-drawing set
  };
  struct Place {
    int row = 0, col = 0;  // 0: not known
  };
  // A band of screen rows whose contents moved by rows (up when positive).
  struct ScrollMove {
    int top = 0, bottom = 0, rows = 0;
  };
  std::optional<ScrollMove> FindScroll(const CellGrid& cells) const;
  void Scroll(std::string& out, const ScrollMove& move);
  bool SameOnTerminal(const Cell& a, const Cell& b) const;
  bool FitsPen(const Cell& c) const;
  void MoveTo(std::string& out, int row, int col, const CellGrid& cells);
  void PutCell(std::string& out, const Cell& c, int row, int col);
  void PlaceCursor(std::string& out, const Cursor& cursor);
  void SwitchCharset(std::string& out, bool lineDrawing);
  std::string Cup(int row, int col) const;
  bool Protected(int row, int col) const;

  OutputOptions options_;
  std::array<Glyph, 256> glyphs_;
  std::optional<bool> lineDrawingOn_;
  int top_ = 0, left_ = 0;
  bool short_ = false;
  bool lastCellProtected_ = false;
  bool valid_ = false;
  CellGrid shown_{};
  std::array<bool, kRows * kColumns> stale_{};  // what the terminal shows there is not known
  std::optional<Rendition> pen_;
  Place at_;
  std::optional<bool> cursorShown_;
  int shape_ = -1;  // DECSCUSR value last sent
};

// The bytes that clear a terminal of rows x cols and show, centred, the request to make it at
// least 80 x 24 or to quit with Ctrl+Q, in the options' character set. Lines break between
// phrases where they can (between words only where a phrase is wider than the terminal), and
// what does not fit is cut.
std::string EnlargeRequest(int rows, int cols, const OutputOptions& options = {});

}  // namespace console
