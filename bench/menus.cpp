// Opening a pull-down list: the CPU time from the request to the list presented on a terminal
// (the real back end, into a pseudo-terminal), and the bytes that present writes.
#include "pulldnma/menus.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/terminal_backend.h"
#include "drained_pty.h"
#include "ostrelan/menu_tables.h"

namespace {

// Presents on the real terminal back end and counts the bytes of the first present after each
// request; every wait for input is answered by Escape, which closes the list.
class EscapingTerminal final : public console::Backend {
 public:
  explicit EscapingTerminal(console::TerminalBackend& real) : real_(real) {}
  void Present(const console::Screen& screen) override {
    const std::uint64_t before = real_.BytesWritten();
    real_.Present(screen);
    if (counting_) {
      openBytes_ += real_.BytesWritten() - before;
      counting_ = false;
    }
  }
  std::optional<console::Event> NextEvent(std::optional<int>) override {
    return console::Event::Key("\x1b");
  }
  bool HasColours() const override { return true; }
  bool HasMouse() const override { return true; }
  void Bell() override {}
  void CountNextPresent() { counting_ = true; }
  std::uint64_t OpenBytes() const { return openBytes_; }

 private:
  console::TerminalBackend& real_;
  bool counting_ = false;
  std::uint64_t openBytes_ = 0;
};

void BM_OpenPullDown(benchmark::State& state) {
  DrainedPty pty;
  setenv("TERM", "xterm-256color", 1);
  std::string error;
  auto real = console::OpenTerminalBackendOn(pty.slave(), pty.slave(), {}, error);
  if (!real) std::abort();
  EscapingTerminal backend(*real);
  console::SteadyClock clock;
  console::MemoryPrinter printer;
  console::Console con(backend, clock, printer);
  con.MouseInit();
  con.screen().BlankArea(2, 1, 25, 80, 31);
  const pulldnma::MenuTables tables = ostrelan::ProgramMenus();
  pulldnma::MenuBar bar(con);
  bar.DrawMenuBar(tables);
  con.Present();
  const int menu = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int m = menu, item = 0;
    std::string key;
    backend.CountNextPresent();
    bar.PullDown(tables, m, item, key, 0);
    con.Present();  // the list closed again
  }
  state.counters["bytes_open"] = benchmark::Counter(static_cast<double>(backend.OpenBytes()),
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenPullDown)->Arg(0)->Arg(4)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
