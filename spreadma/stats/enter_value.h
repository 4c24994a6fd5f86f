// A number entered into a cell of the table, as the table's cell entry takes a typed number.
#pragma once

#include "spreadma/data/table_data.h"
#include "spreadma/stats/progress.h"

namespace stats {

// Enters value, the number read from an entry, into (row, column 1-8) the way a typed entry is
// taken: ValidateEntry with the column as its kind; when it accepts the number, ConvertRow for
// the cell; then the cell holds value itself (also when the number was refused, whose row is
// then not converted). Refusals and the conversion's messages go to reporter. Returns whether
// ValidateEntry accepted the number. A row or column outside the tables changes nothing and
// gives false.
bool EnterValue(spreadma::ValueTable& values, spreadma::OriginTable& origins, int row, int column,
                float value, Reporter& reporter);

}  // namespace stats
