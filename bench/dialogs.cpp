// How long dialogs take to open, run and close: a question answered at once, and the text-file
// dialog over directories of a few and of hundreds of files, left by Esc or after paging to the
// end of the list. All of it should stay far below what a user could notice (well under 10 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/event.h"
#include "console/headless.h"
#include "dialogma/dialog.h"

namespace {

struct Rig {
  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  Rig() { con.MouseInit(); }
};

// A directory of n files that is the current directory while it lives.
class FileDirectory {
 public:
  explicit FileDirectory(int n) {
    char pattern[] = "/tmp/ostrelan-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    for (int i = 1; i <= n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%04d.ol", i);
      std::ofstream(path_ / name) << "1\r\n";
    }
    std::filesystem::current_path(path_);
  }
  ~FileDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path path_, previous_;
};

void BM_QuestionAnswered(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.be.Key("y");
    dialogma::TextArray lines;
    std::int16_t result = 0;
    dialogma::ShowDialog(rig.con, "YNCH", "OK to lose changes to data?", result, lines);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_QuestionAnswered);

void BM_FileDialogOpenedAndCancelled(benchmark::State& state) {
  FileDirectory dir(static_cast<int>(state.range(0)));
  Rig rig;
  for (auto _ : state) {
    rig.be.Key("\x1b");
    dialogma::TextArray lines;
    std::int16_t result = 0;
    dialogma::ShowDialog(rig.con, "TOpen", "", result, lines);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_FileDialogOpenedAndCancelled)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_FileListPagedToTheEnd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FileDirectory dir(n);
  Rig rig;
  for (auto _ : state) {
    rig.be.Key("\t");
    for (int i = 0; i < n / 8 + 1; ++i) rig.be.Ext(console::scan::kRight);
    rig.be.Key("\r");
    dialogma::TextArray lines;
    std::int16_t result = 0;
    dialogma::ShowDialog(rig.con, "TOpen", "", result, lines);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_FileListPagedToTheEnd)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
