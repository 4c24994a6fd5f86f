#include "plots/text_plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "console/cp437.h"

namespace plots {
namespace {

// The characters of a plot in one character set.
struct GlyphSet {
  char line, zero, left_end, right_end, left_arrow, right_arrow, box, diamond, diamond_point, dot,
      tick, zero_tick, cut, top_half, bottom_half, both_halves, point, rising, falling;
};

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
  if (s.size() > width) {
    s.resize(width);
    if (width > 0) s.back() = cut;
  }
  const std::string pad(width - s.size(), ' ');
  return right ? pad + s : s + pad;
}

std::string Centred(const std::string& s, std::size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  const std::size_t left = (width - s.size()) / 2;
  return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

std::string NText(double n) {
  char text[32];
  if (n == std::floor(n) && n < 1e7) {
    std::snprintf(text, sizeof text, "%.0f", n);
  } else {
    std::snprintf(text, sizeof text, "%.1f", n);
  }
  return text;
}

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

// The screen text of a UTF-8 label: control characters as '?', the rest as the code page has it.
std::string LabelText(const std::string& utf8, Glyphs glyphs) {
  std::string safe;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    safe += b < 0x20 || b == 0x7F ? '?' : c;
  }
  std::string pc = console::Cp437(safe);
  for (char& c : pc) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20) c = '?';
    if (glyphs == Glyphs::kAscii && b >= 0x80) c = console::Cp437ToAscii(b);
  }
  return pc;
}

}  // namespace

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
  options_.width = std::max(options_.width, 60);
  Build();
}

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
  const int zero = Position(axis_, 0.0, w);
  if (zero >= 0 && zero < w) cells[static_cast<std::size_t>(zero)] = g.zero;
  int a = Position(axis_, lower, w), b = Position(axis_, upper, w);
  const bool left_arrow = a<0, right_arrow = b> w - 1;
  a = std::clamp(a, 0, w - 1);
  b = std::clamp(b, 0, w - 1);
  for (int i = a; i <= b; ++i) cells[static_cast<std::size_t>(i)] = g.line;
  if (b > a) {
    cells[static_cast<std::size_t>(a)] = left_arrow ? g.left_arrow : g.left_end;
    cells[static_cast<std::size_t>(b)] = right_arrow ? g.right_arrow : g.right_end;
  }
  const int centre = std::clamp(Position(axis_, point, w), 0, w - 1);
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
  cells[static_cast<std::size_t>(std::clamp(Position(axis_, pooled.r, w), 0, w - 1))] =
      g.diamond_point;
  return cells;
}

void ForestText::Build() {
  const GlyphSet& g = GlyphsOf(options_.glyphs);
  const int width = options_.width;
  name_width_ = width < 78 ? 12 : std::min(40, 16 + (width - 80) / 4);
  plot_width_ = width - name_width_ - 35;
  const std::vector<stats::StudyEffect>& s = effects_.studies;
  order_.resize(s.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  if (options_.sort == SortOrder::kEffect) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return s[a].r < s[b].r; });
  } else if (options_.sort == SortOrder::kSize) {
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return s[a].n > s[b].n; });
  }
  // The axis covers every study's point and the pooled intervals; a study's interval beyond
  // it ends in an arrow.
  double lo = 0, hi = 0;
  for (const stats::StudyEffect& e : s) {
    lo = std::min(lo, e.r);
    hi = std::max(hi, e.r);
    max_weight_ = std::max(max_weight_, e.weight_percent);
  }
  if (effects_.pooled) {
    lo = std::min({lo, effects_.fixed.lower, effects_.random.lower, effects_.prediction_lower});
    hi = std::max({hi, effects_.fixed.upper, effects_.random.upper, effects_.prediction_upper});
  }
  axis_ = NiceAxis(lo, hi, 5, -1, 1);

  const std::string study_sort = options_.sort == SortOrder::kRow      ? "Study"
                                 : options_.sort == SortOrder::kEffect ? "Study (by r)"
                                                                       : "Study (by N)";
  header_ = {Columns(study_sort, "N", "r [95% CI]", "Weight") + Centred("r", plot_width_)};

  footer_.clear();
  double total_n = 0;
  for (const stats::StudyEffect& e : s) total_n += e.n;
  if (effects_.pooled) {
    const stats::PooledCorrelation& fe = effects_.fixed;
    const stats::PooledCorrelation& re = effects_.random;
    footer_.push_back(
        Columns("Fixed effect", NText(total_n), IntervalText(fe.r, fe.lower, fe.upper), "") +
        DiamondCells(fe));
    footer_.push_back(
        Columns("Random effects", "", IntervalText(re.r, re.lower, re.upper), "100.0%") +
        DiamondCells(re));
    std::string pi = "     [" + Fit(RText(effects_.prediction_lower), 4, true, g.cut) + ", " +
                     Fit(RText(effects_.prediction_upper), 4, true, g.cut) + "]";
    footer_.push_back(Columns("Prediction int.", "", pi, "") +
                      IntervalCells(re.r, effects_.prediction_lower, effects_.prediction_upper, 0));
    // The prediction interval is dotted, without a box.
    std::string& line = footer_.back();
    const std::size_t start = line.size() - static_cast<std::size_t>(plot_width_);
    for (std::size_t i = start; i < line.size(); ++i) {
      if (line[i] == g.line || line[i] == g.box) line[i] = g.dot;
    }
  }
  std::string axis_line(static_cast<std::size_t>(plot_width_), g.line);
  std::string tick_line(static_cast<std::size_t>(plot_width_), ' ');
  const double step = axis_.ticks.size() > 1 ? axis_.ticks[1] - axis_.ticks[0] : 1;
  for (const double t : axis_.ticks) {
    const int p = Position(axis_, t, plot_width_);
    if (p < 0 || p >= plot_width_) continue;
    axis_line[static_cast<std::size_t>(p)] = t == 0 ? g.zero_tick : g.tick;
    const std::string label = TickText(t, step);
    int start = p - static_cast<int>(label.size()) / 2;
    start = std::clamp(start, 0, plot_width_ - static_cast<int>(label.size()));
    tick_line.replace(static_cast<std::size_t>(start), label.size(), label);
  }
  const std::string blank = Columns("", "", "", "");
  footer_.push_back(blank + axis_line);
  footer_.push_back(blank + tick_line);
  char summary[160];
  if (effects_.pooled) {
    std::snprintf(summary, sizeof summary,
                  "k = %zu studies; Q = %.2f, df = %d, p = %s; I%c = %.0f%%; "
                  "%c%c = %s",
                  s.size(), effects_.q, effects_.df,
                  (effects_.q_p < 0.001 ? std::string("<.001") : RText(effects_.q_p, 3)).c_str(),
                  options_.glyphs == Glyphs::kAscii ? '2' : '\xFD', effects_.i2,
                  options_.glyphs == Glyphs::kAscii ? 't' : '\xE7',
                  options_.glyphs == Glyphs::kAscii ? '2' : '\xFD',
                  RText(effects_.tau2, 4).c_str());
  } else if (s.size() == 1) {
    std::snprintf(summary, sizeof summary, "One study: pooling needs at least 2");
  } else {
    std::snprintf(summary, sizeof summary, "No study has r and an N above 3");
  }
  footer_.push_back(Fit(summary, static_cast<std::size_t>(width), false, g.cut));
  if (!effects_.left_out.empty()) {
    std::snprintf(summary, sizeof summary,
                  "Left out: %zu row%s without r or N, with N <= 3 or with r = 1 or -1",
                  effects_.left_out.size(), effects_.left_out.size() == 1 ? "" : "s");
    footer_.push_back(Fit(summary, static_cast<std::size_t>(width), false, g.cut));
  }
}

std::string ForestText::StudyLine(std::size_t i) const {
  const stats::StudyEffect& e = effects_.studies[order_[i]];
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

std::vector<std::string> FunnelText(const stats::StudyEffects& effects,
                                    const TextPlotOptions& options) {
  const GlyphSet& g = GlyphsOf(options.glyphs);
  const int width = std::max(options.width, 60);
  const int rows = std::max(options.rows, 8) - 4;  // the title, the axis, its labels, the caption
  const int margin = 7;
  const int w = width - margin - 1;
  const std::vector<stats::StudyEffect>& s = effects.studies;
  double max_se = 0, zlo = 0, zhi = 0;
  const double centre =
      effects.pooled ? std::atanh(effects.fixed.r) : (s.empty() ? 0.0 : s.front().z);
  for (const stats::StudyEffect& e : s) {
    max_se = std::max(max_se, e.se);
    zlo = std::min(zlo, e.z);
    zhi = std::max(zhi, e.z);
  }
  if (max_se == 0) max_se = 0.5;
  const Axis se_axis = NiceAxis(0, max_se, 4, 0, 1e9);
  max_se = se_axis.hi;
  zlo = std::min(zlo, centre - stats::kZ975 * max_se);
  zhi = std::max(zhi, centre + stats::kZ975 * max_se);
  // Ticks are r values, placed at their Fisher z.
  Axis z_axis;
  z_axis.lo = zlo - 0.03 * (zhi - zlo);
  z_axis.hi = zhi + 0.03 * (zhi - zlo);
  const Axis r_axis = RTicksWithin(z_axis.lo, z_axis.hi, 5);

  std::vector<std::string> grid(static_cast<std::size_t>(rows),
                                std::string(static_cast<std::size_t>(w), ' '));
  const int fe = Position(z_axis, centre, w);
  for (int row = 0; row < rows; ++row) {
    std::string& line = grid[static_cast<std::size_t>(row)];
    if (fe >= 0 && fe < w) line[static_cast<std::size_t>(fe)] = g.zero;
    const double se = (row + 0.5) / rows * max_se;
    const int left = Position(z_axis, centre - stats::kZ975 * se, w);
    const int right = Position(z_axis, centre + stats::kZ975 * se, w);
    if (left >= 0 && left < w && left != fe) line[static_cast<std::size_t>(left)] = g.rising;
    if (right >= 0 && right < w && right != fe) line[static_cast<std::size_t>(right)] = g.falling;
  }
  // Points at half-cell height: counts of the upper and lower half of every cell.
  std::vector<std::array<int, 2>> counts(static_cast<std::size_t>(rows * w), {0, 0});
  for (const stats::StudyEffect& e : s) {
    const int col = std::clamp(Position(z_axis, e.z, w), 0, w - 1);
    const int half =
        std::clamp(static_cast<int>(std::lround(e.se / max_se * (2 * rows - 1))), 0, 2 * rows - 1);
    ++counts[static_cast<std::size_t>((half / 2) * w + col)][static_cast<std::size_t>(half % 2)];
  }
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < w; ++col) {
      const auto [top, bottom] = counts[static_cast<std::size_t>(row * w + col)];
      const int total = top + bottom;
      if (total == 0) continue;
      char c = g.point;
      if (total > 1 && top <= 1 && bottom <= 1 && options.glyphs == Glyphs::kPc) {
        c = g.both_halves;
      } else if (total > 1) {
        c = total > 9 ? '+' : static_cast<char>('0' + total);
      } else if (options.glyphs == Glyphs::kPc) {
        c = top ? g.top_half : g.bottom_half;
      }
      grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c;
    }
  }
  std::vector<std::string> lines;
  const std::string title = "Funnel plot: standard error of Fisher's z down, r across";
  lines.push_back(Centred(title, static_cast<std::size_t>(width)));
  const double se_step = se_axis.ticks.size() > 1 ? se_axis.ticks[1] - se_axis.ticks[0] : 0.1;
  for (int row = 0; row < rows; ++row) {
    std::string label;
    if (row == 0) label = "0";
    if (row == rows - 1) label = TickText(max_se, se_step);
    if (row == rows / 2) label = TickText(max_se / 2, se_step / 2);
    lines.push_back(Fit(label, margin - 1, true, g.cut) + " " + g.zero +
                    grid[static_cast<std::size_t>(row)]);
  }
  std::string axis_line(static_cast<std::size_t>(w), g.line),
      tick_line(static_cast<std::size_t>(w), ' ');
  const double r_step = r_axis.ticks.size() > 1 ? r_axis.ticks[1] - r_axis.ticks[0] : 0.1;
  for (const double t : r_axis.ticks) {
    const int p = Position(z_axis, std::atanh(t), w);
    if (p < 0 || p >= w) continue;
    axis_line[static_cast<std::size_t>(p)] = g.tick;
    const std::string label = TickText(t, r_step);
    const int start =
        std::clamp(p - static_cast<int>(label.size()) / 2, 0, w - static_cast<int>(label.size()));
    tick_line.replace(static_cast<std::size_t>(start), label.size(), label);
  }
  lines.push_back(std::string(static_cast<std::size_t>(margin), ' ') + g.line + axis_line);
  lines.push_back(std::string(static_cast<std::size_t>(margin + 1), ' ') + tick_line);
  char caption[160];
  std::snprintf(caption, sizeof caption,
                "k = %zu; the line: fixed-effect r = %s; the funnel: "
                "its 95%% interval",
                s.size(), effects.pooled ? RText(effects.fixed.r).c_str() : "-");
  std::string last = caption;
  if (!effects.left_out.empty()) {
    last += "; " + std::to_string(effects.left_out.size()) + " left out";
  }
  lines.push_back(Fit(last, static_cast<std::size_t>(width), false, g.cut));
  return lines;
}

std::string LinesForOutput(const std::vector<std::string>& lines, Glyphs glyphs) {
  std::string out;
  for (const std::string& line : lines) {
    std::string text = line;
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
