// Statistics > Reported Result: the user types or pastes a result as the paper prints it
// ("t(28) = 2.10, p = .045"); the box shows what was read and checked and asks for the effect's
// direction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "reported/reported_result.h"
#include "reported/table_cells.h"

namespace spreadma {

// Asks for the sentence (the field starts with `sentence`, which keeps what was typed for the
// next call), reads it, and shows the first convertible result with its check and the direction
// choice. Returns the cells to enter into the row (N first), or nothing when cancelled. A text
// in which no result is found, or whose results cannot go into the table, is explained and the
// field opens again.
std::optional<std::vector<reported::TableCell>> AskReportedResult(console::Console& con,
                                                                  std::string& sentence);

// Shows one result (its summary and the direction choice) and returns its cells, or nothing
// when cancelled or when the result cannot go into the table (then said in an "Info" box).
std::optional<std::vector<reported::TableCell>> ConfirmReportedResult(
    console::Console& con, const reported::ReportedResult& result);

}  // namespace spreadma
