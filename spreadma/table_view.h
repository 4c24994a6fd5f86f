// Drawing the data table: the window with its frame, title and scroll bars, the menu-bar line,
// the entry line, the heading row, the study rows, the result rows and the cursor highlight.
//
// Screen rows: 1 menu-bar line, 2 top border and title, 3 entry line, 4 headings, 5-19 the 15
// study rows shown, 20 the middle border with the horizontal scroll bar, 21-23 the result rows,
// 24 the bottom border. Column 80 of rows 5-19 is the vertical scroll bar.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "spreadma/data/table_model.h"

namespace spreadma {

// Screen places of the table window.
namespace place {
inline constexpr int kMenuRow = 1;
inline constexpr int kTitleRow = 2;
inline constexpr int kEntryRow = 3;
inline constexpr int kEntryValueColumn = 19;         // after the 16-character entry label
inline constexpr std::size_t kEntryLabelWidth = 40;  // the study label at the line's right end
inline constexpr int kHeadingRow = 4;
inline constexpr int kFirstStudyRow = 5;
inline constexpr int kLastStudyRow = 19;
inline constexpr int kRowsShown = 15;
inline constexpr int kBarRow = 20;
inline constexpr int kFirstResultRow = 21;
inline constexpr int kLastResultRow = 23;
inline constexpr int kFrameBottomRow = 24;  // the window's lower frame line
inline constexpr int kDataLeft = 6;         // first screen column of the cells
inline constexpr int kDataRight = 79;       // last screen column a cell may reach
inline constexpr int kVerticalBarColumn = 80;
}  // namespace place

// The characters drawn for a cell of column (1-8) holding value: width - 1 characters, the text
// right-aligned after at least one blank, or width - 1 asterisks when the text leaves no blank
// (also for a value too large to be rounded to the column's decimals). p shows as FormatP does;
// other columns show the value rounded to decimals places. An empty cell is width - 1 blanks.
std::string CellText(float value, int column, int width, float decimals);
// The number a cell of column shows, unpadded: "" for an empty cell, p as FormatP gives it, the
// others rounded to decimals places without the leading blank; no text when the value is too
// large to be rounded (the table shows asterisks).
std::optional<std::string> ShownNumber(float value, int column, float decimals);

// The 16-character entry label: the row right-aligned in 4, a blank, the heading, blanks.
std::string EntryLabel(int row, std::string_view heading);

class TableView {
 public:
  TableView(console::Console& con, TableModel& model) : con_(con), model_(model) {}

  // Blanks rows 2-23 and draws both frames, the title with the file name and the scroll bars.
  void DrawWindow(std::string_view fileName);
  // The dimmed menu-bar line on row 1.
  void DrawMenuBarLine();
  // The headings from LeftColumn at row 4, columns 6-77.
  void DrawHeadingRow();
  // Study row (or row 0, the drawing row of the result lines) at screen row s.
  void DrawRow(int row, int s);
  // The 15 study rows from TopRow, then the last status message again.
  void DrawStudyRows();
  // The three result lines with their labels.
  void DrawResultRows();
  // The entry line: the label and the cursor cell's number text.
  void DrawEntryLine();
  // Highlights the cursor cell and remembers it; RemoveHighlight repaints the remembered cell
  // in the colour of the cursor cell's origin flag.
  void DrawHighlight();
  void RemoveHighlight();

  // The screen column just before column c's first character (c at or right of LeftColumn).
  int Offset(int c) const;
  // True when column c is drawn whole in the window (at or right of LeftColumn, ending by 79).
  bool ColumnDrawn(int c) const;
  // The attribute of an origin flag.
  int OriginColor(int flag) const;

 private:
  console::Console& con_;
  TableModel& model_;
  int highlightRow_ = 0, highlightFirst_ = 0, highlightLast_ = 0;
};

}  // namespace spreadma
