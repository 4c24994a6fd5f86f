// Speed of the more results over a table of 32,767 studies: every method together (the target
// is under 100 ms), the text the window of F6 opens with and the window itself (under 5 ms after
// that), the exact Kendall distribution at its largest k, and the p-curve alone.
#include "spreadma/stats/more_results.h"

#include <benchmark/benchmark.h>

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <random>

#include "console/console.h"
#include "console/headless.h"
#include "spreadma/data/table_data.h"
#include "spreadma/more_results_window.h"
#include "spreadma/stats/bias.h"
#include "spreadma/stats/pcurve.h"

namespace {

// Studies with r around .2 (spread .15) and N from 10 to 500, with the t and one-tailed p the
// conversion gives them.
spreadma::ValueTable BigTable(int studies) {
  std::mt19937 random(12345);
  std::normal_distribution<double> effect(0.2, 0.15);
  std::uniform_int_distribution<int> size(10, 500);
  spreadma::ValueTable values(static_cast<std::size_t>(studies) + 1, spreadma::BlankRow());
  for (int i = 1; i <= studies; ++i) {
    const double r = std::clamp(effect(random), -0.95, 0.95);
    const int n = size(random);
    const double t = r * std::sqrt(n - 2.0) / std::sqrt(1 - r * r);
    const double p = boost::math::cdf(boost::math::complement(boost::math::students_t(n - 2), t));
    auto& row = values[static_cast<std::size_t>(i)];
    row[spreadma::kR] = static_cast<float>(r);
    row[spreadma::kN] = static_cast<float>(n);
    row[spreadma::kT] = static_cast<float>(t);
    row[spreadma::kP] = static_cast<float>(t >= 0 ? p : -p);
  }
  return values;
}

void BM_MoreResults32767(benchmark::State& state) {
  const spreadma::ValueTable values = BigTable(32767);
  for (auto _ : state) benchmark::DoNotOptimize(stats::ComputeMoreResults(values));
  state.SetLabel("every method, leave-one-out included");
}
BENCHMARK(BM_MoreResults32767)->Unit(benchmark::kMillisecond);

void BM_MoreResultsText32767(benchmark::State& state) {
  const spreadma::ValueTable values = BigTable(32767);
  const stats::MoreResults results = stats::ComputeMoreResults(values);
  for (auto _ : state) {
    const stats::MoreResultsText text(results, stats::DefaultRowName);
    benchmark::DoNotOptimize(text.Line(text.size() - 1));
  }
}
BENCHMARK(BM_MoreResultsText32767)->Unit(benchmark::kMicrosecond);

// The window of F6 over the results of 32,767 studies: opened, drawn, presented and closed by
// Escape (the computation is done before).
void BM_MoreResultsWindow32767(benchmark::State& state) {
  const spreadma::ValueTable values = BigTable(32767);
  const stats::MoreResults results = stats::ComputeMoreResults(values);
  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  for (auto _ : state) {
    be.Key("\x1b");
    spreadma::ShowMoreResults(con, results, stats::DefaultRowName);
  }
}
BENCHMARK(BM_MoreResultsWindow32767)->Unit(benchmark::kMicrosecond);

void BM_PCurve32767(benchmark::State& state) {
  const spreadma::ValueTable values = BigTable(32767);
  for (auto _ : state) benchmark::DoNotOptimize(stats::ComputePCurve(values));
}
BENCHMARK(BM_PCurve32767)->Unit(benchmark::kMillisecond);

// The exact distribution at k = 1,000 with S near 0, where the tail holds half the pairs.
void BM_KendallExact1000(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(stats::KendallExactUpperTail(1000, 2));
}
BENCHMARK(BM_KendallExact1000)->Unit(benchmark::kMillisecond);

}  // namespace
