// The plots: the forest plot window over 32,767 studies on the real terminal back end (opening,
// and a scroll step's CPU time and bytes), and `ostrelan plot` making an SVG of 1,000 studies
// and a PNG of 100 as processes.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/printer.h"
#include "console/terminal_backend.h"
#include "drained_pty.h"
#include "plots/window/plot_window.h"
#include "spreadma/stats/study_effects.h"

namespace {

// CPU time of the whole process, all threads together, so the reader thread of the pseudo-terminal
// counts too, while time spent asleep does not.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Row 0 stays blank; studies fill rows 1 to 32,767. Values follow from the row number alone, so
// each run sees the same table: N runs from 20 to 419, with 419 in row 399 and 20 again in row
// 400.
spreadma::ValueTable FullTable() {
  spreadma::ValueTable v(32768, spreadma::BlankRow());
  for (std::size_t r = 1; r < v.size(); ++r) {
    v[r][spreadma::kR] = static_cast<float>(std::sin(static_cast<double>(r)) * 0.6);
    v[r][spreadma::kN] = static_cast<float>(20 + r % 400);
  }
  return v;
}

// The real back end whose waits are answered by `downs` Down keys, then Escape; it counts the
// bytes of every present after the first.
class ScrollingTerminal final : public console::Backend {
 public:
  ScrollingTerminal(console::TerminalBackend& real, int downs) : real_(real), downs_(downs) {}
  void Present(const console::Screen& screen) override {
    const std::uint64_t before = real_.BytesWritten();
    real_.Present(screen);
    if (presents_++ > 0) scrollBytes_ += real_.BytesWritten() - before;
  }
  std::optional<console::Event> NextEvent(std::optional<int>) override {
    // With downs_ = 200, calls 1 to 200 give Down and later ones Escape; with 0 the first call
    // gives Escape. The length 2 is needed because the key starts with a NUL, where a plain C
    // string would end.
    if (sent_++ < downs_) return console::Event::Key(std::string("\0P", 2));
    return console::Event::Key("\x1b");
  }
  bool HasColours() const override { return true; }
  bool HasMouse() const override { return true; }
  void Bell() override {}
  std::uint64_t ScrollBytes() const { return scrollBytes_; }

 private:
  console::TerminalBackend& real_;
  int downs_, sent_ = 0, presents_ = 0;
  std::uint64_t scrollBytes_ = 0;
};

// One window run with `downs` scroll steps: its CPU seconds and the bytes of the steps.
std::pair<double, std::uint64_t> RunWindow(int fd, const spreadma::ValueTable& values, int downs) {
  std::string error;
  auto real = console::OpenTerminalBackendOn(fd, fd, {}, error);
  if (!real) std::abort();
  ScrollingTerminal backend(*real, downs);
  console::SteadyClock clock;
  console::MemoryPrinter printer;
  console::Console con(backend, clock, printer);
  con.Present();
  // The measured span takes in computing the effects as well as the window's run; opening the back
  // end and the present above stay outside it.
  const double start = CpuSeconds();
  const stats::StudyEffects effects = stats::ComputeStudyEffects(values);
  plots::ShowPlotWindow(con, effects, {}, plots::PlotKind::kForest);
  return {CpuSeconds() - start, backend.ScrollBytes()};
}

void BM_ForestWindowOpen32767(benchmark::State& state) {
  DrainedPty pty;
  setenv("TERM", "xterm-256color", 1);
  const spreadma::ValueTable values = FullTable();
  for (auto _ : state) {
    const auto [seconds, bytes] = RunWindow(pty.slave(), values, 0);
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ForestWindowOpen32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ForestWindowScrollStep(benchmark::State& state) {
  DrainedPty pty;
  setenv("TERM", "xterm-256color", 1);
  const spreadma::ValueTable values = FullTable();
  constexpr int kSteps = 200;
  double per_step_bytes = 0;
  for (auto _ : state) {
    // A run without steps gives the cost to subtract. If the two runs took 30 ms and 70 ms, a step
    // would be (70 - 30) / 200 = 0.2 ms. Noise can turn the difference negative, hence the floor
    // of 0.
    const double open = RunWindow(pty.slave(), values, 0).first;
    const auto [seconds, bytes] = RunWindow(pty.slave(), values, kSteps);
    state.SetIterationTime(std::max(0.0, seconds - open) / kSteps);
    per_step_bytes = static_cast<double>(bytes) / kSteps;
  }
  state.counters["bytes_per_step"] = per_step_bytes;
}
// The count is fixed because the reported time is that of one step, while an iteration runs two
// whole windows; left to itself the library would repeat until those small times added up.
BENCHMARK(BM_ForestWindowScrollStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

void RunPlotProcess(benchmark::State& state, int studies, const char* output) {
  const std::string csv = "/tmp/ostrelan-bench-plot.csv";
  {
    // The inner block closes the stream, so the whole file is written out before a child reads it.
    std::ofstream out(csv);
    out << "study,r,N\n";
    for (int i = 1; i <= studies; ++i) {
      out << "Study number " << i << "," << std::sin(i) * 0.6 << "," << 20 + i % 300 << "\n";
    }
  }
  const std::string target = std::string("/tmp/ostrelan-bench-") + output;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // execl returns only when it fails. _exit then ends the child without running the parent's
    // exit handlers or flushing its copied buffers, and 127 fails the status check below.
    if (pid == 0) {
      ::execl(OSTRELAN_PROGRAM, OSTRELAN_PROGRAM, "plot", csv.c_str(), "--forest", "--all", "-o",
              target.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Wall time from before the fork until the child is reaped; the child's work would not show in
    // this process's own CPU time.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("plot failed");
  }
  std::remove(csv.c_str());
  std::remove(target.c_str());
}

void BM_PlotSvgOf1000Studies(benchmark::State& state) {
  RunPlotProcess(state, 1000, "plot.svg");
}
BENCHMARK(BM_PlotSvgOf1000Studies)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlotPngOf100Studies(benchmark::State& state) {
  RunPlotProcess(state, 100, "plot.png");
}
BENCHMARK(BM_PlotPngOf100Studies)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
