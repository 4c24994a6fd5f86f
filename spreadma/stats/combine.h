// The combined result: all studies of the table combined column by column, weighted by each
// study's degrees of freedom and unweighted, with the number of studies per column.
#pragma once

#include "spreadma/data/table_data.h"
#include "spreadma/stats/progress.h"

namespace stats {

// Combines study rows 1 to the last row of values into results: row 0 the weighted line (a
// Stouffer z weighted by N - 2, turned back into a correlation with the pooled degrees of
// freedom), row 1 the unweighted line (plain means; Stouffer p of the p column; F and X² the
// square of the mean signed root), row 2 the number of studies per column. Blank cells are
// skipped. Reports "Calculating Row" and the row counter, the searches' progress and "Please
// Wait for Final Calculation", and clears them at the end; drawing the three lines is the
// caller's. When no study has both N and z, columns 1-7 of the weighted line become blank and
// its N is left as it was.
void CombineStudies(const spreadma::ValueTable& values, spreadma::ResultTable& results,
                    Reporter& reporter);

}  // namespace stats
