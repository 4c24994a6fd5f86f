// A table of 32,767 studies whose every cell holds a value of a mix of magnitudes (never 7),
// with a flag, and whose result rows hold values too: the same table on every run.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "spreadma/data/table_model.h"

inline spreadma::TableData FullTable() {
  using namespace spreadma;
  TableData data = TableData::Fresh(kMaximumRows);
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> power(-3, 4);
  for (int r = 1; r <= data.MaxRows(); ++r) {
    for (int c = kP; c <= kN; ++c) {
      data.values[r][c] = unit(rng) * std::pow(10.0f, static_cast<float>(power(rng)));
      data.origins[r][c] = static_cast<std::int16_t>(rng() % 3);
    }
  }
  for (auto& row : data.results) {
    for (int c = kP; c <= kN; ++c) row[c] = unit(rng);
  }
  return data;
}
