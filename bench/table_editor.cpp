// The data table's editor driven key by key through the console, with every frame turned into
// terminal bytes by the terminal back end's frame writer: the CPU time and the bytes of a cursor
// move, of a page move and of a typed digit's echo, the time from Enter to the presented frame
// for an entry that converts its row, and F3 over the largest table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/terminal_info.h"
#include "console/terminal_output.h"
#include "spreadma/data/table_data.h"
#include "spreadma/table_entry.h"

namespace {

namespace scan = console::scan;
using Clock = std::chrono::steady_clock;

// A back end that writes each presented frame with the terminal's frame writer (counting the
// bytes) and asks the benchmark for each next key; the table ends when the benchmark is done.
class BenchBackend final : public console::Backend {
 public:
  using NextKey = std::function<std::string(long index)>;
  // A key text that starts with this byte is delivered as a paste of the rest.
  static constexpr char kPasteMark = '\x01';
  BenchBackend(benchmark::State& state, NextKey next, console::OutputOptions output = {})
      : state_(state), next_(std::move(next)), writer_(std::move(output)) {}

  void Present(const console::Screen& screen) override {
    bytes_ += static_cast<long>(writer_.Update(screen).size());
    const auto now = Clock::now();
    if (presents_++ > 0) longestGapMicros_ = std::max(longestGapMicros_, Micros(lastPresent_, now));
    lastPresent_ = now;
  }
  static double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
  }
  // The longest time between two frames since the last reset (while a key was handled).
  double longestGapMicros_ = 0;
  long presents_ = 0;
  Clock::time_point lastPresent_;
  std::optional<console::Event> NextEvent(std::optional<int>) override {
    const auto now = Clock::now();
    if (index_ > 0) {  // the key before this one ends here: it was handled and presented
      lastKeyBytes_ = bytes_ - bytesBefore_;
      lastKeyMicros_ = std::chrono::duration<double, std::micro>(now - keyStart_).count();
      if (onKeyDone_ && !done_) onKeyDone_(index_ - 1, lastKeyBytes_, lastKeyMicros_);
    }
    // Done: Escape until the table has returned (a first one may only end a cell entry).
    if (done_ || !state_.KeepRunning()) {
      done_ = true;
      return console::Event::Key("\x1b");
    }
    bytesBefore_ = bytes_;
    std::string key = next_(index_++);
    keyStart_ = Clock::now();
    if (!key.empty() && key[0] == kPasteMark) return console::Event::Paste(key.substr(1));
    return console::Event::Key(std::move(key));
  }
  bool HasColours() const override { return true; }
  bool HasMouse() const override { return false; }
  void Bell() override {}

  std::function<void(long, long, double)> onKeyDone_;

 private:
  benchmark::State& state_;
  NextKey next_;
  console::FrameWriter writer_;
  long bytes_ = 0, bytesBefore_ = 0, lastKeyBytes_ = 0, index_ = 0;
  double lastKeyMicros_ = 0;
  bool done_ = false;
  Clock::time_point keyStart_;
};

// Fills every study row with a converted study, each row's numbers its own.
void FillRows(spreadma::TableModel& model) {
  for (int r = 1; r <= model.MaxRows(); ++r) {
    const float k = 1.0f + static_cast<float>(r % 97) / 100.0f;
    model.values()[static_cast<std::size_t>(r)] = {0,         0.025f / k, 0.5f * k,
                                                   2.5f * k,  0.3f / k,   6.25f * k * k,
                                                   3.84f * k, 1.96f * k,  50.0f + r};
  }
}

// The frame writer's options for xterm-256color as its terminfo description gives them (the
// scroll region with SU and SD among them).
console::OutputOptions XtermOutput() {
  setenv("TERM", "xterm-256color", 1);
  const console::TerminalInfo info = console::LoadTerminalInfo(STDOUT_FILENO);
  console::OutputOptions o;
  o.cursorShape = info.modes.cursorShape;
  o.cursorShow = info.modes.cursorShow;
  o.cursorHide = info.cursorHide;
  o.sgrOffCodes = info.sgrOffCodes;
  o.protectLastCell = info.protectLastCell;
  o.scroll = info.scroll;
  return o;
}

struct Run {
  console::SteadyClock clock;
  console::MemoryPrinter printer;
  BenchBackend backend;
  console::Console con{backend, clock, printer};
  spreadma::DataTable table{con};
  spreadma::SharedVariables shared;

  Run(benchmark::State& state, BenchBackend::NextKey next, int rows,
      console::OutputOptions output = {})
      : backend(state, std::move(next), std::move(output)) {
    con.scheme() = console::ColorScheme::ForDisplayKind(7);
    shared.MaxRows = static_cast<std::int16_t>(rows);
    shared.TableState = 0;
    shared.TableCommand = 0;
    // First call: create and draw; Escape comes from the first key request only when done, so
    // the tables are made by a call of their own before the data is put in.
    table.Model().Create(rows);
    FillRows(table.Model());
    shared.TableState = 1;
  }
  void Go() { table.TableEntry(shared); }
};

// A cursor move by an arrow key (Right and Left in turn): CPU time per key and bytes written.
void BM_CursorMoveByArrow(benchmark::State& state) {
  long bytes = 0, keys = 0;
  Run run(
      state, [](long i) { return console::ExtendedKey(i % 2 ? scan::kLeft : scan::kRight); }, 100);
  run.backend.onKeyDone_ = [&](long, long b, double) {
    bytes += b;
    ++keys;
  };
  run.Go();
  state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
}
BENCHMARK(BM_CursorMoveByArrow);

// A cursor move down that scrolls the rows by one (Down at the bottom row, then Up at the top).
void BM_CursorMoveScrolling(benchmark::State& state) {
  long bytes = 0, keys = 0;
  Run run(
      state, [](long i) { return console::ExtendedKey((i / 2000) % 2 ? scan::kUp : scan::kDown); },
      32767);
  run.backend.onKeyDone_ = [&](long, long b, double) {
    bytes += b;
    ++keys;
  };
  run.Go();
  state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
}
BENCHMARK(BM_CursorMoveScrolling);

// The bytes a scrolling Down or Up sends at the least: the new row's 78 cells with its colour
// change and cursor move, the old cursor cell's highlight taken off and the new one put on, the
// entry line's row number, and the scroll's own control bytes.
constexpr double kScrollFloorBytes = 140;

// A scrolling Down (2,000 at the bottom row, then as many Ups at the top) on xterm-256color,
// whose terminal scrolls the rows: CPU time per key, bytes per key beside the floor.
void BM_ScrollingDownXterm(benchmark::State& state) {
  long bytes = 0, keys = 0, most = 0;
  Run run(
      state, [](long i) { return console::ExtendedKey((i / 2000) % 2 ? scan::kUp : scan::kDown); },
      32767, XtermOutput());
  run.backend.onKeyDone_ = [&](long index, long b, double) {
    if (index % 2000 < 15) return;  // the cursor reaching the window's edge scrolls nothing
    bytes += b;
    most = std::max(most, b);
    ++keys;
  };
  run.Go();
  state.counters["bytes_per_key"] = keys ? static_cast<double>(bytes) / keys : 0;
  state.counters["max_bytes_per_key"] = static_cast<double>(most);
  state.counters["floor_bytes"] = kScrollFloorBytes;
}
BENCHMARK(BM_ScrollingDownXterm);

// A notch of the mouse wheel (three rows, the cursor with them) on xterm-256color: bytes per
// notch, 1,000 notches down then as many up.
void BM_WheelNotchXterm(benchmark::State& state) {
  long bytes = 0, keys = 0, most = 0;
  Run run(
      state,
      [](long i) {
        return console::ExtendedKey((i / 1000) % 2 ? scan::kWheelUp : scan::kWheelDown);
      },
      32767, XtermOutput());
  run.backend.onKeyDone_ = [&](long, long b, double) {
    bytes += b;
    most = std::max(most, b);
    ++keys;
  };
  run.Go();
  state.counters["bytes_per_notch"] = keys ? static_cast<double>(bytes) / keys : 0;
  state.counters["max_bytes_per_notch"] = static_cast<double>(most);
}
BENCHMARK(BM_WheelNotchXterm);

// A pasted block of 1,000 rows x 2 columns (z and N, cells of a spreadsheet) into a table of
// 1,000 rows from row 1: the time from the paste to its last frame, and the longest time
// between two frames meanwhile.
void BM_PasteBlock1000x2(benchmark::State& state) {
  std::string block(1, BenchBackend::kPasteMark);
  for (int r = 1; r <= 1000; ++r)
    block += std::to_string(1.5 + (r % 50) / 25.0).substr(0, 5) + "\t" +
             std::to_string(20 + r % 80) + "\n";
  double worst = 0, gap = 0;
  long pastes = 0;
  Run run(
      state, [&](long) { return block; }, 1000);
  run.table.Model().view().cursor_column = spreadma::kZ;  // z and N
  run.shared.TableState = 2;
  run.backend.onKeyDone_ = [&](long, long, double micros) {
    worst = std::max(worst, micros);
    gap = std::max(gap, run.backend.longestGapMicros_);
    run.backend.longestGapMicros_ = 0;
    ++pastes;
  };
  run.Go();
  if (pastes > 0 && run.table.Model().values()[1000][spreadma::kN] != 20 + 1000 % 80)
    state.SkipWithError("the block did not reach row 1,000");
  state.counters["worst_paste_to_last_frame_ms"] = worst / 1000;
  state.counters["longest_between_frames_ms"] = gap / 1000;
}
BENCHMARK(BM_PasteBlock1000x2)->Unit(benchmark::kMillisecond);

// Page Down and Page Up in turn over full rows: bytes per page move.
void BM_PageMove(benchmark::State& state) {
  long bytes = 0, keys = 0;
  Run run(
      state, [](long i) { return console::ExtendedKey(i % 2 ? scan::kPgUp : scan::kPgDn); }, 1000);
  run.backend.onKeyDone_ = [&](long, long b, double) {
    bytes = std::max(bytes, b);
    ++keys;
  };
  run.Go();
  state.counters["max_bytes_per_page"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageMove);

// Typing digits into a cell entry: "1" starts it, twelve more digits echo, Escape ends it. The
// counters give the bytes of one digit's echo (the largest seen) and the time per key.
void BM_TypedDigitEcho(benchmark::State& state) {
  long most = 0;
  Run run(
      state,
      [](long i) {
        const long k = i % 14;
        return k == 13 ? std::string("\x1b") : std::string(1, static_cast<char>('1' + k % 9));
      },
      100);
  run.backend.onKeyDone_ = [&](long index, long b, double) {
    const long k = index % 14;
    if (k >= 1 && k <= 12) most = std::max(most, b);
  };
  run.Go();
  state.counters["max_bytes_per_digit"] = static_cast<double>(most);
}
BENCHMARK(BM_TypedDigitEcho);

// One entry that converts its row, in a row whose N gives df = state.range(0) - 2: a p of .025
// (two t searches, one at that df) or a t of 2.5 typed, then Enter. The counter is the time
// from Enter to the presented frame (the largest seen).
void BM_EntryWithConversion(benchmark::State& state) {
  const bool p = state.range(1) == 1;
  const std::string keys = p ? ".025\r" : "2.5\r";
  const long cycle = static_cast<long>(keys.size()) + 2;  // Right and Left back to the cell
  double worst = 0, total = 0;
  long enters = 0;
  Run run(
      state,
      [&](long i) {
        const long k = i % cycle;
        if (k < static_cast<long>(keys.size())) return std::string(1, keys[k]);
        return console::ExtendedKey(k == cycle - 2 ? scan::kRight : scan::kLeft);
      },
      100);
  auto& values = run.table.Model().values();
  for (auto& row : values) row = spreadma::BlankRow();
  values[1][spreadma::kN] = static_cast<float>(state.range(0));
  run.table.Model().origins()[1][spreadma::kN] = 1;
  if (!p) run.table.Model().view().cursor_column = spreadma::kT;
  run.shared.TableState = 2;
  run.backend.onKeyDone_ = [&](long index, long, double micros) {
    if (index % cycle == static_cast<long>(keys.size()) - 1) {
      worst = std::max(worst, micros);
      total += micros;
      ++enters;
    }
  };
  run.Go();
  if (enters > 0 && values[1][spreadma::kR] == spreadma::BlankValue) {
    state.SkipWithError("no row converted");
  }
  state.counters["worst_enter_to_frame_us"] = worst;
  state.counters["mean_enter_to_frame_us"] = enters ? total / enters : 0;
}
BENCHMARK(BM_EntryWithConversion)
    ->ArgsProduct({{22, 1002, 100002, 100000002}, {0, 1}})
    ->ArgNames({"N", "p"});

// F3 over 32,767 full rows, with the result lines drawn and presented.
void BM_MetaAnalyzeFullTable(benchmark::State& state) {
  double worst = 0;
  Run run(
      state, [](long) { return console::ExtendedKey(scan::kF3); }, 32767);
  run.backend.onKeyDone_ = [&](long, long, double micros) { worst = std::max(worst, micros); };
  run.Go();
  state.counters["worst_ms"] = worst / 1000;
}
BENCHMARK(BM_MetaAnalyzeFullTable)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
