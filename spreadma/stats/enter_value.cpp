#include "spreadma/stats/enter_value.h"

#include <cstdint>

#include "spreadma/stats/convert_row.h"
#include "spreadma/stats/validate_entry.h"

namespace stats {

bool EnterValue(spreadma::ValueTable& values, spreadma::OriginTable& origins, int row, int column,
                float value, Reporter& reporter) {
  if (row < 0 || static_cast<std::size_t>(row) >= values.size() ||
      static_cast<std::size_t>(row) >= origins.size() || column < spreadma::kP ||
      column > spreadma::kN) {
    return false;
  }
  const bool accepted = ValidateEntry(value, static_cast<std::int16_t>(column), reporter);
  if (accepted) ConvertRow(values, row, column, value, origins, reporter);
  values[row][column] = value;
  return accepted;
}

}  // namespace stats
