// CSV files with study labels and further columns, and files a reader must not slow down on.
// Targets: importing 32,767 studies with a label and three further columns under 200 ms,
// exporting them under 50 ms; 10 MiB of blank lines before the header read under 100 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "spreadma/data/csv.h"
#include "spreadma/stats/csv_import.h"

namespace {

// 32,767 studies: a label, r and N, and the year, country and quality of each.
std::string LabelledStudies() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> n(10, 400), year(1970, 2025);
  std::uniform_real_distribution<double> r(-0.8, 0.8);
  const char* countries[] = {"Norway", "Chile", "Japan", "Kenya", "\"Bosnia, Herzegovina\""};
  std::string csv = "study,year,r,N,country,quality\n";
  for (int i = 1; i <= spreadma::kMaximumRows; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "Author %d et al. (%d),%d,%.3f,%d,%s,%s\n", i, year(rng),
                  year(rng), r(rng), n(rng), countries[i % 5], i % 3 ? "high" : "low");
    csv += line;
  }
  return csv;
}

void ImportLabelled(benchmark::State& state) {
  const std::string csv = LabelledStudies();
  for (auto _ : state) {
    spreadma::TableData data;
    const stats::ImportResult r = stats::ImportStudiesCsv(csv, data);
    if (!r.ok() || r.studies != spreadma::kMaximumRows || data.extra_names.size() != 3) {
      state.SkipWithError("import failed");
    }
    benchmark::DoNotOptimize(data.texts.data());
  }
}
BENCHMARK(ImportLabelled)->Unit(benchmark::kMillisecond);

void ExportLabelled(benchmark::State& state) {
  spreadma::TableData data;
  stats::ImportStudiesCsv(LabelledStudies(), data);
  for (auto _ : state) {
    std::string text = spreadma::StudiesCsvText(data);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(ExportLabelled)->Unit(benchmark::kMillisecond);

// 10 MiB of line ends before the header (each line costs its own length, not the header's
// field count).
void BlankLinesBeforeTheHeader(benchmark::State& state) {
  std::string csv(std::size_t{10} << 20, '\n');
  csv += "t\n1\n";
  for (auto _ : state) {
    spreadma::TableData data;
    const stats::ImportResult r = stats::ImportStudiesCsv(csv, data);
    if (!r.ok() || r.studies != 1) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(data.values.data());
  }
}
BENCHMARK(BlankLinesBeforeTheHeader)->Unit(benchmark::kMillisecond);

}  // namespace
