// The table on the headless console with data put in place, for running its operations by
// their keys through the real editing loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "spreadma/data/table_model.h"
#include "spreadma/table_entry.h"

namespace tableops_test {

namespace scan = console::scan;

class OpsTest : public ::testing::Test {
 public:
  // The table is created and drawn once (TableState 0, left with Escape); the tests then put
  // their data in place and run it again as after a visit to the menu bar (TableState 2).
  void SetUp() override {
    con.MouseInit();
    con.scheme() = console::ColorScheme::ForDisplayKind(7);
    shared.TableState = 0;
    shared.TableCommand = 0;
    be.Key("\x1b");
    table.TableEntry(shared);
    shared.DataSaved = 1;
    table.SetChangeObserver([this](spreadma::DataChange) { ++changes; });
  }

  // Puts data in place (the shell's MaxRows follows) and the cursor on (row, column).
  void Put(spreadma::TableData data) {
    table.Model().Replace(std::move(data));
    shared.MaxRows = static_cast<std::int16_t>(table.Model().MaxRows());
  }
  void Cell(int row, int column, float value, std::int16_t origin = spreadma::kTyped) {
    table.Model().values()[row][column] = value;
    table.Model().origins()[row][column] = origin;
  }
  void CursorTo(int row, int column, int top = 1, int left = 1) {
    table.Model().view() =
        spreadma::ViewState{static_cast<std::int16_t>(row), static_cast<std::int16_t>(column),
                            static_cast<std::int16_t>(top), static_cast<std::int16_t>(left)};
  }

  // Runs the table with the script; true when it returned, false when the script ran out while
  // it waited (the screen then shows that moment).
  bool Run(std::int16_t command = 0) {
    shared.TableState = 2;
    shared.TableCommand = command;
    try {
      table.TableEntry(shared);
    } catch (const console::ScriptEnded&) {
      return false;
    }
    return true;
  }

  std::string Text(int r, int c1, int c2) {
    return console::Utf8FromCp437(con.screen().Text(r, c1, c2));
  }
  std::string Status() { return Trim(Text(25, 1, 80)); }
  static std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
  }
  int Attr(int r, int c) { return con.screen().At(r, c).attr; }
  float Value(int row, int column) { return table.Model().values()[row][column]; }
  int Origin(int row, int column) { return table.Model().origins()[row][column]; }
  const spreadma::ViewState& View() { return table.Model().view(); }

  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  spreadma::DataTable table{con};
  spreadma::SharedVariables shared;
  int changes = 0;
};

}  // namespace tableops_test
