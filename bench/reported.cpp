// The reader of reported results: one sentence, and `ostrelan extract` over a 100 MB text with
// 100,000 results as a process (its wall time, throughput and peak memory).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "reported/reader.h"

namespace {

void BM_ReadOneSentence(benchmark::State& state) {
  const std::string sentence =
      "Participants in the experimental group scored higher, t(28) = 2.10, p = .045, d = 0.77.";
  for (auto _ : state) {
    // The vector dies at the end of each iteration, so freeing the results is part of the time.
    std::vector<reported::ReportedResult> found = reported::ReadResults(sentence);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_ReadOneSentence)->Unit(benchmark::kMicrosecond);

// A text of about 100 MB: ordinary prose with one result in every ~1 KB.
std::string MakePaper(const std::string& path) {
  const std::string prose =
      "The participants were recruited from introductory courses and completed the tasks in a "
      "quiet room; each session lasted about forty minutes and ended with a short debriefing. ";
  std::ofstream out(path, std::ios::binary);
  std::size_t bytes = 0;
  for (int i = 0; i < 100000; ++i) {
    // The prose is 174 bytes, so six copies (1,044 bytes) are needed to pass 960. With the result
    // sentence a block is 1,081 or 1,082 bytes, and the file about 108 MB.
    std::string block;
    while (block.size() < 960) block += prose;
    // Both remainders are offset by 10 to keep two digits: i = 0 gives t(20) = 2.10, p = .010, and
    // p never exceeds .049.
    block += "As expected, t(" + std::to_string(20 + i % 200) + ") = 2." +
             std::to_string(10 + i % 80) + ", p = .0" + std::to_string(10 + i % 40) + ".\n";
    out << block;
    bytes += block.size();
  }
  return std::to_string(bytes);
}

void BM_ExtractProcess100MB(benchmark::State& state) {
  const std::string path = "/tmp/ostrelan-bench-paper.txt";
  const double bytes = std::stod(MakePaper(path));
  long peak_kb = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Results and messages are discarded, so the speed of a terminal does not enter the time.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(OSTRELAN_PROGRAM, OSTRELAN_PROGRAM, "extract", path.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    // wait4 fills in the usage of this one child, where ru_maxrss is its peak resident memory in
    // kilobytes on Linux.
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    // Exit statuses 0 and 1 both pass; a signal or the 127 of a failed execl does not.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) state.SkipWithError("extract failed");
  }
  // The library divides this total by the summed manual times: three runs of 108 MB at 0.5 s each
  // would give 216 MB/s.
  state.counters["MB_per_s"] = benchmark::Counter(
      bytes / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_memory_MB"] = static_cast<double>(peak_kb) / 1024.0;
  std::remove(path.c_str());
}
BENCHMARK(BM_ExtractProcess100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
