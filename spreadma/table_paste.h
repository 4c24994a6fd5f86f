// A pasted block of cells (copied cells of a spreadsheet, R's write.table output): the text cut
// into rows at line ends and into cells at tabs, and its entry into the table from a cell, each
// cell as if it had been typed there. No screen here: the editor asks, draws and reports.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadma/data/table_model.h"

namespace spreadma {

// The rows of a pasted text, each a list of cell texts with the blanks around them removed. A
// last line end ends the last row (it starts no empty one).
struct PastedBlock {
  std::vector<std::vector<std::string>> rows;
  int Columns() const;
};
PastedBlock ParsePastedBlock(std::string_view text);

// A cell the entry refused: where it was meant to go, its text, and why.
struct PasteRefusal {
  int row = 0, column = 0;
  std::string text;
  std::string message;  // UTF-8
};

struct PasteResult {
  int firstRow = 0, lastRow = 0;  // the rows the paste changed (none when lastRow < firstRow)
  int entered = 0;                // cells stored
  std::vector<PasteRefusal> refusals;
};

// The reason a cell text cannot be typed into a numbers-only entry, "" when it can (empty
// texts, which leave their cell as it is, included).
std::string TypedEntryRefusal(std::string_view text);

// Enters the block from (row, column) on: cell (i, j) goes to row + i, column + j, through
// stats::EnterValue as a typed number (the entry rules, the row's conversion, origin 1); empty
// cells are skipped; cells past column N or the table's last row are left out (the caller grows
// the table or tells of the cut first). A cell whose text could not be typed is listed and
// changes nothing; one whose value the rules refuse is listed and, as a typed one, stored
// without converting its row. Only the rows row .. row + rows - 1 change, in one
// call, so an undo can keep them as one step. afterRow, when given, is called after each row
// (to show progress).
PasteResult PasteCells(TableData& data, int row, int column, const PastedBlock& block,
                       const std::function<void(int done, int total)>& afterRow = {});

}  // namespace spreadma
