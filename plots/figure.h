// Publication figures of the forest and funnel plots, drawn with cairo as SVG, PDF or PNG
// (text in DejaVu Sans through cairo's text functions). Pure: the figure comes back as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plots/axis.h"
#include "spreadma/stats/study_effects.h"

namespace plots {

enum class PlotKind : std::uint8_t { kForest, kFunnel };
enum class FigureFormat : std::uint8_t { kSvg, kPdf, kPng };

inline constexpr std::size_t kFigureStudyLimit = 200;  // studies drawn unless all is set

struct FigureOptions {
  PlotKind kind = PlotKind::kForest;
  FigureFormat format = FigureFormat::kSvg;
  double width_in = 7;              // inches
  std::optional<double> height_in;  // default: forest 1.2 + 0.25 per study, funnel 5
  int dpi = 300;                    // PNG only
  bool all = false;                 // draw every study, even beyond kFigureStudyLimit
};

// Where a forest figure puts things, in points from the top left: the r axis runs from
// plot_left (axis.lo) to plot_right (axis.hi); study i's row is centred on row_y[i].
struct ForestGeometry {
  double width = 0, height = 0;
  double plot_left = 0, plot_right = 0;
  Axis axis;
  std::vector<double> row_y;
  double fixed_y = 0, random_y = 0, prediction_y = 0;
  std::size_t shown = 0, left_out = 0;  // studies drawn, studies beyond the limit
  double X(double r) const {
    return plot_left + (r - axis.lo) / (axis.hi - axis.lo) * (plot_right - plot_left);
  }
};

ForestGeometry ForestFigureGeometry(const stats::StudyEffects& effects,
                                    const FigureOptions& options);

struct Figure {
  std::string bytes;  // the file's contents (empty on error)
  std::string error;  // why no figure could be made
  std::size_t studies_not_shown = 0;
};

// Draws the plot; labels[row] names a row as in the text plots (cut at 40 characters).
Figure DrawFigure(const stats::StudyEffects& effects, const std::vector<std::string>& labels,
                  const FigureOptions& options);

}  // namespace plots
