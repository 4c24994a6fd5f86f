// The forest and funnel plots in a window over the table: rows 1 to 24, the status line keeping
// its place. Arrows, PgUp/PgDn, Home/End and the wheel scroll the studies; S sorts the forest
// plot by row, by r, by N; P prints the plot; Escape closes.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "plots/figure.h"
#include "spreadma/stats/study_effects.h"

namespace plots {

// Shows the plot of the studies until the user closes it; the screen under it is restored.
// labels[row] names a row (an empty text: "Study row").
void ShowPlotWindow(console::Console& con, const stats::StudyEffects& effects,
                    const std::vector<std::string>& labels, PlotKind kind);

}  // namespace plots
