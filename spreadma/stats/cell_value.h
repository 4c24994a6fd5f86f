// Turning a computed statistic into a stored cell.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "spreadma/data/table_data.h"

namespace stats {

// The largest-magnitude negative single whose number text does not read back as BlankValue:
// every single from FF7FFFFB hex down has the text -3.402823E+38.
inline const float kLowestStorable = std::bit_cast<float>(std::uint32_t{0xFF7FFFFAu});

// The single stored for a computed value: BlankValue when the formula gave no finite number,
// one beyond the single range, or one so close to -3.4E+38 that it would read back as empty.
inline float CellValue(double v) {
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    return spreadma::BlankValue;
  }
  const float f = static_cast<float>(v);
  if (f == 0.0f) return 0.0f;  // no negative zero: its text would carry a minus sign
  return f < kLowestStorable ? spreadma::BlankValue : f;
}

// -1, 0 or +1.
inline double Sign(double x) {
  return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

}  // namespace stats
