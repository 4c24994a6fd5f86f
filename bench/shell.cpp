// The shell: start-up to the first frame presented on a terminal (the real back end, into a
// pseudo-terminal), and writing the recovery file after an entry.
#include "ostrelan/shell.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/printer.h"
#include "console/terminal_backend.h"
#include "drained_pty.h"
#include "ostrelan/recovery.h"

namespace {

struct FirstFrame {};

// The real back end that ends the run when the program first waits for input: by then the
// first frame is on the terminal.
class StopAtFirstWait final : public console::Backend {
 public:
  explicit StopAtFirstWait(console::Backend& real) : real_(real) {}
  void Present(const console::Screen& screen) override { real_.Present(screen); }
  std::optional<console::Event> NextEvent(std::optional<int>) override { throw FirstFrame{}; }
  bool HasColours() const override { return real_.HasColours(); }
  bool HasMouse() const override { return real_.HasMouse(); }
  void Bell() override {}

 private:
  console::Backend& real_;
};

// From taking the terminal to the first frame presented: title, scheme, menus, the table's
// first drawing with its introduction.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  DrainedPty pty;
  setenv("TERM", "xterm-256color", 1);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ostrelan-bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  for (auto _ : state) {
    std::string error;
    auto real = console::OpenTerminalBackendOn(pty.slave(), pty.slave(), {}, error);
    if (!real) std::abort();
    StopAtFirstWait backend(*real);
    console::SteadyClock clock;
    console::MemoryPrinter printer;
    console::Console con(backend, clock, printer);
    ostrelan::ShellOptions options;
    options.shell = {"/bin/true"};
    ostrelan::Shell shell(con, options);
    try {
      shell.Run();
    } catch (const FirstFrame&) {
    }
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the recovery file of a table of the given rows, every study row full (the largest
// file of that size).
void BM_WriteRecoveryFile(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  spreadma::TableData data = spreadma::TableData::Fresh(rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 8; ++c) {
      data.values[r][c] = 0.1234567f * static_cast<float>(r + c);
      data.origins[r][c] = c == 3 ? spreadma::kTyped : spreadma::kComputed;
    }
  const std::string path =
      (std::filesystem::temp_directory_path() / "ostrelan-bench-recovery.~^~").string();
  // As after an entry: one cell changed since the last write.
  ostrelan::RecoveryText text;
  std::string error;
  int row = 1;
  for (auto _ : state) {
    data.values[row][3] += 1.0f;
    row = row % rows + 1;
    if (!ostrelan::RecoveryKeeper::WriteText(text.Text(data), path, error)) std::abort();
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteRecoveryFile)->Arg(100)->Arg(32767)->Unit(benchmark::kMillisecond);

}  // namespace
