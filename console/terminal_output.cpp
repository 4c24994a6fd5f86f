#include "console/terminal_output.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace console {
namespace {

// PC colour number -> ANSI colour number (PC 1 blue, 3 cyan, 4 red, 6 brown; ANSI 4, 6, 1, 3).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Cells of unchanged text the writer rewrites rather than jumping over them.
constexpr int kMaxRewrite = 8;
// The furthest rows moved that are scrolled on the terminal, and the fewest cells a scroll must
// spare to be worth its control bytes.
constexpr int kMaxScrollRows = 3;
constexpr int kMinScrollGain = 16;

// Cells of row a of one grid that differ from row b of the other.
int RowDiff(const CellGrid& x, int a, const CellGrid& y, int b) {
  int n = 0;
  const Cell* p = &x[(a - 1) * kColumns];
  const Cell* q = &y[(b - 1) * kColumns];
  for (int c = 0; c < kColumns; ++c) n += p[c] == q[c] ? 0 : 1;
  return n;
}

std::string CupAt(int row, int col) {
  if (col == 1) return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string Cuf(int n) {
  return n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
}

bool IsBlank(std::uint8_t ch) {
  return Cp437ToUnicode(ch) == U' ';
}

// VT100 line-drawing characters of the code page 437 frames, lines and symbols (0: none).
struct LineDrawingEntry {
  std::uint8_t ch;
  char vt100;
};
constexpr LineDrawingEntry kLineDrawing[] = {
    {179, 'x'},
    {180, 'u'},
    {181, 'u'},
    {182, 'u'},
    {183, 'k'},
    {184, 'k'},
    {185, 'u'},
    {186, 'x'},
    {187, 'k'},
    {188, 'j'},
    {189, 'j'},
    {190, 'j'},
    {191, 'k'},
    {192, 'm'},
    {193, 'v'},
    {194, 'w'},
    {195, 't'},
    {196, 'q'},
    {197, 'n'},
    {198, 't'},
    {199, 't'},
    {200, 'm'},
    {201, 'l'},
    {202, 'v'},
    {203, 'w'},
    {204, 't'},
    {205, 'q'},
    {206, 'n'},
    {207, 'v'},
    {208, 'v'},
    {209, 'w'},
    {210, 'w'},
    {211, 'm'},
    {212, 'm'},
    {213, 'l'},
    {214, 'l'},
    {215, 'n'},
    {216, 'n'},
    {217, 'j'},
    {218, 'l'},
    // Shades, the block and symbols of the VT100 set; arrows where the terminal has them.
    {176, 'a'},
    {177, 'a'},
    {178, 'a'},
    {219, '0'},
    {248, 'f'},
    {241, 'g'},
    {249, '~'},
    {250, '~'},
    {243, 'y'},
    {242, 'z'},
    {227, '{'},
    {156, '}'},
    {4, '`'},
    {24, '-'},
    {25, '.'},
    {26, '+'},
    {27, ','},
    {30, '-'},
    {31, '.'},
    {16, '+'},
    {17, ','},
};

// The SGR parameters that set every field of r from the terminal's defaults.
std::vector<std::string> FullParams(const Rendition& r) {
  std::vector<std::string> p{"0"};
  if (r.bold) p.push_back("1");
  if (r.underline) p.push_back("4");
  if (r.blink) p.push_back("5");
  if (r.reverse) p.push_back("7");
  if (r.fg >= 0) p.push_back(std::to_string(r.fg));
  if (r.bg >= 0) p.push_back(std::to_string(r.bg));
  return p;
}

std::string Sgr(const std::vector<std::string>& params) {
  std::string s = "\x1b[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i) s += ';';
    s += params[i];
  }
  return s + "m";
}

}  // namespace

Rendition RenditionOf(std::uint8_t attr, ColourMode mode) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  Rendition r;
  r.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColourMode::Colours16:
      r.fg = fg < 8 ? 30 + kAnsiOfPc[fg] : 90 + kAnsiOfPc[fg - 8];
      r.bg = 40 + kAnsiOfPc[bg];
      break;
    case ColourMode::Colours8:
      r.fg = 30 + kAnsiOfPc[fg & 7];
      r.bg = 40 + kAnsiOfPc[bg];
      r.bold = fg >= 8;
      break;
    case ColourMode::Monochrome:
      // As on the PC's monochrome adapter: a lit background is reverse video, foreground 1 on
      // black is underlined, the intensity bit is bold.
      r.reverse = bg != 0;
      r.underline = !r.reverse && (fg & 7) == 1;
      r.bold = fg >= 8;
      break;
  }
  return r;
}

std::string SgrChange(const std::optional<Rendition>& from, const Rendition& to, bool offCodes) {
  std::vector<std::string> full = FullParams(to);
  if (!from) return Sgr(full);
  if (*from == to) return {};
  const bool switchesOff = (from->bold && !to.bold) || (from->underline && !to.underline) ||
                           (from->blink && !to.blink) || (from->reverse && !to.reverse);
  if (!offCodes && switchesOff) return Sgr(full);
  std::vector<std::string> delta;
  auto flag = [&](bool was, bool now, const char* on, const char* off) {
    if (was != now) delta.push_back(now ? on : off);
  };
  flag(from->bold, to.bold, "1", "22");
  flag(from->underline, to.underline, "4", "24");
  flag(from->blink, to.blink, "5", "25");
  flag(from->reverse, to.reverse, "7", "27");
  if (from->fg != to.fg) delta.push_back(to.fg >= 0 ? std::to_string(to.fg) : "39");
  if (from->bg != to.bg) delta.push_back(to.bg >= 0 ? std::to_string(to.bg) : "49");
  std::string d = Sgr(delta), f = Sgr(full);
  return d.size() <= f.size() ? d : f;
}

std::string GlyphUtf8(std::uint8_t ch) {
  char32_t cp = Cp437ToUnicode(ch);
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U' ';
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

char LineDrawingOf(std::uint8_t ch) {
  for (const LineDrawingEntry& e : kLineDrawing) {
    if (e.ch == ch) return e.vt100;
  }
  return 0;
}

FrameWriter::FrameWriter(OutputOptions options) : options_(std::move(options)) {
  const bool ascii = options_.charset == Charset::kAscii;
  const bool lineDrawing = ascii && options_.lineDrawing.Usable();
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& g = glyphs_[ch];
    const auto byte = static_cast<std::uint8_t>(ch);
    if (!ascii) {
      g.text = GlyphUtf8(byte);
      continue;
    }
    const char vt100 = lineDrawing ? LineDrawingOf(byte) : 0;
    const char sent = vt100 ? options_.lineDrawing.map[static_cast<unsigned char>(vt100)] : 0;
    if (sent > 0x20 && sent < 0x7F) {
      g = {std::string(1, sent), true};
    } else {
      g.text = std::string(1, Cp437ToAscii(byte));
    }
  }
}

void FrameWriter::Invalidate() {
  valid_ = false;
  pen_.reset();
  at_ = {};
  cursorShown_.reset();
  shape_ = -1;
  lineDrawingOn_.reset();
}

void FrameWriter::SetTerminalSize(int rows, int cols) {
  const bool shortTerminal = rows == kRows - 1;
  const int shownRows = shortTerminal ? kRows - 1 : kRows;
  const int top = std::max(0, (rows - kRows) / 2), left = std::max(0, (cols - kColumns) / 2);
  const bool lastCell =
      options_.protectLastCell && top + shownRows == rows && left + kColumns == cols;
  if (top == top_ && left == left_ && lastCell == lastCellProtected_ && shortTerminal == short_)
    return;
  top_ = top, left_ = left, lastCellProtected_ = lastCell, short_ = shortTerminal;
  Invalidate();
}

int FrameWriter::TerminalRow(int row) const {
  if (!short_ || row < kRowLeftOut) return row;
  return row == kRowLeftOut ? 0 : row - 1;
}

std::string FrameWriter::Cup(int row, int col) const {
  return CupAt(TerminalRow(row) + top_, col + left_);
}

// The cell is the terminal's last one and writing it would scroll the terminal.
bool FrameWriter::Protected(int row, int col) const {
  return lastCellProtected_ && row == kRows && col == kColumns;
}

void FrameWriter::SwitchCharset(std::string& out, bool lineDrawing) {
  if (options_.charset != Charset::kAscii || !options_.lineDrawing.Usable()) return;
  if (lineDrawingOn_ == lineDrawing) return;
  out += lineDrawing ? options_.lineDrawing.on : options_.lineDrawing.off;
  lineDrawingOn_ = lineDrawing;
}

// Two cells look the same on the terminal: same glyph and rendition, where for a blank in a
// colour mode only the background counts.
bool FrameWriter::SameOnTerminal(const Cell& a, const Cell& b) const {
  if (a == b) return true;
  if (glyphs_[a.ch].text != glyphs_[b.ch].text ||
      glyphs_[a.ch].lineDrawing != glyphs_[b.ch].lineDrawing)
    return false;
  const Rendition ra = RenditionOf(a.attr, options_.colours);
  const Rendition rb = RenditionOf(b.attr, options_.colours);
  if (IsBlank(a.ch) && options_.colours != ColourMode::Monochrome) return ra.bg == rb.bg;
  return ra == rb;
}

// The cell can be written with the pen as it is (a blank needs only its background).
bool FrameWriter::FitsPen(const Cell& c) const {
  if (!pen_) return false;
  const Rendition want = RenditionOf(c.attr, options_.colours);
  if (*pen_ == want) return true;
  return IsBlank(c.ch) && options_.colours != ColourMode::Monochrome && pen_->bg == want.bg &&
         !pen_->underline && !pen_->reverse;
}

// Moves the terminal's cursor to (row, col) the cheapest way: an absolute move, a move
// forward, or rewriting the few unchanged cells in between when the pen already fits them.
void FrameWriter::MoveTo(std::string& out, int row, int col, const CellGrid& cells) {
  if (at_.row == row && at_.col == col) return;
  std::string best = Cup(row, col);
  if (at_.row == row && at_.col > 0 && at_.col < col) {
    const std::string fwd = Cuf(col - at_.col);
    if (fwd.size() < best.size()) best = fwd;
    if (col - at_.col <= kMaxRewrite) {
      std::string text;
      bool ok = true;
      for (int c = at_.col; c < col && ok; ++c) {
        const Cell& cell = cells[(row - 1) * kColumns + (c - 1)];
        const Glyph& g = glyphs_[cell.ch];
        ok = FitsPen(cell) && g.lineDrawing == lineDrawingOn_.value_or(false);
        text += g.text;
      }
      if (ok && text.size() < best.size()) best = text;
    }
  }
  out += best;
  at_ = {row, col};
}

void FrameWriter::PutCell(std::string& out, const Cell& c, int row, int col) {
  if (!FitsPen(c)) {
    const Rendition want = RenditionOf(c.attr, options_.colours);
    out += SgrChange(pen_, want, options_.sgrOffCodes);
    pen_ = want;
  }
  const Glyph& g = glyphs_[c.ch];
  SwitchCharset(out, g.lineDrawing);
  out += g.text;
  // With autowrap off the cursor stays on column 80, but terminals differ: forget it there.
  at_ = col < kColumns ? Place{row, col + 1} : Place{};
}

// The cursor's place, shape and visibility, each sent only when it changed.
void FrameWriter::PlaceCursor(std::string& out, const Cursor& cursor) {
  const bool canHide = !options_.cursorHide.empty() && !options_.cursorShow.empty();
  if (!cursor.visible && canHide) {
    if (cursorShown_ != false) out += options_.cursorHide;
    cursorShown_ = false;
    return;
  }
  int row = std::clamp(cursor.row, 1, kRows);
  const int col = std::clamp(cursor.col, 1, kColumns);
  if (TerminalRow(row) == 0 && !canHide) row = kRowLeftOut - 1;
  if (TerminalRow(row) == 0) {  // on the row the terminal leaves out
    if (cursorShown_ != false) out += options_.cursorHide;
    cursorShown_ = false;
    return;
  }
  if (at_.row != row || at_.col != col) out += Cup(row, col);
  at_ = {row, col};
  if (options_.cursorShape) {
    // A tall cursor (insert mode) is a block, the usual one an underline; both blink as on a PC.
    const int shape = cursor.endLine - cursor.startLine >= 4 ? 1 : 3;
    if (shape != shape_) out += "\x1b[" + std::to_string(shape) + " q";
    shape_ = shape;
  }
  if (cursorShown_ != true && canHide) out += options_.cursorShow;
  cursorShown_ = true;
}

// The band of rows whose contents moved on the screen by the same number of rows and whose
// scroll on the terminal spares the most cells (none when no band spares kMinScrollGain). A
// band stays above the row a short terminal leaves out.
std::optional<FrameWriter::ScrollMove> FrameWriter::FindScroll(const CellGrid& cells) const {
  const int last = short_ ? kRowLeftOut - 1 : kRows;
  std::optional<ScrollMove> best;
  int bestGain = kMinScrollGain - 1;
  for (int by = -kMaxScrollRows; by <= kMaxScrollRows; ++by) {
    if (by == 0) continue;
    // Kadane over the rows r whose source row r + by lies on the screen.
    const int first = std::max(1, 1 - by), end = std::min(last, last - by);
    int sum = 0, start = first;
    for (int r = first; r <= end; ++r) {
      const int gain = RowDiff(cells, r, shown_, r) - RowDiff(cells, r, shown_, r + by);
      if (sum <= 0) sum = 0, start = r;
      sum += gain;
      // The rows the scroll uncovers are written again: what they showed in place is lost.
      const int top = by > 0 ? start : start + by, bottom = by > 0 ? r + by : r;
      const int exposedFrom = by > 0 ? r + 1 : top, exposedTo = by > 0 ? bottom : start - 1;
      int total = sum;
      for (int e = exposedFrom; e <= exposedTo; ++e)
        total -= kColumns - RowDiff(cells, e, shown_, e);
      if (total > bestGain) bestGain = total, best = ScrollMove{top, bottom, by};
    }
  }
  return best;
}

// Scrolls the band on the terminal and the frame it shows the same way; the rows it uncovers
// are not known and are written again.
void FrameWriter::Scroll(std::string& out, const ScrollMove& m) {
  const ScrollStrings& s = options_.scroll;
  const int n = std::abs(m.rows);
  out += "[" + std::to_string(m.top + top_) + ";" + std::to_string(m.bottom + top_) + "r";
  if (s.counted) {
    out += "[" + (n == 1 ? std::string() : std::to_string(n)) + (m.rows > 0 ? "S" : "T");
  } else {
    out += CupAt((m.rows > 0 ? m.bottom : m.top) + top_, 1 + left_);
    for (int i = 0; i < n; ++i) out += m.rows > 0 ? s.ind : s.ri;
  }
  out += "[r";  // the whole terminal again (which also moves the cursor home)
  at_ = {};
  auto rowAt = [&](int r) { return shown_.begin() + (r - 1) * kColumns; };
  if (m.rows > 0) {
    std::copy(rowAt(m.top + n), rowAt(m.bottom + 1), rowAt(m.top));
  } else {
    std::copy_backward(rowAt(m.top), rowAt(m.bottom + 1 - n), rowAt(m.bottom + 1));
  }
  const int from = m.rows > 0 ? m.bottom - n + 1 : m.top;
  std::fill(stale_.begin() + (from - 1) * kColumns, stale_.begin() + (from - 1 + n) * kColumns,
            true);
}

std::string FrameWriter::Update(const CellGrid& cells, const Cursor& cursor) {
  std::string out;
  const bool full = !valid_;
  if (!full && options_.scroll.Usable()) {
    if (const std::optional<ScrollMove> move = FindScroll(cells)) Scroll(out, *move);
  }
  if (full) {
    if (options_.charset == Charset::kAscii && options_.lineDrawing.Usable()) {
      out += options_.lineDrawing.enable;
      SwitchCharset(out, false);
    }
    out += "\x1b[0m\x1b[2J";
    pen_ = Rendition{};
    at_ = {};
  }
  for (int row = 1; row <= kRows; ++row) {
    if (TerminalRow(row) == 0) continue;
    for (int col = 1; col <= kColumns; ++col) {
      const int i = (row - 1) * kColumns + (col - 1);
      if (!full && !stale_[i] && SameOnTerminal(shown_[i], cells[i])) continue;
      if (Protected(row, col)) continue;
      MoveTo(out, row, col, cells);
      PutCell(out, cells[i], row, col);
      shown_[i] = cells[i];
      stale_[i] = false;
    }
  }
  valid_ = true;
  PlaceCursor(out, cursor);
  return out;
}

namespace {

// Lines of at most cols characters made of the pieces, joined by blanks; a piece wider than a
// line is broken between its words, and a word wider than a line is left out.
std::vector<std::string> WrapPieces(const std::vector<std::string>& pieces, int cols) {
  auto width = [](const std::string& s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> lines;
  std::string line;
  auto add = [&](const std::string& piece) {
    const int w = width(piece);
    if (!line.empty() && width(line) + 1 + w > cols) lines.push_back(line), line.clear();
    if (w > cols) return false;
    line += (line.empty() ? "" : " ") + piece;
    return true;
  };
  for (const std::string& piece : pieces) {
    if (add(piece)) continue;
    std::istringstream words(piece);
    std::string word;
    while (words >> word) add(word);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string EnlargeRequest(int rows, int cols, const OutputOptions& options) {
  const bool ascii = options.charset == Charset::kAscii;
  std::string out = ascii && options.lineDrawing.Usable() ? options.lineDrawing.off : "";
  out += "\x1b[0m";
  if (!options.cursorShow.empty()) out += options.cursorHide;
  out += "\x1b[2J";
  if (rows < 1 || cols < 1) return out;
  const std::string by = ascii ? " x " : " \xC3\x97 ";
  const std::vector<std::string> lines =
      WrapPieces({"Please enlarge the terminal", "to at least 80" + by + std::to_string(kRows - 1),
                  "(it is " + std::to_string(cols) + by + std::to_string(rows) + ")",
                  "or press Ctrl+Q to quit"},
                 cols);
  const int shown = std::min<int>(rows, static_cast<int>(lines.size()));
  const int top = (rows - shown) / 2 + 1;
  for (int i = 0; i < shown; ++i) {
    const int w = static_cast<int>(
        std::count_if(lines[i].begin(), lines[i].end(), [](char c) { return (c & 0xC0) != 0x80; }));
    out += CupAt(top + i, (cols - w) / 2 + 1) + lines[i];
  }
  return out;
}

}  // namespace console
