// Per-study conversion: the statistic just accepted for a study is turned, through the study's
// correlation r and its N - 2 degrees of freedom, into every other statistic of its row.
#pragma once

#include "spreadma/data/table_data.h"
#include "spreadma/stats/progress.h"

namespace stats {

// Stores value (just accepted for row, column 1-8 of the table) with origin flag 1 and fills
// the row's other statistic columns from it. With N unknown only the statistics that need no N
// are filled; with a p entered and N not entered, N is first estimated from the p and the
// rightmost other statistic entered. A statistic that a formula cannot give is stored as
// BlankValue; the entered column holds what the conversion computed for it (for a p above .5
// the p of the other tail), or the entered value where the formula gives none. What an entered
// cell keeps is decided by stats::EnterValue, the way every value enters the table, which runs
// this. Writes only the given row of both tables, and clears the status line when it has
// converted the row. A row or column outside the tables changes nothing.
void ConvertRow(spreadma::ValueTable& values, int row, int column, float value,
                spreadma::OriginTable& origins, Reporter& reporter);

}  // namespace stats
