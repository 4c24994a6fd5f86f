// A table to print: studies with typed (*), inserted (+) and computed cells, a cell too large
// to round, a text as wide as its column, a row with a flag but no value, a row number of four
// digits, and the three result rows.
#pragma once

#include "spreadma/data/table_model.h"

namespace tableops_test {

inline constexpr const char* kSampleFileName = "C:\\STUDIES\\SMOKING.OL";

inline spreadma::TableData SampleData() {
  using namespace spreadma;
  TableData data = TableData::Fresh(1200);
  auto set = [&data](int r, int c, float v, std::int16_t flag) {
    data.values[r][c] = v;
    data.origins[r][c] = flag;
  };
  set(1, kP, 0.0125f, kTyped);
  set(1, kZ, 2.241403f, kComputed);
  set(1, kN, 30.0f, kTyped);
  set(7, kT, 2.5f, kTyped);
  set(7, kF, 6.25f, kComputed);
  set(12, kT, 2.145f, kDerived);
  set(12, kD, -1234.5678f, kComputed);
  set(12, kR, -0.4500003f, kComputed);
  set(12, kN, 20.0f, kDerived);
  set(13, kP, 1e-9f, kComputed);
  set(13, kX2, 3.0e6f, kTyped);
  set(13, kZ, 0.00004f, kComputed);
  data.origins[20][kT] = kTyped;  // no value: not printed
  set(1000, kR, 0.3f, kTyped);
  for (int c = kP; c <= kN; ++c) {
    data.results[0][c] = 0.1f * static_cast<float>(c);
    data.results[2][c] = 3.0f;
  }
  data.results[0][kP] = 0.00042f;
  data.results[1][kD] = -0.25f;
  return data;
}

}  // namespace tableops_test
