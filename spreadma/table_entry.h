// The data table as the shell reaches it (the variables and command codes the two share are in
// shell_interface.h): the table keeps its tables and the editor's state for the whole run of
// the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/console.h"
#include "reported/table_cells.h"
#include "spreadma/data/table_model.h"
#include "spreadma/shell_interface.h"

namespace spreadma {

class TableEditor;

// The data table: owns the TableModel and the editor's state for the whole run.
class DataTable {
 public:
  explicit DataTable(console::Console& con);
  ~DataTable();
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  // The table entry routine: draws as TableState asks, acts once on TableCommand, then runs the
  // editing loop until the user turns to the menu bar (Escape, Alt held, a press on row 1).
  void TableEntry(SharedVariables& shared);
  // Called after every accepted change of the study data (typed entry, F2 edit, paste, every
  // table operation, an insert dialog, a successful load), before the loop waits for the next
  // key, with what the change was (kLoaded for a load); the shell uses it to keep the recovery
  // file up to date.
  void SetChangeObserver(std::function<void(DataChange)> observer);
  // Called the moment a save command's file has reached the disk, before the user works on.
  void SetSaveObserver(std::function<void()> observer);
  // A status text that the next call shows once it has drawn the window (the key help would
  // cover it at once otherwise).
  void NoteAfterDrawing(std::string text);
  // Called after a file named name was loaded whole into the model, before the window is
  // drawn: the shell adds what the file has no place for (the recovery file's labels).
  void SetLoadObserver(std::function<void(const std::string& name, TableModel& model)> observer);
  // Enters the cells of a reported result into the cursor's row as typed and makes the next row
  // the cursor's row (the table is not drawn: RedrawRows does that); returns the row entered.
  int EnterAtCursorRow(const std::vector<reported::TableCell>& cells);
  // Draws the study rows, the entry line and the cursor anew, in place.
  void RedrawRows();
  const TableModel& Model() const { return model_; }
  TableModel& Model() { return model_; }

 private:
  console::Console& con_;
  TableModel model_;
  std::unique_ptr<TableEditor> editor_;
  std::function<void(DataChange)> observer_;
  std::function<void()> saveObserver_;
  std::string noteAfterDrawing_;
  std::function<void(const std::string&, TableModel&)> loadObserver_;
  std::string lastFileName_;  // DataFileName as the last call left it
};

}  // namespace spreadma
