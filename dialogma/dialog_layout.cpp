#include "dialogma/dialog_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "console/input_controls.h"

namespace dialogma {
namespace {

constexpr int kListMargin = 4;      // the list box's frame and the blanks around it
constexpr int kMaxFieldWidth = 70;  // wider fields cannot sit in any box on the screen
constexpr int kMaxListColumns = 9;
constexpr int kMaxListRows = 16;  // a list of more rows makes a box taller than the screen
constexpr int kListGap = 2;       // blank columns between list columns

int TextLength(const std::string& s) {
  return static_cast<int>(s.size());
}

// The number the leading digits of the text spell (0 when it does not start with a digit).
int LeadingNumber(std::string_view s) {
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), 9999);
  }
  return value;
}

// Reads "{w}", "{ww}" or "{?ww}" (numeric) from the start of an input-field line and removes
// everything up to and including the "}".
void ReadFieldMarkup(std::string& line, DialogLineInfo& info) {
  const auto close = line.find('}');
  int width = 0;
  info.numeric = false;
  if (close == 2) {
    width = LeadingNumber(line.substr(1, 1));
  } else if (close == 3) {
    width = LeadingNumber(line.substr(1, 2));
  } else if (close == 4) {
    width = LeadingNumber(line.substr(2, 2));
    info.numeric = true;
  } else if (close != std::string::npos) {
    width = LeadingNumber(line.substr(1, close - 1));
  }
  line.erase(0, close == std::string::npos ? 1 : close + 1);
  info.width = std::clamp(width, 0, kMaxFieldWidth);
}

// Reads "|r|", "|rr|" or "|crr|" from the start of a list-box line and removes everything up
// to and including the second "|".
void ReadListMarkup(std::string& line, int& rows, int& columns) {
  const auto close = line.find('|', 1);
  const std::string size =
      line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  columns = 1;
  if (size.size() <= 2) {
    rows = LeadingNumber(size);
  } else {
    columns = LeadingNumber(size.substr(0, size.size() - 2));
    rows = LeadingNumber(size.substr(size.size() - 2));
  }
  columns = std::clamp(columns, 1, kMaxListColumns);
  rows = std::clamp(rows, 0, kMaxListRows);
  line.erase(0, close == std::string::npos ? line.size() : close + 1);
}

int ListWidthFor(int columns, int itemWidth) {
  return columns * itemWidth + kListGap * (columns - 1);
}

// Makes a list that would push the box off the screen narrower: fewer columns first, then
// a narrower item.
void FitList(DialogLayout& d, int allowed) {
  allowed = std::max(allowed, 1);
  while (d.listColumns > 1 && ListWidthFor(d.listColumns, d.itemWidth) > allowed) --d.listColumns;
  if (ListWidthFor(d.listColumns, d.itemWidth) > allowed) d.itemWidth = allowed;
  d.listWidth = ListWidthFor(d.listColumns, d.itemWidth);
}

struct Sizes {
  int height = 4;  // top border, separator, button row, bottom border
  int width = 0;
  int listMinHeight = 0;
};

// Classifies body lines B + 1..L, rewriting their markup, and adds up the box's height.
void ReadBody(TextArray& markup, TextArray& values, const TextArray& items, const Placement& place,
              DialogLayout& d, Sizes& s) {
  for (int i = d.buttons + 1; i <= d.lastLine; ++i) {
    std::string& line = markup[static_cast<std::size_t>(i)];
    DialogLineInfo& info = d.lines[static_cast<std::size_t>(i)];
    const int first = console::FirstCode(line);
    if (first == '[') {
      info.kind = LineKind::kCheckBox;
      ++s.height;
      ++d.controls;
    } else if (first == '(') {
      info.kind = LineKind::kOption;
      ++s.height;
      ++d.controls;
      if (d.groupFirst == 0) d.groupFirst = i;
      d.groupLast = i;
    } else if (first == '|' && d.listLine == 0) {
      info.kind = LineKind::kList;
      ++d.controls;
      d.listLine = i;
      const int fromItems = items.size() > 1 ? TextLength(items[1]) : 0;
      d.itemWidth = std::max(1, place.itemWidth > 0 ? place.itemWidth : fromItems);
      int rows = 0;
      ReadListMarkup(line, rows, d.listColumns);
      s.listMinHeight = rows + 8;
      d.listWidth = ListWidthFor(d.listColumns, d.itemWidth);
    } else if (first == '{') {
      info.kind = LineKind::kField;
      s.height += 4;
      ++d.controls;
      ReadFieldMarkup(line, info);
      std::string& value = values[static_cast<std::size_t>(i)];
      const auto width = static_cast<std::size_t>(info.width);
      if (place.longFields == 0) {
        value.resize(width, ' ');
      } else {
        value.resize(std::max(width, std::min(value.size(), place.longFields)), ' ');
      }
      s.width = std::max(s.width, info.width + 4);
    } else {
      info.kind = LineKind::kText;
      ++s.height;
      if (line == " ") line.clear();
    }
  }
}

// Works out the box's height and width from the markup already read.
void SizeBox(const TextArray& markup, DialogLayout& d, Sizes& s) {
  int h = std::max(s.height, s.listMinHeight);
  if (d.listLine != 0 && h < 9) h = 9;
  int longest = 0;
  for (int i = d.buttons + 1; i <= d.lastLine; ++i) {
    if (i != d.listLine)
      longest = std::max(longest, TextLength(markup[static_cast<std::size_t>(i)]));
  }
  int w = std::max(s.width, longest + 6);
  const int maxWidth = console::kColumns - (d.shadow ? 2 : 0);
  if (d.listLine != 0) {
    // A body that is the list alone needs no room of its own.
    if (d.listLine == d.lastLine && d.listLine == d.buttons + 1) w -= 6;
    if (d.listWidth > maxWidth - w - kListMargin) FitList(d, maxWidth - w - kListMargin);
    w += d.listWidth + kListMargin;
    d.allowance = (d.listWidth + kListMargin) / 2;
  }
  int buttonsWidth = 0;
  for (int n = 1; n <= d.buttons; ++n) buttonsWidth += TextLength(markup[n]) + 2;
  w = std::max(w, buttonsWidth);
  d.width = std::clamp(w, 3, maxWidth);
  d.height = std::min(h, console::kRows - (d.shadow ? 1 : 0));
  // The list and its frame inside the box, however wide the rest of the body made it.
  if (d.listLine != 0 && d.listWidth > d.width - kListMargin) FitList(d, d.width - kListMargin);
}

// Refuses markup that cannot be drawn inside any box on the screen.
[[noreturn]] void Refuse(const TextArray& markup, const char* why) {
  throw std::logic_error("dialog \"" + markup[0] + "\" does not fit the screen: " + why);
}

// The rows a body line takes.
int RowsOf(LineKind kind) {
  switch (kind) {
    case LineKind::kField:
      return 4;
    case LineKind::kList:
      return 0;  // beside the rest
    default:
      return 1;
  }
}

// The text lines the box has no rows for, the last ones first, so that every control keeps its
// row; refuses markup whose controls alone need more rows than the box has.
std::vector<bool> TextsLeftOut(const TextArray& markup, const DialogLayout& d) {
  int rows = 0;
  for (int i = d.buttons + 1; i <= d.lastLine; ++i) rows += RowsOf(d.Kind(i));
  int excess = rows - (d.height - 4);
  std::vector<bool> out(d.lines.size(), false);
  for (int i = d.lastLine; i > d.buttons && excess > 0; --i) {
    if (d.Kind(i) != LineKind::kText) continue;
    out[static_cast<std::size_t>(i)] = true;
    --excess;
  }
  if (excess > 0) Refuse(markup, "more controls than rows");
  return out;
}

// How many characters of a text starting at col fit before the box's right border.
int ShownFrom(const DialogLayout& d, int col, int length) {
  return std::clamp(d.right - col, 0, length);
}

// Places the box on its centre column and row, moved as far as needed to lie on the screen.
void PlaceBox(const Placement& place, DialogLayout& d) {
  if (place.attr == place.helpColor) {
    d.centre = 51;
  } else if (place.attr == place.highlightColor) {
    d.centre = 30;
  } else {
    d.centre = 41;
  }
  const int shadowCols = d.shadow ? 2 : 0, shadowRows = d.shadow ? 1 : 0;
  const int right = d.centre - d.width / 2 + d.width - 1;
  if (right + shadowCols > console::kColumns) d.centre -= right + shadowCols - console::kColumns;
  if (d.centre - d.width / 2 < 1) d.centre += 1 - (d.centre - d.width / 2);
  d.left = d.centre - d.width / 2;
  d.right = d.left + d.width - 1;

  int top = place.atCursor ? place.cursorRow : 13 - d.height / 2;
  if (top + d.height - 1 + shadowRows > place.lastRow)
    top = place.lastRow + 1 - shadowRows - d.height;
  d.top = std::max(top, 1);
  d.bottom = d.top + d.height - 1;
}

// Builds the button row: before every button the same gap; a single button loses the row's
// first character. Records each button's hot spot.
void PlaceButtons(const TextArray& markup, DialogLayout& d) {
  int textWidth = 0;
  for (int n = 1; n <= d.buttons; ++n) textWidth += TextLength(markup[n]);
  const int gap = std::max(0, (d.right - d.left + 1 - textWidth) / (d.buttons + 1));
  d.buttonRow.clear();
  int col = d.left + 1;
  for (int n = 1; n <= d.buttons; ++n) {
    const std::string& text = markup[static_cast<std::size_t>(n)];
    d.buttonRow.append(static_cast<std::size_t>(gap), ' ');
    col += gap;
    d.buttonFirst.push_back(col);
    d.buttonRow += text;
    col += TextLength(text);
  }
  if (d.buttons == 1 && !d.buttonRow.empty()) {
    d.buttonRow.erase(0, 1);
    --d.buttonFirst[0];
  }
  const int row = d.bottom - 1;
  for (int n = 1; n <= d.buttons; ++n) {
    const int first = d.buttonFirst[static_cast<std::size_t>(n - 1)];
    const int len = TextLength(markup[static_cast<std::size_t>(n)]);
    if (first + std::max(len, 1) - 1 >= d.right) Refuse(markup, "buttons wider than the box");
    d.hotSpots.push_back({row, first, row, first + std::max(len, 1) - 1, n});
    DialogLineInfo& info = d.lines[static_cast<std::size_t>(n)];
    info.row = row;
    // Two columns right of its "<" (the caption's first letter), within the button: a bare
    // "<" at the box's edge keeps the cursor on the screen.
    info.col = std::min(first + 2, first + std::max(len, 1) - 1);
  }
}

// Places a field's label and frame on its centre, moved inside the box where the list beside it
// pushed it out.
void PlaceField(const TextArray& markup, int len, DialogLineInfo& info, DialogLayout& d) {
  const int lastLabelCol = d.right - 2 - info.width;  // the frame's right side inside the box
  if (lastLabelCol < d.left + 1) Refuse(markup, "a field wider than the box");
  info.labelCol = std::clamp(d.centre - d.allowance - 1 - info.width / 2, d.left + 1, lastLabelCol);
  info.col = info.labelCol + 1;
  info.shown = ShownFrom(d, info.labelCol, len);
}

// Where every body line goes, and the hot spots of the body controls, in line order. Every
// control's cells lie inside the box; texts are cut at its right border.
void PlaceBody(const TextArray& markup, DialogLayout& d) {
  const std::vector<bool> leftOut = TextsLeftOut(markup, d);
  int k = 1;
  for (int i = d.buttons + 1; i <= d.lastLine; ++i) {
    DialogLineInfo& info = d.lines[static_cast<std::size_t>(i)];
    const int len = TextLength(markup[static_cast<std::size_t>(i)]);
    switch (info.kind) {
      case LineKind::kCheckBox:
      case LineKind::kOption:
        info.labelCol = d.left + 3;
        info.row = d.top + k;
        info.col = d.left + 4;
        info.shown = ShownFrom(d, info.labelCol, len);
        d.hotSpots.push_back({info.row, d.left + 4, info.row,
                              std::min(d.left + 2 + std::max(len, 2), d.right - 1), i});
        ++k;
        break;
      case LineKind::kField: {
        PlaceField(markup, len, info, d);
        info.row = d.top + k + 2;
        d.hotSpots.push_back(
            {info.row, info.col, info.row, info.col + std::max(info.width, 1) - 1, i});
        k += 4;
        break;
      }
      case LineKind::kList:
        d.listRows = d.height - 8;
        d.listLeft = d.right - d.listWidth - 1;
        d.listTop = d.top + 4;
        info.labelCol = d.listLeft - 1;
        info.row = d.listTop;
        info.col = d.listLeft;
        info.shown = ShownFrom(d, info.labelCol, len);
        d.hotSpots.push_back(
            {d.listTop, d.listLeft, d.bottom - 4, d.listLeft + d.listWidth - 1, i});
        break;
      default:
        if (leftOut[static_cast<std::size_t>(i)]) break;  // row 0: not shown
        info.row = d.top + k;
        info.col = std::max(d.centre - len / 2 - d.allowance, d.left + 1);
        info.shown = ShownFrom(d, info.col, len);
        ++k;
        break;
    }
  }
}

}  // namespace

int CountButtons(const TextArray& markup) {
  int b = 0;
  while (b + 1 < static_cast<int>(markup.size()) &&
         console::FirstCode(markup[static_cast<std::size_t>(b + 1)]) == '<') {
    ++b;
  }
  return b;
}

DialogLayout LayOutDialog(TextArray& markup, TextArray& values, const TextArray& items,
                          const Placement& place) {
  if (markup.empty()) markup.resize(1);
  DialogLayout d;
  d.lastLine = static_cast<int>(markup.size()) - 1;
  d.lines.resize(markup.size());
  int style = place.style;
  if (style > 100) {
    style -= 100;
    d.fileNameCheck = true;
  }
  d.shadow = style > 4;
  d.frameStyle = style % 10;
  d.attr = place.attr;
  d.longFields = place.longFields;
  d.buttons = CountButtons(markup);
  d.controls = d.buttons;
  for (int n = 1; n <= d.buttons; ++n)
    d.lines[static_cast<std::size_t>(n)].kind = LineKind::kButton;

  Sizes sizes;
  ReadBody(markup, values, items, place, d, sizes);
  SizeBox(markup, d, sizes);
  PlaceBox(place, d);
  PlaceButtons(markup, d);
  PlaceBody(markup, d);
  return d;
}

}  // namespace dialogma
