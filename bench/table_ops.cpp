// The table operations on the largest table (32,767 study rows, every cell holding a value).
// Targets: F5, F11, F12, F7 and F8 under 5 ms each plus drawing; Find with no match under
// 30 ms; Print Table to a file under 150 ms.
//
// The Data benchmarks time the operation on the tables alone; the Key benchmarks run it by its
// key through the editing loop on the headless console (answers to the questions, the redraw,
// entering and leaving the table included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/printer_destination.h"
#include "spreadma/find_datum.h"
#include "spreadma/print_table.h"
#include "spreadma/row_ops.h"
#include "spreadma/table_entry.h"

#include "full_table.h"

namespace {

using namespace spreadma;
namespace scan = console::scan;

// A full table whose cells all hold the single next to 2.5 (shown 2.5): Find 2.500001 lies
// within a millionth of every cell, so every cell's text is written and compared.
TableData NearlyTwoAndAHalf() {
  TableData data = TableData::Fresh(kMaximumRows);
  for (int r = 1; r <= data.MaxRows(); ++r) {
    for (int c = kP; c <= kN; ++c) data.values[r][c] = std::nextafter(2.5f, 3.0f);
  }
  return data;
}

void EmptyLastRow(TableData& data) {
  data.values.back() = BlankRow();
  data.origins.back() = OriginRow{};
}

void DataFill(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  for (auto _ : state) FillColumn(model.data(), kD, 0.5f);
}
BENCHMARK(DataFill)->Unit(benchmark::kMillisecond);

void DataEraseColumn(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  for (auto _ : state) EraseColumn(model.data(), kT);
}
BENCHMARK(DataEraseColumn)->Unit(benchmark::kMillisecond);

void DataEraseRowsDown(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  for (auto _ : state) EraseRowsFrom(model.data(), 1);
}
BENCHMARK(DataEraseRowsDown)->Unit(benchmark::kMillisecond);

void DataDeleteRow(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  for (auto _ : state) DeleteRow(model, 1);
}
BENCHMARK(DataDeleteRow)->Unit(benchmark::kMillisecond);

void DataInsertRow(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  DeleteRow(model, 1);
  for (auto _ : state) {
    state.PauseTiming();
    EmptyLastRow(model.data());
    state.ResumeTiming();
    InsertClipboardRow(model, 1);
  }
}
BENCHMARK(DataInsertRow)->Unit(benchmark::kMillisecond);

void DataFindNoMatch(benchmark::State& state) {
  const TableData data = state.range(0) == 0 ? FullTable() : NearlyTwoAndAHalf();
  const char* searched = state.range(0) == 0 ? "7" : "2.500001";
  if (FindDatum(data, searched)) state.SkipWithError("a cell matched");
  for (auto _ : state) benchmark::DoNotOptimize(FindDatum(data, searched));
}
BENCHMARK(DataFindNoMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void DataPrintout(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  model.ComputeLayout();
  const PrintStamp stamp{{2026, 1, 1}, 0};
  for (auto _ : state) benchmark::DoNotOptimize(TablePrintout(model, "BIG.OL", stamp));
}
BENCHMARK(DataPrintout)->Unit(benchmark::kMillisecond);

// A print file in a fresh temporary directory, removed at the end.
class PrintFile {
 public:
  PrintFile() {
    char pattern[] = "/tmp/ostrelan-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    path_ = dir_ + "/Ostrelan.PRN";
  }
  ~PrintFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path() const { return path_; }
  void Empty() const { std::filesystem::resize_file(path_, 0); }

 private:
  std::string dir_, path_;
};

// The full table in the editor on the headless console, printing to a file.
struct Editor {
  explicit Editor(const std::string& printFile) : printer(printFile) {
    con.MouseInit();
    table.Model().Replace(FullTable());
    shared.MaxRows = kMaximumRows;
    shared.TableState = 1;
    shared.TableCommand = 0;
  }
  // One entry of the table: the keys of the script, then Escape.
  void Run(std::int16_t command = 0) {
    be.Key("\x1b");
    shared.TableCommand = command;
    table.TableEntry(shared);
    shared.TableState = 2;
  }

  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::PrinterDestination printer;
  console::Console con{be, clock, printer};
  DataTable table{con};
  SharedVariables shared;
};

// The key benchmarks: state.range(0) is the scan code.
void KeyOperation(benchmark::State& state) {
  PrintFile file;
  Editor e(file.path());
  const int key = static_cast<int>(state.range(0));
  e.table.Model().values()[1][kD] = 0.5f;
  e.Run();
  for (auto _ : state) {
    if (key == scan::kF8) {
      state.PauseTiming();
      EmptyLastRow(e.table.Model().data());
      state.ResumeTiming();
    }
    e.be.Ext(key);
    if (key == scan::kF5) e.be.Type("yy");
    if (key == scan::kF11 || key == scan::kF12) e.be.Type("y");
    if (key == scan::kF4) e.be.Type("7\r").Key("\x1b");  // no match: Escape after the message
    e.Run();
  }
}
BENCHMARK(KeyOperation)
    ->ArgName("scan")
    ->Arg(scan::kF5)
    ->Arg(scan::kF11)
    ->Arg(scan::kF12)
    ->Arg(scan::kF7)
    ->Arg(scan::kF8)
    ->Arg(scan::kF4)
    ->Unit(benchmark::kMillisecond);

// Print Table (command 8) of the full table to a print file, with the two runs of the editor
// the command makes.
void KeyPrintTable(benchmark::State& state) {
  PrintFile file;
  Editor e(file.path());
  e.Run();
  for (auto _ : state) {
    state.PauseTiming();
    if (std::filesystem::exists(file.path())) file.Empty();
    state.ResumeTiming();
    e.be.Key("\x1b");
    e.Run(command::kPrintTable);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.path()));
}
BENCHMARK(KeyPrintTable)->Unit(benchmark::kMillisecond);

// The editor's own cost around an operation: entering and leaving the table with no key.
void KeyNothing(benchmark::State& state) {
  PrintFile file;
  Editor e(file.path());
  e.Run();
  for (auto _ : state) e.Run();
}
BENCHMARK(KeyNothing)->Unit(benchmark::kMillisecond);

}  // namespace
