// The one way a value enters a cell of the table: typing, F2 edits, pastes, F5 fills, the insert
// dialogs and CSV imports all store their value through EnterValue, so the entry rules, the row
// conversion and what the cell keeps are decided in one place.
#pragma once

#include <cstdint>
#include <optional>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/progress.h"

namespace stats {

// How a value is entered. The defaults are those of a typed number (and of a CSV import).
struct EntryOptions {
  // Check the value with the entry rules (ValidateEntry, the column as its kind) first; a
  // refused value does not convert the row (it is still stored). A paste and the insert
  // dialogs, whose values were checked before, do not check.
  bool check = true;
  // Convert the row from the value (ConvertRow) once it passed the rules; an F2 edit only
  // stores its number.
  bool convert = true;
  // What the cell keeps in the end, when that is not the value itself: a typed text that does
  // not start as a number is read as 0 for the rules and the conversion but leaves the cell
  // empty.
  std::optional<float> kept;
  // The origin flag the cell takes in the end; none keeps the flag as the conversion left it
  // (1 after a conversion, unchanged otherwise).
  std::optional<std::int16_t> origin;
};

// What an entry did.
struct EntryResult {
  bool stored = false;     // the row and column name a cell, which now holds the kept value
  bool accepted = false;   // the entry rules accepted the value (also true when not checked)
  bool converted = false;  // the row was converted from the value
};

// Enters value into (row, column 1-8): checks it when options.check (refusals shown through
// reporter), converts the row from it when options.convert and it was accepted (the
// conversion's messages go to reporter), then stores options.kept (or else the value itself) in
// the cell, whatever the conversion computed for that cell (for a p above .5 the conversion
// works with and stores 1 - p; the cell keeps the typed p), and sets options.origin when
// given. A row or column outside the tables changes nothing and gives a result of all false.
// Touches only the given row of both tables.
EntryResult EnterValue(spreadma::ValueTable& values, spreadma::OriginTable& origins, int row,
                       int column, float value, const EntryOptions& options, Reporter& reporter);

}  // namespace stats
