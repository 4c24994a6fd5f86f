// The text viewer on a file of 1 GiB (about 16.8 million lines of 64 bytes), written into a
// temporary directory when the first benchmark starts and removed at the end: the first page,
// a key's handling time (Down, Up, and a slice of the background scan, which is how long a
// key can wait), End, a search with no match, and the memory the view takes.
//
// Figures wanted: first page < 20 ms; Down or Up < 0.5 ms; End < 2 s; a search through the
// whole file with no match < 3 s; memory < 16 MB plus 8 bytes a line.
#include "viewfima/viewer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/event.h"
#include "console/headless.h"
#include "viewfima/line_index.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kFileBytes = std::int64_t{1} << 30;
constexpr int kLineBytes = 64;

// The big file, made once and removed when the program ends.
class BigFile {
 public:
  static const std::string& Path() {
    static BigFile file;
    return file.path_;
  }

 private:
  BigFile() {
    char pattern[] = "/tmp/ostrelan-viewer-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = (dir_ / "big.txt").string();
    std::string line = "A line of text that is found in every row of the big file: ";
    line.resize(kLineBytes - 1, '.');
    line += '\n';
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    block.resize(1u << 20);  // a whole number of lines: 1 MiB is 16,384 lines of 64 bytes
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::int64_t written = 0; written < kFileBytes; written += std::ssize(block)) {
      if (write(fd, block.data(), block.size()) != std::ssize(block)) std::abort();
    }
    close(fd);
  }
  ~BigFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::filesystem::path dir_;
  std::string path_;
};

// The resident memory of this process in bytes.
std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Times what the program does between two events: from the delivery of one event (or time-out)
// to the next wait for input. Also keeps the most resident memory seen while waiting.
class TimingBackend final : public console::Backend {
 public:
  explicit TimingBackend(console::HeadlessBackend& inner) : inner_(inner) {}
  void Present(const console::Screen& s) override { inner_.Present(s); }
  std::optional<console::Event> NextEvent(std::optional<int> timeoutMs) override {
    const auto now = Clock::now();
    if (delivered_) gaps_.push_back({lastKey_, Seconds(now - deliveredAt_)});
    peakResident_ = std::max(peakResident_, ResidentBytes());
    auto e = inner_.NextEvent(timeoutMs);
    delivered_ = true;
    lastKey_ = e && e->type == console::Event::Type::Key ? console::KeyCode(e->key.text) : 0;
    deliveredAt_ = Clock::now();
    return e;
  }
  void Polled() override { inner_.Polled(); }
  bool HasColours() const override { return true; }
  bool HasMouse() const override { return false; }
  void Bell() override {}

  struct Gap {
    int key;  // the key handled, 0 for a time-out (a slice of the scan)
    double seconds;
  };
  const std::vector<Gap>& Gaps() const { return gaps_; }
  std::int64_t PeakResident() const { return peakResident_; }
  void Reset() {
    gaps_.clear();
    delivered_ = false;
    peakResident_ = 0;
  }

 private:
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
  console::HeadlessBackend& inner_;
  std::vector<Gap> gaps_;
  bool delivered_ = false;
  int lastKey_ = 0;
  Clock::time_point deliveredAt_;
  std::int64_t peakResident_ = 0;
};

struct Rig {
  console::TestClock clock;
  console::HeadlessBackend script{clock};
  TimingBackend timing{script};
  console::MemoryPrinter printer;
  console::Console con{timing, clock, printer};
  viewfima::TextViewer viewer;

  // Views the big file with the keys scripted (Esc is added).
  void View() {
    script.Key("\x1b");
    std::string name = BigFile::Path();
    int width = 71, rows = 19, attribute = 112, strip = 0, mode = 0;
    con.screen().Locate(4, 5);
    timing.Reset();
    viewer.ViewText(con, name, width, rows, attribute, strip, mode);
    if (con.files().DosFailed()) std::abort();
  }
  // The longest and the mean handling time of the given key (0: slices of the scan), in ms.
  void Report(benchmark::State& state, int key, const char* name) {
    double longest = 0, sum = 0;
    int n = 0;
    for (const auto& g : timing.Gaps()) {
      if (g.key != key) continue;
      longest = std::max(longest, g.seconds);
      sum += g.seconds;
      ++n;
    }
    state.counters[std::string(name) + "_max_ms"] = longest * 1e3;
    state.counters[std::string(name) + "_mean_ms"] = n ? sum / n * 1e3 : 0;
  }
};

void BM_OpenFirstPage(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) rig.View();  // open, first page, Esc, close
}
BENCHMARK(BM_OpenFirstPage)->Unit(benchmark::kMillisecond);

void BM_DownAndUp(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) {
    for (int i = 0; i < 500; ++i) rig.script.Ext(console::scan::kDown);
    for (int i = 0; i < 500; ++i) rig.script.Ext(console::scan::kUp);
    for (int i = 0; i < 20; ++i) rig.script.Ext(console::scan::kPgDn);
    for (int i = 0; i < 200; ++i) rig.script.Ext(console::scan::kUp);
    rig.View();
  }
  rig.Report(state, -console::scan::kDown, "down");
  rig.Report(state, -console::scan::kUp, "up");
  rig.Report(state, -console::scan::kPgDn, "pgdn");
}
BENCHMARK(BM_DownAndUp)->Unit(benchmark::kMillisecond)->Iterations(3);

// How long a key can wait: the longest slice of the background scan.
void BM_ScanSlices(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) rig.script.Wait(1);
    rig.View();
  }
  rig.Report(state, 0, "slice");
}
BENCHMARK(BM_ScanSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_End(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  std::int64_t before = 0;
  for (auto _ : state) {
    before = ResidentBytes();
    rig.script.Ext(console::scan::kEnd).Ext(console::scan::kUp);
    rig.View();
  }
  rig.Report(state, -console::scan::kEnd, "end");
  rig.Report(state, -console::scan::kUp, "up_at_end");
  const double lines = static_cast<double>(kFileBytes / kLineBytes);
  const double used = static_cast<double>(rig.timing.PeakResident() - before);
  state.counters["lines"] = lines;
  state.counters["memory_MB"] = used / 1e6;
  state.counters["memory_beyond_8B_a_line_MB"] = (used - 8 * lines) / 1e6;
}
BENCHMARK(BM_End)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SearchNoMatch(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) {
    rig.script.Ext(console::scan::kF6).Type("no such text").Key("\r").Key(" ");
    rig.View();
  }
  rig.Report(state, '\r', "search");
}
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(2);

// The worst case: every line holds the words of the search text, only not all of them in a row,
// so every line is prepared and searched.
void BM_SearchNoMatchEveryLineNearly(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) {
    rig.script.Ext(console::scan::kF6).Type("found in every row of the big file: x").Key("\r");
    rig.script.Key(" ");
    rig.View();
  }
  rig.Report(state, '\r', "search");
}
BENCHMARK(BM_SearchNoMatchEveryLineNearly)->Unit(benchmark::kMillisecond)->Iterations(2);

// The line index alone: learning every line start of the file.
void BM_IndexWholeFile(benchmark::State& state) {
  const int fd = open(BigFile::Path().c_str(), O_RDONLY);
  for (auto _ : state) {
    viewfima::LineIndex index(fd);
    index.ScanAll();
    benchmark::DoNotOptimize(index.LineCount());
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_IndexWholeFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
