#include "dialogma/dialog_layout.h"

#include <algorithm>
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
      values[static_cast<std::size_t>(i)].resize(static_cast<std::size_t>(info.width), ' ');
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
  if (top + d.height - 1 + shadowRows > console::kRows)
    top = console::kRows + 1 - shadowRows - d.height;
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
    d.hotSpots.push_back({row, first, row, first + std::max(len, 1) - 1, n});
    DialogLineInfo& info = d.lines[static_cast<std::size_t>(n)];
    info.row = row;
    info.col = first + 2;
  }
}

// Where every body line goes, and the hot spots of the body controls, in line order.
void PlaceBody(const TextArray& markup, DialogLayout& d) {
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
        d.hotSpots.push_back({info.row, d.left + 4, info.row, d.left + 2 + std::max(len, 2), i});
        ++k;
        break;
      case LineKind::kField: {
        info.labelCol = d.centre - d.allowance - 1 - info.width / 2;
        info.row = d.top + k + 2;
        info.col = info.labelCol + 1;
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
        d.hotSpots.push_back(
            {d.listTop, d.listLeft, d.bottom - 4, d.listLeft + d.listWidth - 1, i});
        break;
      default:
        info.row = d.top + k;
        info.col = d.centre - len / 2 - d.allowance;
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
