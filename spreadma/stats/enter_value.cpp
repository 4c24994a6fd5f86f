/*
 * Takes one value through the bounds test, the entry rules and the row conversion, and writes the
 * cell last, so that what the cell keeps wins over what the conversion put there.
 */
#include "spreadma/stats/enter_value.h"

#include "spreadma/stats/convert_row.h"
#include "spreadma/stats/validate_entry.h"

namespace stats {

EntryResult EnterValue(spreadma::ValueTable& values, spreadma::OriginTable& origins, int row,
                       int column, float value, const EntryOptions& options, Reporter& reporter) {
  EntryResult result;
  if (row < 0 || static_cast<std::size_t>(row) >= values.size() ||
      static_cast<std::size_t>(row) >= origins.size() || column < spreadma::kP ||
      column > spreadma::kN) {
    return result;
  }
  result.accepted =
      !options.check || ValidateEntry(value, static_cast<std::int16_t>(column), reporter);
  if (options.convert && result.accepted) {
    ConvertRow(values, row, column, value, origins, reporter);
    result.converted = true;
  }
  const auto r = static_cast<std::size_t>(row);
  // Has to follow ConvertRow: a p of .7 is left there as .3, and this line brings back .7.
  values[r][column] = options.kept.value_or(value);
  if (options.origin) origins[r][column] = *options.origin;
  result.stored = true;
  return result;
}

}  // namespace stats
