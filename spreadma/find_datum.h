// Find datum on the data alone: the search text of what the user typed, the search over the
// study cells, and where the view must move to show the cell found. The prompt, the messages
// and the drawing are the editor's (table_ops.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "spreadma/data/table_model.h"

namespace spreadma {

// The search text of an entry: the entry read as a double (0 when it holds no number) and
// written back as its double-precision number text, leading blank or sign included.
std::string FindSearchText(std::string_view entry);

// A study cell.
struct CellPosition {
  int row = 0;
  int column = 0;
};

// The first study row (from row 1 down) holding a cell whose single-precision number text is
// the search text character for character, and in it the rightmost such column. Empty cells
// never match. nullopt when no cell matches.
std::optional<CellPosition> FindDatum(const TableData& data, std::string_view entry);

// What BringCellIntoView changed.
struct ViewMove {
  bool rows = false;     // TopRow changed: the study rows must be redrawn
  bool columns = false;  // LeftColumn changed: the heading row and the study rows too
  bool Any() const { return rows || columns; }
};

// Moves the view of the model so that its cursor cell is shown: a cursor row outside the 15
// rows shown becomes the top row (or the rows end at the last row); a cursor column left of
// the first column shown or not drawn becomes the first column, moved left again as far as the
// columns up to N still fit.
ViewMove BringCellIntoView(TableModel& model);

}  // namespace spreadma
