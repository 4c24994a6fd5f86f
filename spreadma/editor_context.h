// What the table's operations (find, fill, row and cell clipboards, erasing, printing) get from
// the editor while it runs: the console, the tables and view state, the shared variables, and
// the editor's own drawing and conversion steps, so that every operation draws and converts
// exactly as the editing loop does.
//
// The row clipboard: the editor does not empty it when it starts; its contents and the flags in
// row 0 of the origins are the operations' to keep or reset.
#pragma once

#include <string_view>

#include "console/console.h"
#include "spreadma/data/table_model.h"
#include "spreadma/shell_interface.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/stats/progress.h"

namespace spreadma {

class EditorContext {
 public:
  virtual ~EditorContext() = default;

  // The console the table draws on and reads keys and the mouse from.
  virtual console::Console& Con() = 0;
  // The tables (values, origins, results), the layout, the view state (cursor row and column,
  // top row, left column) and both clipboards.
  virtual TableModel& Model() = 0;
  // The six variables shared with the shell (DataSaved, DataFileName, MaxRows, ...).
  virtual SharedVariables& Shared() = 0;
  // The engine's reporter, wired to the console (status line, fixed-place texts, "Info" boxes,
  // tones); hand it to stats calls.
  virtual stats::Reporter& Reporter() = 0;

  // Drawing, with the mouse pointer hidden while it writes.
  // Repaints the cell last highlighted in the colour of the cursor cell's origin flag.
  virtual void RemoveHighlight() = 0;
  // Highlights the cursor cell (attribute 112) and remembers it for RemoveHighlight.
  virtual void DrawHighlight() = 0;
  // The entry line at row 3: "row heading" label and the cursor cell's number text.
  virtual void DrawEntryLine() = 0;
  // The heading row at row 4 from LeftColumn.
  virtual void DrawHeadingRow() = 0;
  // All 15 study rows shown (TopRow to TopRow + 14), then the last status message again.
  virtual void DrawStudyRows() = 0;
  // The three result rows " Wtd", "UWtd", "   N" at rows 21-23 (through row 0 of the values).
  virtual void DrawResultRows() = 0;
  // The end of every operation: the entry line, all shown study rows and the highlight.
  virtual void Redraw() = 0;

  // The status line (ShowStatus); an empty text shows the last message again.
  virtual void ShowStatus(std::string_view text) = 0;
  // The short tone of refusals and questions: 450 Hz for 2 clock ticks.
  virtual void Beep() = 0;
  // Tells the shell that the study data changed (call once after each change that took place).
  virtual void NotifyChanged() = 0;
  // Enters value into (row, column) through stats::EnterValue with the editor's reporter: the
  // one way a value reaches a cell (the entry rules, the row conversion and what the cell keeps
  // are chosen by options). Drawing and NotifyChanged stay the caller's.
  virtual stats::EntryResult EnterValue(int row, int column, float value,
                                        const stats::EntryOptions& options) = 0;
};

}  // namespace spreadma
