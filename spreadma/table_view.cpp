/*
 * Draws the table window on the text screen: frames, title, scroll bars, headings, study rows,
 * result rows, entry line and cursor highlight. The drawing methods read the view, column starts,
 * widths and values from the model, and Offset turns a column into a screen position for cells and
 * highlight alike. DrawWindow comes first, because it blanks the whole area and lays down colours
 * that later writes with kKeep leave in place. DrawHighlight remembers the cells it coloured for
 * RemoveHighlight, which has to run before the cursor moves.
 */
#include "spreadma/table_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/file_names.h"
#include "spreadma/data/number_text.h"
#include "spreadma/stats/probability.h"

namespace spreadma {

namespace {

using namespace place;

// The number text without its sign character.
std::string Unsigned(std::string text) {
  // Only a leading blank is removed; a minus sign would stay.
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

// The characters of the vertical and the horizontal scroll bar.
constexpr std::uint8_t kVerticalBar[15] = {208, 30,  30,  210, 186, 208, 30, 196,
                                           31,  210, 186, 208, 31,  31,  210};
constexpr std::uint8_t kHorizontalBar[31] = {181, 32,  17,  17,  221, 198, 205, 205, 205, 205, 205,
                                             181, 32,  17,  221, 179, 222, 16,  32,  198, 205, 205,
                                             205, 205, 205, 181, 222, 16,  16,  32,  198};
constexpr int kBarFirstColumn = 25;

// The longest file name the title shows (the rest is cut off at the front).
constexpr std::size_t kLongestTitleName = 60;

}  // namespace

// Gives an empty string for a blank cell and nullopt when the value cannot be rounded, which
// CellText shows as asterisks. Column kP has its own format and ignores decimals.
std::optional<std::string> ShownNumber(float value, int column, float decimals) {
  if (value == BlankValue) return std::string();
  if (column == kP) return stats::FormatP(value);
  float rounded = 0.0f;
  if (!RoundToDecimals(value, decimals, rounded)) return std::nullopt;
  return BareNumberText(rounded);
}

std::string CellText(float value, int column, int width, float decimals) {
  const auto cells = static_cast<std::size_t>(std::max(width - 1, 0));
  if (value == BlankValue) return std::string(cells, ' ');
  const std::optional<std::string> shown = ShownNumber(value, column, decimals);
  if (!shown) return std::string(cells, '*');
  const std::string& text = *shown;
  // The text is right-aligned in width - 1 cells and needs at least one blank before it. With
  // width 8, "12.5" gets 3 blanks, a 6-character text gets 1, and a 7-character text becomes 7
  // asterisks.
  const int pad = width - static_cast<int>(text.size()) - 1;
  if (pad <= 0) return std::string(cells, '*');
  return std::string(static_cast<std::size_t>(pad), ' ') + text;
}

std::string EntryLabel(int row, std::string_view heading) {
  std::string number = Unsigned(NumberText(static_cast<std::int32_t>(row)));
  std::string label;
  // Row numbers are right-aligned to 4 places, so row 7 starts with three blanks; a 5-digit row
  // pushes the heading one place to the right within the fixed 16 characters.
  if (number.size() < 4) label.assign(4 - number.size(), ' ');
  label += number;
  label += ' ';
  label += heading;
  label.resize(16, ' ');
  return label;
}

int TableView::Offset(int c) const {
  const auto& start = model_.column_start();
  // Screen column just before the column's first cell, so callers add 1. The leftmost shown column
  // gives kDataLeft - 1; one that starts 9 places after it gives kDataLeft + 8.
  return start[c] - start[model_.view().left_column] + kDataLeft - 1;
}

// A column counts as drawn only when its full width fits, the same limit at which DrawRow stops.
bool TableView::ColumnDrawn(int c) const {
  return c >= model_.view().left_column && c <= kStatisticColumns &&
         Offset(c) + model_.column_widths()[c] <= kDataRight;
}

int TableView::OriginColor(int flag) const {
  const auto& s = con_.scheme();
  if (flag == kTyped) return s.Origin1Color;
  if (flag == kDerived) return s.Origin2Color;
  return s.NormalColor;
}

void TableView::DrawWindow(std::string_view fileName) {
  auto& scr = con_.screen();
  const auto& s = con_.scheme();
  con_.MouseHide();
  scr.BlankArea(kTitleRow, 1, kLastResultRow, kVerticalBarColumn, s.NormalColor);
  scr.DrawFrame(kTitleRow, 1, kBarRow, kVerticalBarColumn, 2, s.NormalColor);
  scr.DrawFrame(kBarRow, 1, kFrameBottomRow, kVerticalBarColumn, 2, s.NormalColor);
  // The two frames share kBarRow, so their joints at both edges are written after both frames are
  // drawn.
  scr.WriteTextAt("\xCC", kBarRow, 1, console::attr::kKeep);
  scr.WriteTextAt("\xB9", kBarRow, kVerticalBarColumn, console::attr::kKeep);

  // The name as spelled on the disk; a long one keeps its end.
  std::string name = console::ScreenName(fileName);
  if (name.size() > kLongestTitleName) name = name.substr(name.size() - kLongestTitleName);
  const int L = static_cast<int>(name.size());
  // At the longest name, L = 60, the title starts at column (76 - 64) / 2 = 6 and ends at 15, just
  // before the bracket at column 16. One more character would make them overlap, so
  // kLongestTitleName and this formula belong together.
  const int title = static_cast<int>(std::nearbyint((76.0 - (L + 4)) / 2.0));
  scr.WriteTextAt(" Ostrelan ", kTitleRow, title, console::attr::kKeep);
  scr.WriteTextAt("\xB5", kTitleRow, 80 - (L + 4), s.NormalColor);
  scr.WriteTextAt(name, kTitleRow, 80 - (L + 3), s.HighlightColor);
  scr.WriteTextAt("\xC6\xCD", kTitleRow, 77, s.NormalColor);

  // The index runs from 1 to match the arrow positions tested below. kRowsShown must not exceed
  // the 15 entries of kVerticalBar.
  for (int i = 1; i <= kRowsShown; ++i) {
    const bool arrow = i == 2 || i == 3 || i == 7 || i == 9 || i == 13 || i == 14;
    scr.WriteTextAt(std::string(1, static_cast<char>(kVerticalBar[i - 1])), kHeadingRow + i,
                    kVerticalBarColumn, arrow ? s.HighlightColor : s.NormalColor);
  }
  for (int i = 1; i <= 31; ++i) {
    int a = s.NormalColor;
    if (i == 3 || i == 4 || i == 14 || i == 18 || i == 28 || i == 29) a = s.HighlightColor;
    if (i == 5 || i == 15 || i == 17 || i == 27) a = console::attr::kCyanOnBlue;
    scr.WriteTextAt(std::string(1, static_cast<char>(kHorizontalBar[i - 1])), kBarRow,
                    kBarFirstColumn - 1 + i, a);
  }
  // DrawHeadingRow writes with kKeep, so the headings get their colour from this call.
  scr.ColorArea(kHeadingRow, 2, kHeadingRow, kDataRight, s.HighlightColor);
  scr.ColorArea(kFirstStudyRow, 2, kLastStudyRow, kDataLeft - 1, s.HighlightColor);
  scr.WriteTextAt("Test", kHeadingRow, 2, s.HighlightColor);
  con_.MouseShow();
}

void TableView::DrawMenuBarLine() {
  static const std::string line =
      "\xDD   File  Edit  Statistics Tools                  Help                         \xDE";
  con_.screen().WriteTextAt(line, kMenuRow, 1, con_.scheme().DimBarColor);
}

// The 72 heading characters from LeftColumn's start; a heading line that ends sooner is
// filled with blanks, so no heading of an earlier view stays behind.
void TableView::DrawHeadingRow() {
  const std::string& line = model_.heading_line();
  // Column starts count from 1 and string positions from 0. The length test on the next line is
  // needed because substr throws when its start lies past the end.
  const auto from = static_cast<std::size_t>(model_.column_start()[model_.view().left_column] - 1);
  std::string shown = from < line.size() ? line.substr(from, 72) : std::string();
  shown.resize(72, ' ');
  con_.MouseHide();
  con_.screen().WriteTextAt(shown, kHeadingRow, kDataLeft, console::attr::kKeep);
  con_.MouseShow();
}

// Draws table row number row on screen line s. It does not hide the mouse pointer itself; both
// callers do so around their loops.
void TableView::DrawRow(int row, int s) {
  auto& scr = con_.screen();
  const auto& values = model_.values()[static_cast<std::size_t>(row)];
  const auto& flags = model_.origins()[static_cast<std::size_t>(row)];
  std::string number = Unsigned(NumberText(static_cast<std::int32_t>(row)));
  // Padding to 5 characters lets a short row number cover a longer one left from an earlier view.
  number.resize(std::max<std::size_t>(number.size(), 5), ' ');
  scr.WriteTextAt(number, s, 2, con_.scheme().HighlightColor);
  for (int c = model_.view().left_column; c <= kStatisticColumns; ++c) {
    const int width = model_.column_widths()[c];
    const int o = Offset(c);
    if (o + width > kDataRight) break;
    scr.WriteTextAt(CellText(values[c], c, width, model_.decimals()[c]), s, o + 1,
                    OriginColor(flags[c]));
  }
}

void TableView::DrawStudyRows() {
  con_.MouseHide();
  const int top = model_.view().top_row;
  for (int i = 0; i < kRowsShown && top + i <= model_.MaxRows(); ++i) {
    DrawRow(top + i, kFirstStudyRow + i);
  }
  con_.MouseShow();
  std::string again;
  con_.ShowStatus(again);
}

void TableView::DrawResultRows() {
  static const char* const kLabels[3] = {" Wtd", "UWtd", "   N"};
  con_.MouseHide();
  auto& scratch = model_.values()[0];
  for (int k = 0; k < 3; ++k) {
    // Each result line is copied into row 0 of the values so that DrawRow can draw it like a study
    // row. Row 0 is therefore overwritten on every call and must not hold study data; it ends up
    // with the count line.
    std::copy(model_.results()[k].begin() + 1, model_.results()[k].end(), scratch.begin() + 1);
    const int s = kFirstResultRow + k;
    DrawRow(0, s);
    // ColumnDrawn is asked first because Offset would otherwise point outside the window. The
    // replacement text has width - 1 characters, as CellText gives, so it covers the cell exactly.
    if (k == 2 && scratch[kP] == 0.0f && ColumnDrawn(kP)) {
      // The count line shows a count of 0 p values as 0, not as a p below the floor.
      const int width = model_.column_widths()[kP];
      std::string zero(static_cast<std::size_t>(width - 2), ' ');
      zero += '0';
      con_.screen().WriteTextAt(zero, s, Offset(kP) + 1, OriginColor(model_.origins()[0][kP]));
    }
    // Has to follow DrawRow, which writes the row number 0 in the same place.
    con_.screen().WriteTextAt(kLabels[k], s, 2, con_.scheme().HighlightColor);
  }
  con_.MouseShow();
}

// The study's label at the right end of the entry line (cut with "..." when longer than its
// place); nothing for a row without one.
static void AddLabel(std::string& line, std::string_view label) {
  if (label.empty()) return;
  // Converted before measuring, since code page 437 uses one byte for each screen cell.
  std::string shown = console::Cp437(label);
  if (shown.size() > kEntryLabelWidth) shown = shown.substr(0, kEntryLabelWidth - 3) + "...";
  // Overwrites the end of the line, so the line must already have its full length, at least that
  // of the label.
  line.replace(line.size() - shown.size(), shown.size(), shown);
}

void TableView::DrawEntryLine() {
  const ViewState& v = model_.view();
  std::string line = EntryLabel(v.cursor_row, model_.headings()[v.cursor_column]);
  line += ' ';
  const float value = model_.values()[static_cast<std::size_t>(v.cursor_row)]
                                     [static_cast<std::size_t>(v.cursor_column)];
  if (value != BlankValue) line += BareNumberText(value);
  // Brings the line to full length before AddLabel aligns to its end, and blanks out whatever a
  // longer earlier entry left on screen.
  line.resize(78, ' ');
  AddLabel(line, model_.data().LabelOf(v.cursor_row));
  con_.MouseHide();
  con_.screen().WriteTextAt(line, kEntryRow, 2, console::attr::kKeep);
  con_.MouseShow();
}

// The highlight never reaches past column 79, also for a column only partly in the window.
void TableView::DrawHighlight() {
  const ViewState& v = model_.view();
  // With top row 10, a cursor on row 12 lands 2 lines below kFirstStudyRow. The cursor is expected
  // to be in view already, as nothing here scrolls.
  highlightRow_ = v.cursor_row - v.top_row + kFirstStudyRow;
  highlightFirst_ = Offset(v.cursor_column) + 1;
  highlightLast_ =
      std::min(Offset(v.cursor_column) + model_.column_widths()[v.cursor_column], kDataRight);
  con_.MouseHide();
  con_.screen().ColorArea(highlightRow_, highlightFirst_, highlightRow_, highlightLast_,
                          console::attr::kBlackOnGrey);
  con_.MouseShow();
}

void TableView::RemoveHighlight() {
  // Row 0 means that no highlight has been drawn yet.
  if (highlightRow_ == 0) return;
  const ViewState& v = model_.view();
  // The colour comes from the cell now under the cursor but the area from the last DrawHighlight;
  // after a move the old cell would take the new cell's colour.
  const int flag = model_.origins()[static_cast<std::size_t>(v.cursor_row)]
                                   [static_cast<std::size_t>(v.cursor_column)];
  con_.MouseHide();
  con_.screen().ColorArea(highlightRow_, highlightFirst_, highlightRow_, highlightLast_,
                          OriginColor(flag));
  con_.MouseShow();
}

}  // namespace spreadma
