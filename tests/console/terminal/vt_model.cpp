/*
 * Replays terminal output and keeps what the screen would then show: a grid of glyphs with their
 * rendition, the cursor, modes, scroll margins and character sets. Feed cuts the bytes into
 * characters, control bytes and escape sequences; Csi carries out the longer sequences, Sgr
 * changes the pen, and Put writes a glyph with that pen. Sequences without a case are noted in
 * problems_, so a test can insist that there are none. What is cut off at the end of one Feed
 * waits in pending_ for the next, so output must be fed in the order it was sent.
 */
#include "vt_model.h"

#include <algorithm>
#include <cstdlib>

#include "console/cp437.h"

namespace testvt {
namespace {

// An omitted number becomes -1 and keeps its place: ";5" gives -1 and 5, "3;" gives 3 and -1.
// Empty parameters give an empty list.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  int cur = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
    } else if (c == ';') {
      out.push_back(cur);
      cur = -1;
    }
  }
  if (cur >= 0 || !params.empty()) out.push_back(cur);
  return out;
}

// Missing, omitted and zero parameters all take the default, so "25" for a cursor move means row
// 25, column 1.
int Arg(const std::vector<int>& p, std::size_t i, int dflt) {
  return i < p.size() && p[i] > 0 ? p[i] : dflt;
}

}  // namespace

std::string TerminalModel::Text(int row, int c1, int c2) const {
  std::string s;
  for (int c = c1; c <= c2; ++c) console::AppendUtf8(s, At(row, c).glyph);
  return s;
}

char32_t TerminalModel::LineDrawingGlyph(char c) {
  // Both strings run in parallel, so a character added to one needs its glyph at the same index in
  // the other. "q" is at index 5, as is the horizontal line.
  static constexpr std::string_view kFrom = "jklmnqtuvwxa`fg~yz{|}0+,-.";
  static constexpr std::u32string_view kTo = U"┘┐┌└┼─├┤┴┬│▒◆°±·≤≥π≠£█→←↑↓";
  const std::size_t i = kFrom.find(c);
  return i == std::string_view::npos ? 0 : kTo[i];
}

void TerminalModel::Put(char32_t cp) {
  if (sets_[shift_] == '0' && cp < 0x80) {
    if (const char32_t g = LineDrawingGlyph(static_cast<char>(cp))) cp = g;
  }
  // The cell is written before the cursor moves. In the last column the cursor stays, so further
  // characters overwrite that cell.
  if (row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_)
    grid_[(row_ - 1) * cols_ + (col_ - 1)] = {cp, pen_};
  if (col_ < cols_) ++col_;  // autowrap is off
}

void TerminalModel::Sgr(const std::vector<int>& p) {
  if (p.empty()) pen_ = {};
  // Codes act from left to right: in "0;97;44" the reset comes first and the colours survive it.
  for (int v : p) {
    if (v <= 0)
      pen_ = {};
    else if (v == 1)
      pen_.bold = true;
    else if (v == 4)
      pen_.underline = true;
    else if (v == 5)
      pen_.blink = true;
    else if (v == 7)
      pen_.reverse = true;
    else if (v == 22)
      pen_.bold = false;
    else if (v == 24)
      pen_.underline = false;
    else if (v == 25)
      pen_.blink = false;
    else if (v == 27)
      pen_.reverse = false;
    else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
      pen_.fg = v;
    else if (v == 39)
      pen_.fg = -1;
    else if (v >= 40 && v <= 47)
      pen_.bg = v;
    else if (v == 49)
      pen_.bg = -1;
    else
      problems_.push_back("SGR " + std::to_string(v));
  }
}

void TerminalModel::ScrollRegion(int n) {
  // This counts calls, not rows: one SU by three rows adds 1, three index characters add 3.
  ++scrolls_;
  // A bottom margin of 0 stands for the terminal's last row.
  const int top = marginTop_, bottom = marginBottom_ ? marginBottom_ : rows_;
  for (int step = 0; step < std::abs(n); ++step) {
    if (n > 0) {
      // Moving up copies from the top down, moving down from the bottom up; the other order would
      // overwrite rows before they were copied.
      for (int r = top; r < bottom; ++r)
        std::copy_n(grid_.begin() + r * cols_, cols_, grid_.begin() + (r - 1) * cols_);
      std::fill_n(grid_.begin() + (bottom - 1) * cols_, cols_, ModelCell{U' ', pen_});
    } else {
      for (int r = bottom; r > top; --r)
        std::copy_n(grid_.begin() + (r - 2) * cols_, cols_, grid_.begin() + (r - 1) * cols_);
      std::fill_n(grid_.begin() + (top - 1) * cols_, cols_, ModelCell{U' ', pen_});
    }
  }
}

void TerminalModel::Csi(std::string_view params, char final, char marker, std::string_view inter) {
  const std::vector<int> p = Numbers(params);
  if (marker == '?' && (final == 'h' || final == 'l')) {
    for (int n : p) modes_[n] = final == 'h';
    return;
  }
  if (marker == 0 && inter == " " && final == 'q') {
    shape_ = Arg(p, 0, 0);
    return;
  }
  if (marker != 0 || !inter.empty()) {
    problems_.push_back("CSI " + std::string(1, marker) + std::string(params) + std::string(inter) +
                        final);
    return;
  }
  switch (final) {
    case 'H':
      row_ = std::clamp(Arg(p, 0, 1), 1, rows_);
      col_ = std::clamp(Arg(p, 1, 1), 1, cols_);
      break;
    case 'C':
      col_ = std::min(cols_, col_ + Arg(p, 0, 1));
      break;
    case 'J':
      if (Arg(p, 0, 0) == 2)
        for (ModelCell& c : grid_) c = {U' ', pen_};
      else
        problems_.push_back("ED " + std::string(params));
      break;
    case 'm':
      Sgr(p);
      break;
    case 'r':  // the scroll region; the cursor goes home
      marginTop_ = std::clamp(Arg(p, 0, 1), 1, rows_);
      // A bottom that is missing or not below the top is stored as 0; "5;19" gives margins 5 and
      // 19.
      marginBottom_ = p.size() > 1 && p[1] > marginTop_ ? std::min(p[1], rows_) : 0;
      row_ = col_ = 1;
      break;
    case 'S':
      ScrollRegion(Arg(p, 0, 1));
      break;
    case 'T':
      ScrollRegion(-Arg(p, 0, 1));
      break;
    default:
      problems_.push_back("CSI " + std::string(params) + final);
  }
}

void TerminalModel::Feed(std::string_view bytes) {
  // Only the new bytes are counted, as those in pending_ were counted when they came in.
  highBytes_ += static_cast<int>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }));
  std::string data = pending_ + std::string(bytes);
  pending_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == 0x1b) {
      // Leaving the loop with i still on the ESC keeps the whole unfinished sequence for the next
      // call.
      if (i + 1 >= data.size()) break;
      if (data[i + 1] == '(' || data[i + 1] == ')') {
        if (i + 2 >= data.size()) break;
        sets_[data[i + 1] == '(' ? 0 : 1] = data[i + 2];
        i += 3;
        continue;
      }
      if (data[i + 1] == 'M') {  // reverse index
        // Only on the top margin does the region scroll; elsewhere the cursor moves up, stopping
        // at row 1.
        if (row_ == marginTop_)
          ScrollRegion(-1);
        else if (row_ > 1)
          --row_;
        i += 2;
        continue;
      }
      if (data[i + 1] != '[') {
        problems_.push_back("ESC " + std::string(1, data[i + 1]));
        i += 2;
        continue;
      }
      std::size_t j = i + 2;
      char marker = 0;
      if (j < data.size() && (data[j] == '?' || data[j] == '<' || data[j] == '>'))
        marker = data[j++];
      const std::size_t ps = j;
      while (j < data.size() && ((data[j] >= '0' && data[j] <= '9') || data[j] == ';')) ++j;
      const std::size_t is = j;
      while (j < data.size() && data[j] >= 0x20 && data[j] <= 0x2F) ++j;
      if (j >= data.size()) break;
      Csi(std::string_view(data).substr(ps, is - ps), data[j], marker,
          std::string_view(data).substr(is, j - is));
      i = j + 1;
    } else if (c == 0x07) {
      ++bells_;
      ++i;
    } else if (c == 0x0A) {  // index
      if (row_ == (marginBottom_ ? marginBottom_ : rows_))
        ScrollRegion(1);
      else if (row_ < rows_)
        ++row_;
      ++i;
    } else if (c == 0x0E || c == 0x0F) {
      shift_ = c == 0x0E ? 1 : 0;
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      problems_.push_back("control byte " + std::to_string(c));
      ++i;
    } else if (c < 0x80) {
      Put(c);
      ++i;
    } else {
      const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (n == 1) {
        problems_.push_back("bad UTF-8");
        ++i;
        continue;
      }
      if (i + n > data.size()) break;
      // The mask keeps the lead byte's data bits and each further byte adds six: C3 89 gives 3,
      // then 3 * 64 + 9 = 0xC9.
      char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (std::size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(data[i + k]) & 0x3F);
      if (cp >= 0x80 && cp < 0xA0) problems_.push_back("C1 control");
      Put(cp);
      i += n;
    }
  }
  // When all was used, i equals the size and substr gives an empty string.
  pending_ = data.substr(i);
}

}  // namespace testvt
