// The table's own uses of the CSV files of studies: opening and saving a table under a name
// ending in .csv, and the box that lists what an import refused.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "spreadma/data/table_file.h"
#include "spreadma/data/table_model.h"

namespace spreadma {

// Loads the data file at name into the model, or, when the name ends in .csv (any case),
// imports that CSV file of studies (stats/csv_import.h). The model is replaced only when the
// file is usable. A long import shows the lines read on the status line and stops at Escape,
// leaving the model as it was. The refused entries and lines of an import are then listed in
// a box (the first few and their count) until the user presses a key. On failure the result holds
// the error and the message (with the line for a CSV file); the caller shows it.
FileResult LoadTableOrCsv(console::Console& con, TableModel& model, const std::string& name);

// Saves the tables to name: a CSV file of studies when the name ends in .csv, else the data
// file; both are written safely (a temporary file renamed over the old one).
FileResult SaveTableOrCsv(const TableData& data, const std::string& name);

// Shows UTF-8 lines in a framed box with a title, centred over the table's study rows, until a
// key or a mouse button is pressed; restores the screen. Lines are cut to the box's width (72).
void ShowTextBox(console::Console& con, const std::string& title,
                 const std::vector<std::string>& lines);

}  // namespace spreadma
