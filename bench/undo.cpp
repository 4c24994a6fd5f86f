// Undo and redo on the largest table (32,767 study rows, every cell holding a value).
// Targets: undo or redo of one step < 1 ms (BM_UndoRedoOneStep, each kind of step, and
// BM_KeyUndoRedo through the editing loop with the redraw); F11 on row 1 of the full table with
// its step recorded, and its undo, < 20 ms each (BM_EraseAllRowsWithStep, BM_UndoEraseAllRows);
// the history's memory for 1,000 single-cell steps < 1 MB and for an F5 fill of 32,767 rows
// < 1 MB (BM_HistoryMemory: counters bytes_1000_cells, bytes_fill).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "spreadma/data/undo_history.h"
#include "spreadma/row_ops.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/table_entry.h"

#include "full_table.h"

namespace {

using namespace spreadma;
namespace scan = console::scan;

enum StepCase { kCell = 0, kDelete = 1, kInsert = 2, kFill = 3, kEraseColumn = 4 };

// Records one step of the kind on the model's table, as the editor does around the operation.
void RecordStep(TableModel& model, StepCase which) {
  UndoHistory& history = model.history();
  TableData& data = model.data();
  history.Begin(data, {StepKind::kEntry, 1, kT, 0});
  switch (which) {
    case kCell: {
      history.RememberRow(data, 16000);
      stats::NullReporter quiet;
      stats::EnterValue(data.values, data.origins, 16000, kT, 2.5f, stats::EntryOptions{}, quiet);
      break;
    }
    case kDelete:
      history.RememberRemoval(data, 1);
      DeleteRow(model, 1);
      break;
    case kInsert:
      history.RememberInsertion(data, 1);
      InsertClipboardRow(model, 1);  // the last row holds a study: the table grows
      break;
    case kFill:
      history.RememberColumn(data, kD);
      FillColumn(data, kD, 0.5f);
      break;
    case kEraseColumn:
      history.RememberColumn(data, kT);
      EraseColumn(data, kT);
      break;
  }
  history.Commit(data);
}

// One undo or redo per iteration, alternately, of a step of the kind on the full table.
void BM_UndoRedoOneStep(benchmark::State& state) {
  TableModel model(kMaximumRows - 1);
  TableData data = FullTable();
  data.values.pop_back();  // 32,766 rows, so that an insertion can grow the table
  data.origins.pop_back();
  model.Replace(std::move(data));
  RecordStep(model, static_cast<StepCase>(state.range(0)));
  bool undo = true;
  StepPlace place;
  for (auto _ : state) {
    const bool done = undo ? model.history().Undo(model.data(), place)
                           : model.history().Redo(model.data(), place);
    if (!done) state.SkipWithError("nothing to undo or redo");
    undo = !undo;
  }
}
BENCHMARK(BM_UndoRedoOneStep)
    ->ArgName("kind")  // 0 one cell, 1 F7, 2 F8 growing the table, 3 F5, 4 F12
    ->DenseRange(kCell, kEraseColumn)
    ->Unit(benchmark::kMicrosecond);

// F11 on row 1 of the full table with its undo step recorded (every row kept).
void BM_EraseAllRowsWithStep(benchmark::State& state) {
  TableModel model;
  const TableData full = FullTable();
  for (auto _ : state) {
    state.PauseTiming();
    model.Replace(TableData(full));
    state.ResumeTiming();
    model.history().Begin(model.data(), {StepKind::kEraseRows, 1, kP, 0});
    model.history().RememberRowsFrom(model.data(), 1);
    EraseRowsFrom(model.data(), 1);
    model.history().Commit(model.data());
  }
  state.counters["history_bytes"] = static_cast<double>(model.history().Bytes());
}
BENCHMARK(BM_EraseAllRowsWithStep)->Unit(benchmark::kMillisecond);

// The undo of that F11 (and, alternately, its redo).
void BM_UndoEraseAllRows(benchmark::State& state) {
  TableModel model;
  model.Replace(FullTable());
  model.history().Begin(model.data(), {StepKind::kEraseRows, 1, kP, 0});
  model.history().RememberRowsFrom(model.data(), 1);
  EraseRowsFrom(model.data(), 1);
  model.history().Commit(model.data());
  bool undo = true;
  StepPlace place;
  for (auto _ : state) {
    if (undo) {
      model.history().Undo(model.data(), place);
    } else {
      model.history().Redo(model.data(), place);
    }
    undo = !undo;
  }
}
BENCHMARK(BM_UndoEraseAllRows)->Unit(benchmark::kMillisecond);

// The history's own memory: 1,000 single-cell entries, and one F5 over a column whose 32,767
// cells all differ (the worst a fill can keep).
void BM_HistoryMemory(benchmark::State& state) {
  double cells = 0, fill = 0;
  for (auto _ : state) {
    TableModel model(kMaximumRows);
    stats::NullReporter quiet;
    for (int i = 1; i <= 1000; ++i) {
      model.history().Begin(model.data(), {StepKind::kEntry, i, kT, 0});
      model.history().RememberRow(model.data(), i);
      stats::EnterValue(model.values(), model.origins(), i, kT, 2.5f, stats::EntryOptions{}, quiet);
      model.history().Commit(model.data());
    }
    cells = static_cast<double>(model.history().Bytes());
    model.Replace(FullTable());
    RecordStep(model, kFill);
    fill = static_cast<double>(model.history().Bytes());
  }
  state.counters["bytes_1000_cells"] = cells;
  state.counters["bytes_fill"] = fill;
}
BENCHMARK(BM_HistoryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// Ctrl+Z and Ctrl+Y by turns through the editing loop on the full table (an F2 edit in row
// 16,000), each key in one run of the editor from the menu and back: the step undone or
// redone, the cursor moved to it and the window drawn anew.
void BM_KeyUndoRedo(benchmark::State& state) {
  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  con.MouseInit();
  DataTable table{con};
  table.Model().Replace(FullTable());
  SharedVariables shared;
  shared.MaxRows = kMaximumRows;
  shared.TableState = 1;
  shared.TableCommand = 0;
  table.Model().view() = ViewState{16000, kT, 15990, 1};
  be.Ext(scan::kF2).Type("9\r").Key("\x1b");  // an edit: no rules, no conversion
  table.TableEntry(shared);
  shared.TableState = 2;
  bool undo = true;
  for (auto _ : state) {
    be.Key(std::string(1, static_cast<char>(undo ? console::key::kCtrlZ : console::key::kCtrlY)))
        .Key("\x1b");
    table.TableEntry(shared);
    undo = !undo;
  }
}
BENCHMARK(BM_KeyUndoRedo)->Unit(benchmark::kMicrosecond);

}  // namespace
