// The forest and funnel plots as text: lines of code page 437 characters (or plain ASCII) for
// the program's window, the printer and `ostrelan plot` on standard output. Pure layout: no
// screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plots/axis.h"
#include "spreadma/stats/study_effects.h"

namespace plots {

// The characters a plot is drawn with: the PC's (blocks, lines, arrows) or ASCII only.
enum class Glyphs : std::uint8_t { kPc, kAscii };

// The order of the studies in a forest plot.
enum class SortOrder : std::uint8_t { kRow, kEffect, kSize };

struct TextPlotOptions {
  int width = 80;  // characters per line, at least 60
  Glyphs glyphs = Glyphs::kPc;
  SortOrder sort = SortOrder::kRow;
  int rows = 20;  // the funnel plot's height in lines, at least 8
};

// The name a study goes by in a plot: its label (UTF-8, control characters as '?') or "Study"
// and its row number.
std::string StudyName(const std::vector<std::string>& labels, int row);

// A forest plot: one line a study (name, N, r with its 95 % interval, its weight, and its
// interval on a shared r axis with a box whose size follows the weight), then the fixed- and
// random-effects diamonds, the prediction interval, the axis with its ticks and a count of the
// studies left out. labels[row] names a row (an empty text or no element: "Study row"). The
// effects must outlive the plot.
class ForestText {
 public:
  ForestText(const stats::StudyEffects& effects, const std::vector<std::string>& labels,
             const TextPlotOptions& options);

  const std::vector<std::string>& Header() const { return header_; }
  const std::vector<std::string>& Footer() const { return footer_; }
  std::size_t StudyCount() const { return order_.size(); }
  // The line of the i-th study in the plot's order.
  std::string StudyLine(std::size_t i) const;
  // Every line, header to footer.
  std::vector<std::string> AllLines() const;
  const Axis& axis() const { return axis_; }

 private:
  std::string Columns(const std::string& name, const std::string& n, const std::string& r,
                      const std::string& weight) const;
  std::string IntervalCells(double point, double lower, double upper, int box) const;
  std::string DiamondCells(const stats::PooledCorrelation& pooled) const;
  void Build();
  void SortStudies();
  void ChooseAxis();
  void AppendPooledLines();
  void AppendSummaryLines();

  const stats::StudyEffects& effects_;
  std::vector<std::string> labels_;
  TextPlotOptions options_;
  std::vector<std::size_t> order_;
  Axis axis_;
  int plot_width_ = 0, name_width_ = 0;
  double max_weight_ = 0;
  std::vector<std::string> header_, footer_;
};

// A funnel plot: Fisher's z (labelled on the r scale) across, its standard error down (the
// largest studies at the top), the pseudo 95 % funnel around the fixed-effect estimate and a line
// at it, each study a point at half-cell height (a digit where a cell holds several).
std::vector<std::string> FunnelText(const stats::StudyEffects& effects,
                                    const TextPlotOptions& options);

// A plot's lines for a terminal: UTF-8 of the PC characters, or the ASCII lines as they are.
std::string LinesForOutput(const std::vector<std::string>& lines, Glyphs glyphs);

}  // namespace plots
