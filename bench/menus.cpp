// Opening a pull-down list: the CPU time from the request to the list presented on a terminal
// (the real back end, into a pseudo-terminal), and the bytes that present writes.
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
#include "ostrelan/menu_tables.h"
#include "pulldnma/menus.h"

namespace {

// A pseudo-terminal of 80 x 25 read empty by a thread, as a terminal emulator would.
class DrainedPty {
 public:
  DrainedPty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &ws);
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) <= 0) break;
      }
    });
  }
  ~DrainedPty() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }

 private:
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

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
