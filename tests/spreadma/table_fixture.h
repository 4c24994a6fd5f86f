// The data table on the headless console: a scripted run of TableEntry and helpers to read the
// cells it drew.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "spreadma/table_entry.h"

namespace table_test {

namespace scan = console::scan;

class TableTest : public ::testing::Test {
 public:
  void SetUp() override {
    con.MouseInit();
    con.scheme() = console::ColorScheme::ForDisplayKind(7);
    shared.TableState = 0;
    shared.TableCommand = 0;
  }

  // Runs the table once; true when it returned (Escape, Alt, row 1), false when the script ran
  // out while it waited.
  bool Run() {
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
  int Attr(int r, int c) { return con.screen().At(r, c).attr; }
  float Value(int row, int column) {
    return table.Model().values()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  int Origin(int row, int column) {
    return table.Model().origins()[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  const spreadma::ViewState& View() { return table.Model().view(); }

  console::TestClock clock;
  console::HeadlessBackend be{clock};
  console::MemoryPrinter printer;
  console::Console con{be, clock, printer};
  spreadma::DataTable table{con};
  spreadma::SharedVariables shared;
};

}  // namespace table_test
