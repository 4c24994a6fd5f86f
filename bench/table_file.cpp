// Saving and loading the largest table (32,767 study rows) through a real file. The target is
// a save plus a load within 50 ms; run with --benchmark_repetitions to get medians.
#include "spreadma/data/table_file.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

using spreadma::TableData;

// A full table: every cell holds a value (a mix of magnitudes) and a flag, results filled.
TableData FullTable(bool blank) {
  TableData data = TableData::Fresh(spreadma::kMaximumRows);
  if (blank) return data;
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> power(-9, 9);
  for (int r = 1; r <= data.MaxRows(); ++r) {
    for (int c = 1; c <= 8; ++c) {
      data.values[r][c] = unit(rng) * std::pow(10.0f, static_cast<float>(power(rng)));
      data.origins[r][c] = static_cast<std::int16_t>(rng() % 3);
    }
  }
  for (auto& row : data.results) {
    for (int c = 1; c <= 8; ++c) row[c] = unit(rng);
  }
  return data;
}

// A file path in a fresh temporary directory, removed when the benchmark ends.
class BenchFile {
 public:
  BenchFile() {
    char pattern[] = "/tmp/ostrelan-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    path_ = dir_ + "/BIG.OL";
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

void Save(benchmark::State& state) {
  const TableData data = FullTable(state.range(0) == 0);
  BenchFile file;
  for (auto _ : state) {
    const spreadma::FileResult result = spreadma::SaveTableFile(data, file.path());
    if (!result.ok()) state.SkipWithError(result.message.c_str());
  }
}

void Load(benchmark::State& state) {
  BenchFile file;
  spreadma::SaveTableFile(FullTable(state.range(0) == 0), file.path());
  for (auto _ : state) {
    TableData data;
    const spreadma::FileResult result = spreadma::LoadTableFile(file.path(), data);
    if (!result.ok()) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(data.values.data());
  }
}

void SaveAndLoad(benchmark::State& state) {
  const TableData data = FullTable(state.range(0) == 0);
  BenchFile file;
  for (auto _ : state) {
    spreadma::SaveTableFile(data, file.path());
    TableData back;
    const spreadma::FileResult result = spreadma::LoadTableFile(file.path(), back);
    if (!result.ok()) state.SkipWithError(result.message.c_str());
    benchmark::DoNotOptimize(back.values.data());
  }
}

// Argument 0: an empty table (every cell BlankValue); 1: every cell filled.
BENCHMARK(Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveAndLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
