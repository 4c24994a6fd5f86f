// The entry rules: whether a number the user typed may be used.
#pragma once

#include <cstdint>

#include "spreadma/stats/progress.h"

namespace stats {

// Kinds besides the table's columns 1-8 (p, d, t, r, F, X², z, N).
inline constexpr std::int16_t kStandardDeviationKind = 101;  // S.D. field of a t dialog
inline constexpr std::int16_t kCountKind = 102;  // N field of a t dialog, count of the X² dialog

// True when value may be used as a number of the given kind. Clears the status line first.
// BlankValue is refused silently; a p or r outside -1 .. +1, an N or count below 3 and an S.D.
// of 0 are refused with the "Info" box and then the tone (450 Hz, 2 ticks). Other kinds accept
// every number.
bool ValidateEntry(float value, std::int16_t kind, Reporter& reporter);

}  // namespace stats
