#include "console/terminal_output.h"

#include <algorithm>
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

std::string Cup(int row, int col) {
  if (col == 1) return row == 1 ? "\x1b[H" : "\x1b[" + std::to_string(row) + "H";
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string Cuf(int n) {
  return n == 1 ? "\x1b[C" : "\x1b[" + std::to_string(n) + "C";
}

bool IsBlank(std::uint8_t ch) {
  return Cp437ToUnicode(ch) == U' ';
}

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

std::string SgrChange(const std::optional<Rendition>& from, const Rendition& to) {
  std::vector<std::string> full = FullParams(to);
  if (!from) return Sgr(full);
  if (*from == to) return {};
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

FrameWriter::FrameWriter(OutputOptions options) : options_(options) {}

void FrameWriter::Invalidate() {
  valid_ = false;
  pen_.reset();
  at_ = {};
  cursorShown_.reset();
  shape_ = -1;
}

// Two cells look the same on the terminal: same glyph and rendition, where for a blank in a
// colour mode only the background counts.
bool FrameWriter::SameOnTerminal(const Cell& a, const Cell& b) const {
  if (a == b) return true;
  if (GlyphUtf8(a.ch) != GlyphUtf8(b.ch)) return false;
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
        ok = FitsPen(cell);
        text += GlyphUtf8(cell.ch);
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
    out += SgrChange(pen_, want);
    pen_ = want;
  }
  out += GlyphUtf8(c.ch);
  // With autowrap off the cursor stays on column 80, but terminals differ: forget it there.
  at_ = col < kColumns ? Place{row, col + 1} : Place{};
}

// The cursor's place, shape and visibility, each sent only when it changed.
void FrameWriter::PlaceCursor(std::string& out, const Cursor& cursor) {
  if (!cursor.visible) {
    if (cursorShown_ != false) out += "\x1b[?25l";
    cursorShown_ = false;
    return;
  }
  const int row = std::clamp(cursor.row, 1, kRows), col = std::clamp(cursor.col, 1, kColumns);
  if (at_.row != row || at_.col != col) out += Cup(row, col);
  at_ = {row, col};
  if (options_.cursorShape) {
    // A tall cursor (insert mode) is a block, the usual one an underline; both blink as on a PC.
    const int shape = cursor.endLine - cursor.startLine >= 4 ? 1 : 3;
    if (shape != shape_) out += "\x1b[" + std::to_string(shape) + " q";
    shape_ = shape;
  }
  if (cursorShown_ != true) out += "\x1b[?25h";
  cursorShown_ = true;
}

std::string FrameWriter::Update(const CellGrid& cells, const Cursor& cursor) {
  std::string out;
  const bool full = !valid_;
  if (full) {
    out += "\x1b[0m\x1b[2J";
    pen_ = Rendition{};
    at_ = {};
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kColumns; ++col) {
      const int i = (row - 1) * kColumns + (col - 1);
      if (!full && SameOnTerminal(shown_[i], cells[i])) continue;
      MoveTo(out, row, col, cells);
      PutCell(out, cells[i], row, col);
      shown_[i] = cells[i];
    }
  }
  valid_ = true;
  PlaceCursor(out, cursor);
  return out;
}

std::string EnlargeRequest(int rows, int cols) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[2J";
  if (rows < 1 || cols < 1) return out;
  // The words of the request, wrapped to the width (a word longer than a line is cut).
  const std::string size = std::to_string(cols) + " × " + std::to_string(rows);
  std::istringstream words("Please enlarge the terminal to at least 80 × 25 (it is " + size + ")");
  std::vector<std::string> lines;
  std::vector<int> widths;
  std::string word, line;
  int lineWidth = 0;
  auto width = [](const std::string& s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  while (words >> word) {
    const int w = width(word);
    if (lineWidth > 0 && lineWidth + 1 + w > cols) {
      lines.push_back(line), widths.push_back(lineWidth);
      line.clear(), lineWidth = 0;
    }
    if (w > cols) continue;  // cannot be shown at all in so narrow a terminal
    line += (lineWidth ? " " : "") + word;
    lineWidth += (lineWidth ? 1 : 0) + w;
  }
  if (lineWidth) lines.push_back(line), widths.push_back(lineWidth);
  const int shown = std::min<int>(rows, static_cast<int>(lines.size()));
  const int top = (rows - shown) / 2 + 1;
  for (int i = 0; i < shown; ++i) out += Cup(top + i, (cols - widths[i]) / 2 + 1) + lines[i];
  return out;
}

}  // namespace console
