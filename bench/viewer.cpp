// The text viewer on big files written into a temporary directory when a benchmark needs them
// (one at a time, so at most 2 GiB are on the disk; the last is removed at the end): 1 GiB of
// 64-byte lines, 1 GiB of line ends alone, and 2 GiB without a line end. Measured: the first
// page, a key's handling time (Down, Up, a slice of the background scan, which is how long a
// key can wait), End, searches, and the memory the view and its line index take. End is
// compared with counting the line ends by memchr, a search with memmem of the text as typed,
// both over the same file in the same run (ratio_to_memchr, ratio_to_memmem).
//
// Figures wanted: first page < 20 ms (< 50 ms on the file without line ends); Down or Up < 1 ms
// anywhere; End < 2 s and within 1.5x memchr; searches within 2x memmem; the index <= 32 MB.
#include "viewfima/viewer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

enum class Kind { kLines, kLineEnds, kNoLineEnds };

// The big file of a kind, written when first asked for; asking for another kind removes it.
class BigFile {
 public:
  static const std::string& Path(Kind kind = Kind::kLines) {
    static BigFile file;
    if (file.kind_ != kind || file.path_.empty()) file.Make(kind);
    return file.path_;
  }
  static std::int64_t Bytes(Kind kind) {
    return kind == Kind::kNoLineEnds ? 2 * kFileBytes : kFileBytes;
  }

 private:
  BigFile() {
    char pattern[] = "/tmp/ostrelan-viewer-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~BigFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  void Make(Kind kind) {
    if (!path_.empty()) std::filesystem::remove(path_);
    kind_ = kind;
    path_ = (dir_ / "big.txt").string();
    std::string block;
    if (kind == Kind::kLines) {
      std::string line = "A line of text that is found in every row of the big file: ";
      line.resize(kLineBytes - 1, '.');
      line += '\n';
      while (block.size() < (1u << 20)) block += line;
    } else if (kind == Kind::kLineEnds) {
      block.assign(1u << 20, '\n');
    } else {
      const std::string words = "text without a line end, ";
      while (block.size() < (1u << 20)) block += words;
    }
    block.resize(1u << 20);  // a whole number of lines: 1 MiB is 16,384 lines of 64 bytes
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::int64_t written = 0; written < Bytes(kind); written += std::ssize(block)) {
      if (write(fd, block.data(), block.size()) != std::ssize(block)) std::abort();
    }
    fsync(fd);  // so that no write-back runs while the file is read
    close(fd);
  }
  std::filesystem::path dir_;
  std::string path_;
  Kind kind_ = Kind::kLines;
};

double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The line ends of the file counted with memchr over blocks of 1 MiB; seconds taken.
double MemchrLineCount(const std::string& path, std::int64_t& lines) {
  const auto t = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  lines = 0;
  for (std::int64_t at = 0;;) {
    const ssize_t n = pread(fd, buf.data(), buf.size(), at);
    if (n <= 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while (const void* q = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(q) + 1;
    }
    at += n;
  }
  close(fd);
  return SecondsSince(t);
}

// The places of the text in the file found with memmem over blocks of 1 MiB that overlap by
// the text's length; seconds taken.
double MemmemSearch(const std::string& path, const std::string& text, std::int64_t& found) {
  const auto t = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  std::vector<char> buf(1 << 20);
  found = 0;
  for (std::int64_t at = 0;;) {
    const ssize_t n = pread(fd, buf.data(), buf.size(), at);
    if (n <= 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while (const void* q = memmem(p, static_cast<std::size_t>(end - p), text.data(), text.size())) {
      ++found;
      p = static_cast<const char*>(q) + 1;
    }
    if (n < std::ssize(buf)) break;
    at += n - static_cast<std::int64_t>(text.size()) + 1;
  }
  close(fd);
  return SecondsSince(t);
}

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
    if (onFirstWait_) {
      onFirstWait_();
      onFirstWait_ = nullptr;
    }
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
  // Called at the next wait for input.
  void OnFirstWait(std::function<void()> fn) { onFirstWait_ = std::move(fn); }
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
  std::function<void()> onFirstWait_;
};

struct Rig {
  console::TestClock clock;
  console::HeadlessBackend script{clock};
  TimingBackend timing{script};
  console::MemoryPrinter printer;
  console::Console con{timing, clock, printer};
  viewfima::TextViewer viewer;
  double firstPage = 0;  // seconds from the call to the first wait for input

  // Views the big file of the kind with the keys scripted (Esc is added).
  void View(Kind kind = Kind::kLines) {
    script.Key("\x1b");
    std::string name = BigFile::Path(kind);
    int width = 71, rows = 19, attribute = 112, strip = 0, mode = 0;
    con.screen().Locate(4, 5);
    timing.Reset();
    const auto t = Clock::now();
    timing.OnFirstWait([&] { firstPage = SecondsSince(t); });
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
  // The longest handling time of the key, in seconds.
  double Longest(int key) const {
    double longest = 0;
    for (const auto& g : timing.Gaps()) {
      if (g.key == key) longest = std::max(longest, g.seconds);
    }
    return longest;
  }
};

void BM_OpenFirstPage(benchmark::State& state) {
  BigFile::Path();
  Rig rig;
  for (auto _ : state) rig.View();  // open, first page, Esc, close
}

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

// Down, Up and PgUp at the end of the file and a thousand lines from its start (a line is found
// from the nearest kept start wherever it is),
// on 64-byte lines and on line ends alone.
void BM_DownAndUpAnywhere(benchmark::State& state) {
  const Kind kind = state.range(0) == 0 ? Kind::kLines : Kind::kLineEnds;
  BigFile::Path(kind);
  Rig rig;
  const auto moves = [&rig] {
    for (int i = 0; i < 100; ++i) rig.script.Ext(console::scan::kUp);
    for (int i = 0; i < 100; ++i) rig.script.Ext(console::scan::kDown);
    for (int i = 0; i < 3; ++i) rig.script.Ext(console::scan::kPgUp);
  };
  for (auto _ : state) {
    rig.script.Ext(console::scan::kEnd);
    moves();
    rig.script.Ext(console::scan::kHome);
    for (int i = 0; i < 50; ++i) rig.script.Ext(console::scan::kPgDn);
    moves();
    rig.View(kind);
  }
  rig.Report(state, -console::scan::kDown, "down");
  rig.Report(state, -console::scan::kUp, "up");
  rig.Report(state, -console::scan::kPgUp, "pgup");
  rig.Report(state, -console::scan::kPgDn, "pgdn");
}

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

// End, and the same file's line ends counted with memchr in the same run.
void EndOf(benchmark::State& state, Kind kind) {
  const std::string& path = BigFile::Path(kind);
  Rig rig;
  std::int64_t before = 0, lines = 0;
  double end = 0, memchrCount = 0;
  for (auto _ : state) {
    memchrCount += MemchrLineCount(path, lines);
    before = ResidentBytes();
    rig.script.Ext(console::scan::kEnd).Ext(console::scan::kUp);
    rig.View(kind);
    end += rig.Longest(-console::scan::kEnd);
  }
  rig.Report(state, -console::scan::kEnd, "end");
  rig.Report(state, -console::scan::kUp, "up_at_end");
  const double used = static_cast<double>(rig.timing.PeakResident() - before);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["memory_MB"] = used / 1e6;
  state.counters["memchr_count_ms"] = memchrCount / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio_to_memchr"] = end / memchrCount;
}
void BM_End(benchmark::State& state) {
  EndOf(state, Kind::kLines);
}
void BM_EndLineEndsOnly(benchmark::State& state) {
  EndOf(state, Kind::kLineEnds);
}

// A search through the whole file that finds nothing, and memmem of the text as typed over
// the same file in the same run.
void SearchFor(benchmark::State& state, const std::string& text) {
  const std::string& path = BigFile::Path();
  Rig rig;
  double search = 0, memmemSearch = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    memmemSearch += MemmemSearch(path, text, found);
    rig.script.Ext(console::scan::kF6).Type(text).Key("\r").Key(" ");
    rig.View();
    search += rig.Longest('\r');
  }
  if (found != 0) state.SkipWithError("the text is in the file");
  rig.Report(state, '\r', "search");
  state.counters["memmem_ms"] = memmemSearch / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio_to_memmem"] = search / memmemSearch;
}

void BM_SearchNoMatch(benchmark::State& state) {
  SearchFor(state, "no such text");
}

// The worst case: every line holds the search text but for its last letter.
void BM_SearchNoMatchEveryLineNearly(benchmark::State& state) {
  SearchFor(state, "found in every row of the big file: x");
}

// The line index alone: learning every line start of the file, and the bytes its table of
// line starts takes.
void IndexOf(benchmark::State& state, Kind kind) {
  const int fd = open(BigFile::Path(kind).c_str(), O_RDONLY);
  std::int64_t table = 0, kept = 0, peak = 0;
  for (auto _ : state) {
    const std::int64_t before = ResidentBytes();
    viewfima::LineIndex index(fd);
    index.ScanAll();
    benchmark::DoNotOptimize(index.LineCount());
    table = index.TableBytes();
    kept = index.KeptStarts();
    peak = std::max(peak, ResidentBytes() - before);
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * BigFile::Bytes(kind));
  state.counters["index_MB"] = static_cast<double>(table) / 1e6;
  state.counters["kept_starts"] = static_cast<double>(kept);
  state.counters["memory_MB"] = static_cast<double>(peak) / 1e6;
}
void BM_IndexWholeFile(benchmark::State& state) {
  IndexOf(state, Kind::kLines);
}
void BM_IndexLineEndsOnly(benchmark::State& state) {
  IndexOf(state, Kind::kLineEnds);
}

// 2 GiB without a line end: the first page, Down and Up at once (Down must learn that no
// second line follows), and End.
void BM_NoLineEnds(benchmark::State& state) {
  BigFile::Path(Kind::kNoLineEnds);
  Rig rig;
  double firstPage = 0;
  for (auto _ : state) {
    rig.script.Ext(console::scan::kRight).Ext(console::scan::kDown).Ext(console::scan::kUp);
    rig.script.Ext(console::scan::kEnd).Ext(console::scan::kDown).Ext(console::scan::kUp);
    rig.View(Kind::kNoLineEnds);
    firstPage = std::max(firstPage, rig.firstPage);
  }
  state.counters["first_page_ms"] = firstPage * 1e3;
  rig.Report(state, -console::scan::kDown, "down");
  rig.Report(state, -console::scan::kUp, "up");
  rig.Report(state, -console::scan::kEnd, "end");
}

// Registered file by file, so that each big file is written once.
BENCHMARK(BM_OpenFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownAndUp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DownAndUpAnywhere)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScanSlices)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_End)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SearchNoMatchEveryLineNearly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IndexWholeFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DownAndUpAnywhere)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EndLineEndsOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_IndexLineEndsOnly)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NoLineEnds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
