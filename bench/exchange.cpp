// CSV files of the largest table (32,767 studies). Targets: importing a file of N and t typed
// for every study under 150 ms; exporting a full table under 30 ms; `ostrelan report` of the
// 32,767-study file under 300 ms as a whole process (wall time, the built program started with
// fork and exec and waited for).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ostrelan/report_command.h"
#include "spreadma/data/csv.h"
#include "spreadma/stats/csv_import.h"

namespace {

// A plain CSV of 32,767 studies with N and t, as a researcher would type it.
std::string StudiesWithNAndT() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> n(10, 400);
  std::uniform_real_distribution<double> t(-4, 6);
  std::string csv = "study,N,t\n";
  for (int i = 1; i <= spreadma::kMaximumRows; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "S%d,%d,%.3f\n", i, n(rng), t(rng));
    csv += line;
  }
  return csv;
}

void ImportNAndT(benchmark::State& state) {
  const std::string csv = StudiesWithNAndT();
  for (auto _ : state) {
    spreadma::TableData data;
    const stats::ImportResult r = stats::ImportStudiesCsv(csv, data);
    if (!r.ok() || r.studies != spreadma::kMaximumRows) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(data.values.data());
  }
}
BENCHMARK(ImportNAndT)->Unit(benchmark::kMillisecond);

// The table that importing the N and t file gives: every row converted, 16 cells flagged.
void ExportFullTable(benchmark::State& state) {
  spreadma::TableData data;
  stats::ImportStudiesCsv(StudiesWithNAndT(), data);
  for (auto _ : state) {
    std::string text = spreadma::StudiesCsvText(data);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(ExportFullTable)->Unit(benchmark::kMillisecond);

// The built program beside this benchmark's directory (build/bench/.. /ostrelan).
std::string ProgramPath() {
  char self[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "ostrelan";
  return (std::filesystem::path(std::string(self, static_cast<std::size_t>(n)))
              .parent_path()
              .parent_path() /
          "ostrelan")
      .string();
}

// The whole `ostrelan report FILE` process, its output thrown away.
void ReportProcess(benchmark::State& state) {
  char pattern[] = "/tmp/ostrelan-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string file = dir + "/studies.csv";
  std::ofstream(file, std::ios::binary) << StudiesWithNAndT();
  const std::string program = ProgramPath();
  for (auto _ : state) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(program.c_str(), program.c_str(), "report", file.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError(("report failed: " + program).c_str());
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(ReportProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same report inside this process, for comparison with the process's start and end.
void ReportInProcess(benchmark::State& state) {
  char pattern[] = "/tmp/ostrelan-bench-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  const std::string file = dir + "/studies.csv";
  std::ofstream(file, std::ios::binary) << StudiesWithNAndT();
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = ostrelan::RunReportCommand({"report", file}, out, err);
    if (status != 0) state.SkipWithError("report failed");
    benchmark::DoNotOptimize(out.str().data());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(ReportInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
