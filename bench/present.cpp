// Presenting the screen through the real terminal back end into a pseudo-terminal: a change of
// every cell (as UTF-8, and as ASCII with the line-drawing set) and a change of one cell, with
// the bytes each present writes. Also the input decoder on a burst of pasted text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/screen.h"
#include "console/terminal_backend.h"
#include "console/terminal_decoder.h"
#include "drained_pty.h"

namespace {

// The back end on the pseudo-terminal as an xterm in a UTF-8 locale, or (ascii) as the Linux
// console in a locale that is not UTF-8: frames in its line-drawing set, the rest ASCII.
std::unique_ptr<console::TerminalBackend> OpenOn(const DrainedPty& pty, bool ascii = false) {
  setenv("TERM", ascii ? "linux" : "xterm-256color", 1);
  setenv("OSTRELAN_CHARSET", ascii ? "ascii" : "utf8", 1);
  std::string error;
  auto b = console::OpenTerminalBackendOn(pty.slave(), pty.slave(), {}, error);
  if (!b) std::abort();
  return b;
}

// A busy screen: text in several colours, a frame, the cursor visible.
void Fill(console::Screen& s, char letter, int attrShift) {
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      s.WriteTextAt(std::string(1, static_cast<char>(letter + (row + col) % 20)), row, col,
                    0x07 + 16 * ((row + attrShift) % 8));
  s.DrawFrame(5, 10, 20, 70, 2, 0x1F);
  s.Locate(12, 40);
}

void BM_PresentFullScreenChange(benchmark::State& state) {
  DrainedPty pty;
  auto b = OpenOn(pty, state.range(0) != 0);
  console::Screen a, c;
  Fill(a, 'a', 0);
  Fill(c, 'A', 3);
  b->Present(a);
  const std::uint64_t start = b->BytesWritten();
  bool flip = false;
  for (auto _ : state) {
    b->Present(flip ? a : c);
    flip = !flip;
  }
  state.counters["bytes_per_present"] = benchmark::Counter(
      static_cast<double>(b->BytesWritten() - start), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentFullScreenChange)->ArgName("ascii")->Arg(0)->Arg(1);

void BM_PresentOneCellChange(benchmark::State& state) {
  DrainedPty pty;
  auto b = OpenOn(pty);
  console::Screen s;
  Fill(s, 'a', 0);
  b->Present(s);
  const std::uint64_t start = b->BytesWritten();
  bool flip = false;
  for (auto _ : state) {
    s.WriteTextAt(flip ? "x" : "y", 12, 41, flip ? 0x1E : 0x4F);
    b->Present(s);
    flip = !flip;
  }
  state.counters["bytes_per_present"] = benchmark::Counter(
      static_cast<double>(b->BytesWritten() - start), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentOneCellChange);

void BM_DecodePasteBurst(benchmark::State& state) {
  std::string burst = "\x1b[200~";
  for (int i = 0; i < 1000; ++i) burst += "3.1416\t2.71828 \xc3\xa9\r\n";
  burst += "\x1b[201~";
  for (auto _ : state) {
    console::InputDecoder d;
    std::string pending = burst;
    benchmark::DoNotOptimize(console::DecodeAvailable(d, pending));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_DecodePasteBurst);

}  // namespace
