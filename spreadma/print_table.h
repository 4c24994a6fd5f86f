// The table's print-out as text: the title block with the file name, date and time, the
// heading line, one line per study that holds a value (with "*" after typed and "+" after
// inserted cells; a study with a label has it after its row number, on a line of its own
// above its numbers), the three result lines, the legend and the form feed. Lines end in CR LF.
// The text is in code page 437, as the screen holds it; the printer turns it into its bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "dialogma/help_file.h"
#include "spreadma/data/table_model.h"

namespace spreadma {

// When the print-out is made: the date and the seconds since midnight (rounded to the second).
struct PrintStamp {
  dialogma::CalendarDate date;
  double seconds_of_day = 0;
};

// The text of a study or result cell on paper: two blanks for an empty cell, the p text for
// column 1, else the value rounded to its column's decimals as on the screen (without the
// leading blank). A value too large to be rounded shows the asterisks the screen shows for it
// (its column's width less one).
std::string PrintedCellText(const TableModel& model, int column, float value);

// Receives the print-out in pieces, in order; false when the printer stopped taking it.
using PrintSink = std::function<bool(std::string_view)>;

// Makes the print-out of the model (its ComputeLayout done) for the data file name and hands
// it to the sink in pieces of some kilobytes. Stops at the first piece the sink refuses and
// returns false then; true when the whole print-out went out.
bool WriteTablePrintout(const TableModel& model, std::string_view data_file_name,
                        const PrintStamp& stamp, const PrintSink& sink);

// The whole print-out as one text.
std::string TablePrintout(const TableModel& model, std::string_view data_file_name,
                          const PrintStamp& stamp);

}  // namespace spreadma
