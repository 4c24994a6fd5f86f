// Speed of the statistics engine: the tail probability across degrees of freedom, the t search,
// one row conversion, and the combination of a full table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/convert_row.h"
#include "spreadma/stats/probability.h"
#include "spreadma/stats/t_search.h"
#include "spreadma/stats/tail.h"

namespace {

using spreadma::kN;
using spreadma::kP;
using spreadma::kT;

// Sweeps t over the ordinary range so that no single argument is measured.
void BM_TailProbability(benchmark::State& state) {
  const auto df = static_cast<float>(state.range(0));
  stats::NullReporter quiet;
  float t = 0.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stats::TailProbability(t, df, quiet));
    t = t < 4.0f ? t + 0.001f : 0.5f;
  }
}
BENCHMARK(BM_TailProbability)->Arg(10)->Arg(1000)->Arg(1000000)->Arg(100000000);

// The series term by term, for comparison with the fast form above.
void BM_SeriesTail(benchmark::State& state) {
  const auto df = static_cast<double>(state.range(0));
  double t = 0.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stats::SeriesUpperTail(t, df));
    t = t < 4.0 ? t + 0.001 : 0.5;
  }
}
BENCHMARK(BM_SeriesTail)->Arg(10)->Arg(1000);

void BM_TFromP(benchmark::State& state) {
  const auto df = static_cast<float>(state.range(0));
  stats::NullReporter quiet;
  float p = 0.001f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stats::TFromP(p, df, quiet));
    p = p < 0.45f ? p * 1.01f : 0.001f;
  }
}
BENCHMARK(BM_TFromP)->Arg(1000)->Arg(100000000);

// One study row ready for a p entry, converted again in every iteration from the same state.
void RunConversion(benchmark::State& state, const spreadma::ValueRow& cells,
                   const spreadma::OriginRow& flags, float p) {
  spreadma::ValueTable values(2, spreadma::BlankRow());
  spreadma::OriginTable origins(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  for (auto _ : state) {
    values[1] = cells;
    origins[1] = flags;
    stats::ConvertRow(values, 1, kP, p, origins, quiet);
    benchmark::DoNotOptimize(values[1]);
  }
  state.counters["N"] = values[1][kN];
}

// p entered with N known: N typed as df + 2.
void BM_ConvertRowPWithN(benchmark::State& state) {
  spreadma::ValueRow cells = spreadma::BlankRow();
  spreadma::OriginRow flags{};
  cells[kN] = static_cast<float>(state.range(0) + 2);
  flags[kN] = spreadma::kTyped;
  RunConversion(state, cells, flags, 0.0123f);
}
BENCHMARK(BM_ConvertRowPWithN)->Arg(1000)->Arg(100000000);

// p entered in a row whose N was estimated near 10^8 before (origin 0) and which has no other
// flagged statistic: the row is converted from p at that N.
void BM_ConvertRowPWithEstimatedN(benchmark::State& state) {
  spreadma::ValueRow cells = spreadma::BlankRow();
  cells[kN] = 99987654.0f;
  RunConversion(state, cells, spreadma::OriginRow{}, 0.0123f);
}
BENCHMARK(BM_ConvertRowPWithEstimatedN);

// p entered in a row with an entered d: N is estimated from the pair, here near 10^8, and the
// row is converted from d at that N.
void BM_ConvertRowPEstimatingNFromD(benchmark::State& state) {
  stats::NullReporter quiet;
  const float p = 0.0123f;
  const float z = stats::TFromP(p, stats::kNormalDf, quiet).value();
  spreadma::ValueRow cells = spreadma::BlankRow();
  spreadma::OriginRow flags{};
  cells[spreadma::kD] = 2e-4f * z;  // r about d / 2 = z / 10^4
  flags[spreadma::kD] = spreadma::kTyped;
  RunConversion(state, cells, flags, p);
}
BENCHMARK(BM_ConvertRowPEstimatingNFromD);

// The same with an entered t just above the p's z, the largest N a t can give (about 4E+07):
// SolveN runs, and the row is converted from t at that N.
void BM_ConvertRowPEstimatingNFromT(benchmark::State& state) {
  stats::NullReporter quiet;
  float p = 0.0f, t = 0.0f, best = 0.0f;
  for (float candidate = 0.02f; candidate > 1e-6f; candidate *= 0.97f) {
    const float z = stats::TFromP(candidate, stats::kNormalDf, quiet).value();
    const float above = std::nextafter(z, 10.0f);
    const float n = stats::SolveN(above, z);
    if (n > best) {
      best = n;
      p = candidate;
      t = above;
    }
  }
  spreadma::ValueRow cells = spreadma::BlankRow();
  spreadma::OriginRow flags{};
  cells[kT] = t;
  flags[kT] = spreadma::kTyped;
  RunConversion(state, cells, flags, p);
}
BENCHMARK(BM_ConvertRowPEstimatingNFromT);

// Studies with every column filled: N from 12 to 511 and t from 0.2 to 3.8.
spreadma::ValueTable FullStudies(int count) {
  spreadma::ValueTable values(static_cast<std::size_t>(count) + 1, spreadma::BlankRow());
  spreadma::OriginTable origins(values.size(), spreadma::OriginRow{});
  stats::NullReporter quiet;
  for (int i = 1; i <= count; ++i) {
    stats::ConvertRow(values, i, kN, static_cast<float>(12 + i % 500), origins, quiet);
    stats::ConvertRow(values, i, kT, 0.2f + static_cast<float>(i % 37) * 0.1f, origins, quiet);
  }
  return values;
}

void BM_CombineStudies(benchmark::State& state) {
  const spreadma::ValueTable values = FullStudies(static_cast<int>(state.range(0)));
  spreadma::ResultTable results{};
  stats::NullReporter quiet;
  for (auto _ : state) {
    stats::CombineStudies(values, results, quiet);
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_CombineStudies)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The slowest single conversion over degrees of freedom 1 to 10^8 and p from .45 down to the
// smallest normal single: worst_us, the longest TFromP of the sweep (each point's fastest of
// its runs, so that a preempted run does not count), and the df and p where it was.
void BM_TFromPWorst(benchmark::State& state) {
  stats::NullReporter quiet;
  std::vector<std::pair<float, float>> points;
  for (float df :
       {1.0f, 2.0f, 3.0f, 4.0f, 7.0f, 10.0f, 30.0f, 101.0f, 1000.0f, 2501.0f, 1e5f, 1e8f}) {
    for (float p = 0.45f; p > 1.2e-38f; p *= 0.37f) points.emplace_back(df, p);
  }
  std::vector<double> fastest(points.size(), 1e300);
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(stats::TFromP(points[i].second, points[i].first, quiet));
      const std::chrono::duration<double, std::micro> took =
          std::chrono::steady_clock::now() - start;
      fastest[i] = std::min(fastest[i], took.count());
    }
  }
  const auto worst = std::max_element(fastest.begin(), fastest.end()) - fastest.begin();
  state.counters["worst_us"] = fastest[static_cast<std::size_t>(worst)];
  state.counters["worst_df"] = points[static_cast<std::size_t>(worst)].first;
  state.counters["worst_p"] = points[static_cast<std::size_t>(worst)].second;
}
BENCHMARK(BM_TFromPWorst)->Unit(benchmark::kMillisecond);

}  // namespace
