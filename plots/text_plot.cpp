/*
 * Lays out forest and funnel plots as lines of single-byte characters, so that one byte is one
 * cell and a column can be reached by index. ForestText settles widths, study order and axis in
 * its constructor, then the header and footer; StudyLine later builds a study's line on demand
 * from that stored state. FunnelText works in one pass, from a frame of scales through a grid of
 * cells to finished lines. Both use the same glyph tables, axis lines and text helpers.
 * LinesForOutput is a separate last step that turns finished lines into terminal text.
 */
#include "plots/text_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>

#include "console/cp437.h"

namespace plots {
namespace {

// The characters of a plot in one character set.
struct GlyphSet {
  // The two tables below fill these fields by position, so a new field must go in at the same
  // place in both. A glyph is one char because the plots write it into a single cell.
  char line, zero, left_end, right_end, left_arrow, right_arrow, box, diamond, diamond_point, dot,
      tick, zero_tick, cut, top_half, bottom_half, both_halves, point, rising, falling;
};

// Some of these codes lie below 0x20, where a terminal expects control characters; LinesForOutput
// converts them before they get there.
constexpr GlyphSet kPcGlyphs = {'\xC4', '\xB3', '\xC3', '\xB4', '\x11', '\x10', '\xDB',
                                '\xB2', '\x04', '\xF9', '\xC2', '\xC5', '\xAF', '\xDF',
                                '\xDC', '\xDB', '\xFE', '/',    '\\'};
constexpr GlyphSet kAsciiGlyphs = {'-', '|', '[', ']', '<', '>', '#', '=', '*', '.',
                                   '+', '+', '>', '*', '*', ':', '*', '/', '\\'};

const GlyphSet& GlyphsOf(Glyphs g) {
  return g == Glyphs::kAscii ? kAsciiGlyphs : kPcGlyphs;
}

// A text cut or padded to width characters (code page 437 bytes, one a character).
std::string Fit(std::string s, std::size_t width, bool right, char cut) {
  // The last character kept gives way to the cut mark: "abcdef" in width 4 becomes "abc" and the
  // mark. After this step the text is no longer than width, so the unsigned subtraction below
  // can't wrap.
  if (s.size() > width) {
    s.resize(width);
    if (width > 0) s.back() = cut;
  }
  const std::string pad(width - s.size(), ' ');
  return right ? pad + s : s + pad;
}

// An odd spare blank goes to the right: "r" in 4 cells gets 1 blank before it and 2 after. A text
// that is too long is cut without a mark.
std::string Centred(const std::string& s, std::size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  const std::size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

// Whole numbers below ten million print without decimals, other values with one: 120 gives "120"
// and 57.5 gives "57.5".
std::string NText(double n) {
  char text[32];
  if (n == std::floor(n) && n < 1e7) {
    std::snprintf(text, sizeof text, "%.0f", n);
  } else {
    std::snprintf(text, sizeof text, "%.1f", n);
  }
  return text;
}

// With values of up to four characters the text is 4 + 2 + 4 + 2 + 4 + 1 = 17 wide, which fits the
// 18 cells that Columns gives it.
std::string IntervalText(double r, double lower, double upper) {
  char text[64];
  std::snprintf(text, sizeof text, "%4s [%4s, %4s]", RText(r).c_str(), RText(lower).c_str(),
                RText(upper).c_str());
  return text;
}

std::string PercentText(double w) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", w);
  return text;
}

// The screen text of a UTF-8 label as the table shows it (the code page's bytes and their
// stand-ins), with no control character: those, and the PC glyphs that share their codes, as '?'.
std::string LabelText(const std::string& utf8, Glyphs glyphs) {
  // The conversion comes first, so that the checks below see one byte per character and not the
  // parts of a UTF-8 sequence.
  std::string pc = console::Cp437(utf8);
  for (char& c : pc) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      c = '?';
    } else if (glyphs == Glyphs::kAscii && b >= 0x80) {
      c = console::Cp437ToAscii(b);
    }
  }
  return pc;
}

// The axis line with a tick at each tick value (a cross at 0 when mark_zero) and the line of
// tick labels under it, width characters each; position gives a value's cell.
std::pair<std::string, std::string> AxisAndTicks(const std::vector<double>& ticks,
                                                 const std::function<int(double)>& position,
                                                 int width, const GlyphSet& g, bool mark_zero) {
  std::string axis_line(static_cast<std::size_t>(width), g.line);
  std::string tick_line(static_cast<std::size_t>(width), ' ');
  // The step is measured between the first two ticks, so they are taken to be evenly spaced; a
  // lone tick has no neighbour and uses 1.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  for (const double t : ticks) {
    const int p = position(t);
    if (p < 0 || p >= width) continue;
    axis_line[static_cast<std::size_t>(p)] = mark_zero && t == 0 ? g.zero_tick : g.tick;
    const std::string label = TickText(t, step);
    // The label is centred on its tick but pushed inward at the ends: 4 characters at cell 0 would
    // start at -2 and start at 0 instead. A label must not be longer than the line, since
    // std::clamp needs a lower bound no greater than the upper one. Where labels overlap, the
    // later one overwrites.
    const int start = std::clamp(p - static_cast<int>(label.size()) / 2, 0,
                                 width - static_cast<int>(label.size()));
    tick_line.replace(static_cast<std::size_t>(start), label.size(), label);
  }
  return {axis_line, tick_line};
}

}  // namespace

// A negative row, a row past the end and an empty label all fall back to the number, so row 7
// without a label gives "Study 7". A label comes back as stored; StudyLine converts it for the
// screen.
std::string StudyName(const std::vector<std::string>& labels, int row) {
  if (row >= 0 && static_cast<std::size_t>(row) < labels.size() &&
      !labels[static_cast<std::size_t>(row)].empty()) {
    return labels[static_cast<std::size_t>(row)];
  }
  return "Study " + std::to_string(row);
}

ForestText::ForestText(const stats::StudyEffects& effects, const std::vector<std::string>& labels,
                       const TextPlotOptions& options)
    : effects_(effects), labels_(labels), options_(options) {
  // The width is raised before Build derives the columns from it: 60 leaves 60 - 12 - 35 = 13
  // cells for the axis, while a much smaller width would make plot_width_ negative.
  options_.width = std::max(options_.width, 60);
  Build();
}

// After the name come 1 + 6 + 1 + 18 + 1 + 7 + 1 = 35 cells. Build subtracts the same 35, so a
// width changed here must be changed there too, or lines no longer come to options_.width.
std::string ForestText::Columns(const std::string& name, const std::string& n, const std::string& r,
                                const std::string& weight) const {
  const char cut = GlyphsOf(options_.glyphs).cut;
  return Fit(name, static_cast<std::size_t>(name_width_), false, cut) + " " + Fit(n, 6, true, cut) +
         " " + Fit(r, 18, true, cut) + " " + Fit(weight, 7, true, cut) + " ";
}

std::string ForestText::IntervalCells(double point, double lower, double upper, int box) const {
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  const int w = plot_width_;
  std::string cells(static_cast<std::size_t>(w), ' ');
  // The zero line goes in first, so that the interval and the box cover it where they meet.
  const int zero = Position(axis_, 0.0, w);
  if (zero >= 0 && zero < w) cells[static_cast<std::size_t>(zero)] = g.zero;
  int a = Position(axis_, lower, w), b = Position(axis_, upper, w);
  // The arrow flags are taken before the clamp, which would hide that an end lay off the axis.
  // Ends at cells -3 and 12 become 0 and 12, with an arrow at 0 and a plain end at 12.
  const bool left_arrow = a<0, right_arrow = b> w - 1;
  a = std::clamp(a, 0, w - 1);
  b = std::clamp(b, 0, w - 1);
  for (int i = a; i <= b; ++i) cells[static_cast<std::size_t>(i)] = g.line;
  if (b > a) {
    cells[static_cast<std::size_t>(a)] = left_arrow ? g.left_arrow : g.left_end;
    cells[static_cast<std::size_t>(b)] = right_arrow ? g.right_arrow : g.right_end;
  }
  const int centre = std::clamp(Position(axis_, point, w), 0, w - 1);
  // The box spreads evenly around the centre: 5 covers centre - 2 to centre + 2. A box of 0 still
  // draws the centre cell, which AppendPooledLines turns into a dot.
  for (int i = centre - box / 2; i <= centre + box / 2; ++i) {
    if (i >= 0 && i < w) cells[static_cast<std::size_t>(i)] = g.box;
  }
  return cells;
}

std::string ForestText::DiamondCells(const stats::PooledCorrelation& pooled) const {
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  const int w = plot_width_;
  std::string cells(static_cast<std::size_t>(w), ' ');
  const int zero = Position(axis_, 0.0, w);
  if (zero >= 0 && zero < w) cells[static_cast<std::size_t>(zero)] = g.zero;
  const int a = std::clamp(Position(axis_, pooled.lower, w), 0, w - 1);
  const int b = std::clamp(Position(axis_, pooled.upper, w), 0, w - 1);
  for (int i = a; i <= b; ++i) cells[static_cast<std::size_t>(i)] = g.diamond;
  if (options_.glyphs == Glyphs::kAscii && b > a) {
    cells[static_cast<std::size_t>(a)] = '(';
    cells[static_cast<std::size_t>(b)] = ')';
  }
  // The estimate is written last, so it stays visible even in the cell of an end mark.
  cells[static_cast<std::size_t>(std::clamp(Position(axis_, pooled.r, w), 0, w - 1))] =
      g.diamond_point;
  return cells;
}

void ForestText::Build() {
  const int width = options_.width;
  // Names get 12 cells below width 78 and 16 at 78 to 83, as (78 - 80) / 4 rounds to 0, then one
  // more for every 4 characters up to 40. Width 100 gives 21 and leaves 100 - 21 - 35 = 44 cells
  // for the plot.
  name_width_ = width < 78 ? 12 : std::min(40, 16 + (width - 80) / 4);
  plot_width_ = width - name_width_ - 35;
  // These two steps must precede the lines below: the cells are placed with axis_, and StudyLine
  // needs order_ and max_weight_.
  SortStudies();
  ChooseAxis();
  const std::string study_sort = options_.sort == SortOrder::kRow      ? "Study"
                                 : options_.sort == SortOrder::kEffect ? "Study (by r)"
                                                                       : "Study (by N)";
  header_ = {Columns(study_sort, "N", "r [95% CI]", "Weight") + Centred("r", plot_width_)};
  footer_.clear();
  if (effects_.pooled) AppendPooledLines();
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  const auto [axis_line, tick_line] = AxisAndTicks(
      axis_.ticks, [&](double t) { return Position(axis_, t, plot_width_); }, plot_width_, g, true);
  const std::string blank = Columns("", "", "", "");
  footer_.push_back(blank + axis_line);
  footer_.push_back(blank + tick_line);
  // The footer now has 6 lines with pooled results or 3 without, plus one if rows were left out.
  // The window subtracts this count to find its room for studies.
  AppendSummaryLines();
}

void ForestText::SortStudies() {
  const std::vector<stats::StudyEffect>& s = effects_.studies;
  order_.resize(s.size());
  // order_ holds indexes into effects_.studies, so the effects stay untouched. The stable sorts
  // keep studies with equal r or equal N in their given order; r rises down the plot, N falls.
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (options_.sort == SortOrder::kEffect) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return s[a].r < s[b].r; });
  } else if (options_.sort == SortOrder::kSize) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return s[a].n > s[b].n; });
  }
}

// The axis covers every study's point and the pooled intervals; a study's interval beyond it
// ends in an arrow.
void ForestText::ChooseAxis() {
  // Starting both ends at 0 keeps the zero line on the axis: r values from .20 to .50 ask for 0 to
  // .50.
  double lo = 0, hi = 0;
  for (const stats::StudyEffect& e : effects_.studies) {
    lo = std::min(lo, e.r);
    hi = std::max(hi, e.r);
    max_weight_ = std::max(max_weight_, e.weight_percent);
  }
  if (effects_.pooled) {
    lo = std::min({lo, effects_.fixed.lower, effects_.random.lower, effects_.prediction_lower});
    hi = std::max({hi, effects_.fixed.upper, effects_.random.upper, effects_.prediction_upper});
  }
  axis_ = NiceAxis(lo, hi, 5, -1, 1);
}

// The fixed- and random-effects diamonds and the dotted prediction interval.
void ForestText::AppendPooledLines() {
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  double total_n = 0;
  for (const stats::StudyEffect& e : effects_.studies) total_n += e.n;
  const stats::PooledCorrelation& fe = effects_.fixed;
  const stats::PooledCorrelation& re = effects_.random;
  footer_.push_back(
      Columns("Fixed effect", NText(total_n), IntervalText(fe.r, fe.lower, fe.upper), "") +
      DiamondCells(fe));
  footer_.push_back(
      Columns("Random effects", "", IntervalText(re.r, re.lower, re.upper), "100.0%") +
      DiamondCells(re));
  // Five blanks stand where the other rows have a 4-character estimate and a space, so the
  // brackets line up.
  const std::string pi = "     [" + Fit(RText(effects_.prediction_lower), 4, true, g.cut) + ", " +
                         Fit(RText(effects_.prediction_upper), 4, true, g.cut) + "]";
  std::string cells = IntervalCells(re.r, effects_.prediction_lower, effects_.prediction_upper, 0);
  // End marks, arrows and a zero line outside the interval keep their glyphs; just the line and
  // the centre cell become dots.
  for (char& c : cells) {
    if (c == g.line || c == g.box) c = g.dot;
  }
  footer_.push_back(Columns("Prediction int.", "", pi, "") + cells);
}

// Q, I² and τ² (or why nothing was pooled), and the count of rows left out.
void ForestText::AppendSummaryLines() {
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  const bool ascii = options_.glyphs == Glyphs::kAscii;
  const std::size_t width = static_cast<std::size_t>(options_.width);
  char summary[160];
  if (effects_.pooled) {
    const std::string p = effects_.q_p < 0.001 ? "<.001" : RText(effects_.q_p, 3);
    std::snprintf(
        summary, sizeof summary, "k = %zu studies; Q = %.2f, df = %d, p = %s; %s = %.0f%%; %s = %s",
        effects_.studies.size(), effects_.q, effects_.df, p.c_str(), ascii ? "I2" : "I\xFD",
        effects_.i2, ascii ? "t2" : "\xE7\xFD", RText(effects_.tau2, 4).c_str());
  } else if (effects_.studies.size() == 1) {
    std::snprintf(summary, sizeof summary, "One study: pooling needs at least 2");
  } else {
    std::snprintf(summary, sizeof summary, "No study has r and an N above 3");
  }
  footer_.push_back(Fit(summary, width, false, g.cut));
  if (!effects_.left_out.empty()) {
    std::snprintf(summary, sizeof summary,
                  "Left out: %zu row%s without r or N, with N <= 3 or with r = 1 or -1",
                  effects_.left_out.size(), effects_.left_out.size() == 1 ? "" : "s");
    footer_.push_back(Fit(summary, width, false, g.cut));
  }
}

// i counts in the plot's order and must be below StudyCount(), as it is not checked here.
std::string ForestText::StudyLine(std::size_t i) const {
  const stats::StudyEffect& e = effects_.studies[order_[i]];
  // With a largest weight of 40, a study of weight 10 has the ratio sqrt(0.25) = 0.5 and gets 3
  // cells. Five cells need more than 56.25% of the largest weight, and 16% or less gets one. The
  // fallback of 1 avoids a division by zero.
  const double ratio = max_weight_ > 0 ? std::sqrt(e.weight_percent / max_weight_) : 1;
  const int box = ratio > 0.75 ? 5 : ratio > 0.4 ? 3 : 1;
  return Columns(LabelText(StudyName(labels_, e.row), options_.glyphs), NText(e.n),
                 IntervalText(e.r, e.lower, e.upper), PercentText(e.weight_percent)) +
         IntervalCells(e.r, e.lower, e.upper, box);
}

std::vector<std::string> ForestText::AllLines() const {
  std::vector<std::string> lines = header_;
  for (std::size_t i = 0; i < StudyCount(); ++i) lines.push_back(StudyLine(i));
  lines.insert(lines.end(), footer_.begin(), footer_.end());
  return lines;
}

namespace {

// Where a funnel plot puts things: the standard error from 0 down to se_axis.hi over `rows`
// lines, Fisher's z across z_axis over `w` cells, the funnel around `centre`.
struct FunnelFrame {
  // r_axis holds its ticks as r values, which must go through atanh before Position can place them
  // on z_axis.
  int rows = 0, w = 0;
  double centre = 0;
  Axis se_axis, z_axis, r_axis;
};

FunnelFrame FrameFunnel(const stats::StudyEffects& effects, int rows, int w) {
  FunnelFrame f;
  f.rows = rows;
  f.w = w;
  const std::vector<stats::StudyEffect>& s = effects.studies;
  // Without a pooled estimate the funnel stands on the first study's z, or on 0 when there are no
  // studies.
  f.centre = effects.pooled ? std::atanh(effects.fixed.r) : (s.empty() ? 0.0 : s.front().z);
  double max_se = 0, zlo = 0, zhi = 0;
  for (const stats::StudyEffect& e : s) {
    max_se = std::max(max_se, e.se);
    zlo = std::min(zlo, e.z);
    zhi = std::max(zhi, e.z);
  }
  // FunnelGrid divides by the axis end, so a largest error of 0 is replaced by 0.5.
  f.se_axis = NiceAxis(0, max_se == 0 ? 0.5 : max_se, 4, 0, 1e9);
  // The range must also hold the funnel at its widest, at the end of the error axis. With centre
  // 0.3 and an end of 0.2 the half-width is about 1.96 * 0.2 = 0.392, giving -0.092 to 0.692; the
  // 3% margin then adds about 0.024 on each side.
  zlo = std::min(zlo, f.centre - stats::kZ975 * f.se_axis.hi);
  zhi = std::max(zhi, f.centre + stats::kZ975 * f.se_axis.hi);
  f.z_axis.lo = zlo - 0.03 * (zhi - zlo);
  f.z_axis.hi = zhi + 0.03 * (zhi - zlo);
  f.r_axis = RTicksWithin(f.z_axis.lo, f.z_axis.hi, 5);  // r values placed at their z
  return f;
}

// The funnel's lines, then each study a point at half-cell height (a digit where a cell holds
// several).
std::vector<std::string> FunnelGrid(const stats::StudyEffects& effects, const FunnelFrame& f,
                                    const GlyphSet& g, Glyphs glyphs) {
  const double max_se = f.se_axis.hi;
  std::vector<std::string> grid(static_cast<std::size_t>(f.rows),
                                std::string(static_cast<std::size_t>(f.w), ' '));
  const int fe = Position(f.z_axis, f.centre, f.w);
  for (int row = 0; row < f.rows; ++row) {
    std::string& line = grid[static_cast<std::size_t>(row)];
    if (fe >= 0 && fe < f.w) line[static_cast<std::size_t>(fe)] = g.zero;
    // The funnel is drawn for the error at the middle of the row. Near the top its sides can fall
    // into the centre cell, where the centre line is kept.
    const double se = (row + 0.5) / f.rows * max_se;
    const int left = Position(f.z_axis, f.centre - stats::kZ975 * se, f.w);
    const int right = Position(f.z_axis, f.centre + stats::kZ975 * se, f.w);
    if (left >= 0 && left < f.w && left != fe) line[static_cast<std::size_t>(left)] = g.rising;
    if (right >= 0 && right < f.w && right != fe) line[static_cast<std::size_t>(right)] = g.falling;
  }
  std::vector<std::array<int, 2>> counts(static_cast<std::size_t>(f.rows * f.w), {0, 0});
  for (const stats::StudyEffect& e : effects.studies) {
    const int col = std::clamp(Position(f.z_axis, e.z, f.w), 0, f.w - 1);
    // Errors map to 2 * rows half cells, even ones being the top half of a row. With 16 rows, an
    // error at half the axis gives 0.5 * 31 = 15.5, rounded to 16: the top half of row 8.
    const int half = std::clamp(static_cast<int>(std::lround(e.se / max_se * (2 * f.rows - 1))), 0,
                                2 * f.rows - 1);
    ++counts[static_cast<std::size_t>((half / 2) * f.w + col)][static_cast<std::size_t>(half % 2)];
  }
  for (int row = 0; row < f.rows; ++row) {
    for (int col = 0; col < f.w; ++col) {
      const auto [top, bottom] = counts[static_cast<std::size_t>(row * f.w + col)];
      const int total = top + bottom;
      if (total == 0) continue;
      char c = g.point;
      // One study in each half becomes a full block with PC glyphs. Other shared cells show their
      // count, or '+' above 9, since a cell holds one character.
      if (total > 1 && top <= 1 && bottom <= 1 && glyphs == Glyphs::kPc) {
        c = g.both_halves;
      } else if (total > 1) {
        c = total > 9 ? '+' : static_cast<char>('0' + total);
      } else if (glyphs == Glyphs::kPc) {
        c = top ? g.top_half : g.bottom_half;
      }
      grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c;
    }
  }
  return grid;
}

}  // namespace

std::vector<std::string> FunnelText(const stats::StudyEffects& effects,
                                    const TextPlotOptions& options) {
  const GlyphSet& g = GlyphsOf(options.glyphs);
  const int width = std::max(options.width, 60);
  // Six label cells and a blank make the margin, and the vertical line takes one more cell, so a
  // grid of width - 8 fills the line exactly. With the title, axis, tick labels and caption the
  // result has max(rows, 8) lines.
  const int margin = 7;
  // The grid's rows leave room for the title, the axis, its labels and the caption.
  const FunnelFrame f = FrameFunnel(effects, std::max(options.rows, 8) - 4, width - margin - 1);
  const std::vector<std::string> grid = FunnelGrid(effects, f, g, options.glyphs);
  std::vector<std::string> lines = {Centred(
      "Funnel plot: standard error of Fisher's z down, r across", static_cast<std::size_t>(width))};
  const double max_se = f.se_axis.hi;
  const double se_step = f.se_axis.ticks.size() > 1 ? f.se_axis.ticks[1] - f.se_axis.ticks[0] : 0.1;
  for (int row = 0; row < f.rows; ++row) {
    // The grid has at least 4 rows, so the top, middle and bottom labels fall on different lines.
    std::string label;
    if (row == 0) label = "0";
    if (row == f.rows - 1) label = TickText(max_se, se_step);
    if (row == f.rows / 2) label = TickText(max_se / 2, se_step / 2);
    lines.push_back(Fit(label, margin - 1, true, g.cut) + " " + g.zero +
                    grid[static_cast<std::size_t>(row)]);
  }
  // The ticks are r values but the cells follow z, so evenly spaced r ticks spread out away from
  // 0: r = 0.5 sits at z = 0.549.
  const auto [axis_line, tick_line] = AxisAndTicks(
      f.r_axis.ticks, [&](double t) { return Position(f.z_axis, std::atanh(t), f.w); }, f.w, g,
      false);
  lines.push_back(std::string(static_cast<std::size_t>(margin), ' ') + g.line + axis_line);
  lines.push_back(std::string(static_cast<std::size_t>(margin + 1), ' ') + tick_line);
  std::string caption = "k = " + std::to_string(effects.studies.size()) +
                        "; the line: fixed-effect r = " +
                        (effects.pooled ? RText(effects.fixed.r) : std::string("-")) +
                        "; the funnel: its 95% interval";
  if (!effects.left_out.empty()) {
    caption += "; " + std::to_string(effects.left_out.size()) + " left out";
  }
  lines.push_back(Fit(caption, static_cast<std::size_t>(width), false, g.cut));
  return lines;
}

std::string LinesForOutput(const std::vector<std::string>& lines, Glyphs glyphs) {
  std::string out;
  for (const std::string& line : lines) {
    std::string text = line;
    // On a blank line find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    if (glyphs == Glyphs::kAscii) {
      for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || b < 0x20) c = console::Cp437ToAscii(b);
      }
      out += text;
    } else {
      out += console::Utf8FromCp437(text);
    }
    out += '\n';
  }
  return out;
}

}  // namespace plots
