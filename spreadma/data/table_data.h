// The data table's tables: one row per study, columns 1-8 p, d, t, r, F, X², z, N (column 0 is
// never used), values in single precision, an origin flag per cell, and three result rows.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace spreadma {

// The single-precision number that marks an empty cell (bit pattern FF7FFFFD).
inline const float BlankValue = std::bit_cast<float>(std::uint32_t{0xFF7FFFFDu});

inline constexpr int kColumnCount = 9;  // columns 0-8
enum Column : int { kP = 1, kD = 2, kT = 3, kR = 4, kF = 5, kX2 = 6, kZ = 7, kN = 8 };

// Origin flags: 0 computed or never set, 1 typed (or pasted), 2 calculated by an insert dialog.
inline constexpr std::int16_t kComputed = 0;
inline constexpr std::int16_t kTyped = 1;
inline constexpr std::int16_t kDerived = 2;

using ValueRow = std::array<float, kColumnCount>;
using OriginRow = std::array<std::int16_t, kColumnCount>;
// Rows 0 to MaxRows; row r >= 1 is study r, row 0 is the scratch / clipboard-flag row.
using ValueTable = std::vector<ValueRow>;
using OriginTable = std::vector<OriginRow>;
// Row 0 weighted ("Wtd"), 1 unweighted ("UWtd"), 2 counts ("N").
using ResultTable = std::array<ValueRow, 3>;

inline ValueRow BlankRow() {
  ValueRow r;
  r.fill(BlankValue);
  return r;
}

}  // namespace spreadma
