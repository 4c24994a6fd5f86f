#include "console/input_controls.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "console/field_loop.h"

namespace console {
namespace {

constexpr int kBackspace = key::kBackspace;
constexpr std::string_view kDecimalCommaMessage = "Use a point for decimals (2.1, not 2,1)";

bool NumberChar(unsigned char c) {
  return std::isdigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The field being edited by EditLine or EditField: its cells on the screen and the editing keys
// they share. The field is the screen cells themselves; `Finish` copies them back.
class FieldEditor {
 public:
  FieldEditor(Console& con, int row, int firstCol, int width, bool numbersOnly, bool upperCase)
      : con_(con),
        row_(row),
        first_(firstCol),
        width_(width),
        numbersOnly_(numbersOnly),
        upperCase_(upperCase),
        savedCursor_(con.screen().CursorState()) {}

  // Shows the text in the edit attribute and remembers it for Alt+R.
  void Start(std::string_view text, int editAttr, int cursorCol, bool insert) {
    original_ = std::string(text.substr(0, width_));
    original_.resize(width_, ' ');
    con_.screen().WriteTextAt(original_, row_, first_, editAttr);
    cursor_ = std::clamp(cursorCol, first_, Last());
    insert_ = insert;
    ShowCursor();
  }
  // Resumes with the field's text taken from the screen, repainted in the edit attribute.
  void Resume(int editAttr, int cursorCol, bool insert) {
    Start(Contents(), editAttr, cursorCol, insert);
  }

  // Applies one key; returns true and sets exitCode when the key ends the editing.
  bool HandleKey(const std::string& key, int& exitCode) {
    const int code = KeyCode(key);
    // Every code from 32 up is a character, 127 (the house glyph) included; the terminal
    // layer delivers the Backspace key as code 8.
    if (code >= 32) return TypeChar(static_cast<unsigned char>(code), exitCode);
    if (code == kBackspace) return Backspace(exitCode);
    if (code > 0) {
      exitCode = code;
      return true;
    }
    return ExtendedKey(-code, exitCode);
  }

  void MoveCursorTo(int col) {
    cursor_ = std::clamp(col, first_, Last());
    ShowCursor();
  }
  bool Contains(int row, int col) const { return row == row_ && col >= first_ && col <= Last(); }
  int CursorCol() const { return cursor_; }
  bool Insert() const { return insert_; }

  // Ends the editing: text gets the field's characters, the field is repainted in exitAttr and
  // the cursor shape from before is restored.
  void Finish(std::string& text, int& trimmed, int exitAttr) {
    const std::string field = Contents();
    text.replace(0, static_cast<std::size_t>(width_), field);
    const auto last = field.find_last_not_of(' ');
    trimmed = last == std::string::npos ? 0 : static_cast<int>(last) + 1;
    con_.screen().ColorArea(row_, first_, row_, Last(), exitAttr);
    if (commaAnswered_) {  // the status line as it was before
      con_.ShowStatus(statusBefore_);
      con_.screen().RestoreArea(kRows, 1, kRows, kColumns, statusCells_);
    }
    Cursor c = con_.screen().CursorState();
    c.visible = savedCursor_.visible;
    c.startLine = savedCursor_.startLine;
    c.endLine = savedCursor_.endLine;
    con_.screen().SetCursor(c);
  }

 private:
  int Last() const { return first_ + width_ - 1; }
  std::string Contents() const { return con_.screen().Text(row_, first_, Last()); }
  void Put(const std::string& field) {
    con_.screen().WriteTextAt(field, row_, first_, kKeepAttribute);
  }
  void ShowCursor() {
    con_.screen().Locate(row_, cursor_);
    con_.screen().ShowCursor(true);
    const bool mono = con_.DisplayKind() <= 2;
    if (insert_) {
      con_.screen().SetCursorShape(mono ? 6 : 3, mono ? 13 : 7);
    } else {
      con_.screen().SetCursorShape(mono ? 12 : 6, mono ? 13 : 7);
    }
  }

  // A character the numbers-only field refuses is not typed: the beep sounds, and a comma (the
  // decimal comma of many countries) is answered on the status line until the field closes.
  bool Refuse(unsigned char c) {
    con_.Tone(450, 2);
    if (c == ',' && !commaAnswered_) {
      statusBefore_ = con_.StatusText();
      con_.screen().SaveArea(kRows, 1, kRows, kColumns, statusCells_);
      con_.ShowStatus(kDecimalCommaMessage);
      commaAnswered_ = true;
    }
    return false;
  }

  bool TypeChar(unsigned char c, int& exitCode) {
    if (numbersOnly_ && !NumberChar(c)) return Refuse(c);
    if (upperCase_ && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    std::string field = Contents();
    const auto at = static_cast<std::size_t>(cursor_ - first_);
    if (insert_) {
      field.insert(at, 1, static_cast<char>(c));
      field.pop_back();
    } else {
      field[at] = static_cast<char>(c);
    }
    Put(field);
    if (cursor_ == Last()) {
      exitCode = c;
      return true;
    }
    MoveCursorTo(cursor_ + 1);
    return false;
  }

  bool Backspace(int& exitCode) {
    if (cursor_ == first_) {
      exitCode = kBackspace;
      return true;
    }
    MoveCursorTo(cursor_ - 1);
    DeleteAtCursor();
    return false;
  }

  void DeleteAtCursor() {
    std::string field = Contents();
    field.erase(static_cast<std::size_t>(cursor_ - first_), 1);
    field.push_back(' ');
    Put(field);
  }

  bool ExtendedKey(int scanCode, int& exitCode) {
    switch (scanCode) {
      case scan::kLeft:
        if (cursor_ == first_) break;
        MoveCursorTo(cursor_ - 1);
        return false;
      case scan::kRight:
        if (cursor_ == Last()) break;
        MoveCursorTo(cursor_ + 1);
        return false;
      case scan::kDelete:
        DeleteAtCursor();
        return false;
      case scan::kAltBackspace:  // in a field, as Backspace (the PC delivers it on its own)
        return Backspace(exitCode);
      case scan::kHome:
        MoveCursorTo(first_);
        return false;
      case scan::kEnd: {
        const auto last = Contents().find_last_not_of(' ');
        MoveCursorTo(last == std::string::npos ? first_ : first_ + static_cast<int>(last) + 1);
        return false;
      }
      case scan::kAltC:
        Put(std::string(static_cast<std::size_t>(width_), ' '));
        MoveCursorTo(first_);
        return false;
      case scan::kAltR:
        Put(original_);
        return false;
      case scan::kInsert:
        insert_ = !insert_;
        ShowCursor();
        return false;
      default:
        break;
    }
    exitCode = -scanCode;
    return true;
  }

  Console& con_;
  int row_, first_, width_;
  bool numbersOnly_, upperCase_;
  Cursor savedCursor_;
  std::string original_;
  int cursor_ = 0;
  bool insert_ = false;
  bool commaAnswered_ = false;  // the decimal comma message is on the status line
  std::string statusBefore_;    // the status text and cells it covers
  SaveBuffer statusCells_;
};

// The width of a field of `len` characters at (row, col) that fits on the screen.
int FittingWidth(int len, int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kColumns) return 0;
  return std::min(len, kColumns - col + 1);
}

bool InsertFromCursorShape(const Screen& s) {
  return s.CursorState().endLine - s.CursorState().startLine >= 4;
}

}  // namespace

void EditLine(Console& con, std::string& text, int& trimmed, int& mode,
              const FieldOptions& options) {
  const bool numbersOnly = options.numbersOnly, upperCase = options.upperCase;
  const int exitAttr = options.exitAttr, editAttr = options.editAttr;
  int row = options.row;
  const int col = options.col;
  EditLineMemory& mem = con.editLineMemory();
  const bool resume = (mode == 1 || mode == 2) && mem.length > 0;
  int width = 0;
  int firstCol = col;
  if (resume) {
    row = mem.row;
    firstCol = mem.firstCol;
    width = mem.length;
  } else {
    width = FittingWidth(static_cast<int>(text.size()), row, col);
    if (width == 0) {
      mem = {};  // the new field has no cells: a later resume starts afresh
      return;
    }
  }
  FieldEditor field(con, row, firstCol, width, numbersOnly, upperCase);
  if (resume) {
    field.Resume(editAttr, mode == 2 ? col : mem.cursorCol, mem.insert);
  } else {
    field.Start(text, editAttr, firstCol, InsertFromCursorShape(con.screen()));
  }
  mem = {row, firstCol, firstCol + width - 1, width, field.CursorCol(), field.Insert()};
  int exitCode = 0;
  while (true) {
    const std::string key = con.WaitKey();
    const bool done = field.HandleKey(key, exitCode);
    mem.cursorCol = field.CursorCol();
    mem.insert = field.Insert();
    if (done) break;
  }
  if (text.size() < static_cast<std::size_t>(width)) text.resize(width, ' ');
  field.Finish(text, trimmed, exitAttr);
  mode = exitCode;
}

void EditField(Console& con, std::string& text, int& trimmed, int& exitCode,
               const FieldOptions& options, int& row, int& col, int& cursorCol) {
  const bool numbersOnly = options.numbersOnly, upperCase = options.upperCase;
  const int exitAttr = options.exitAttr, editAttr = options.editAttr;
  const int width = FittingWidth(static_cast<int>(text.size()), row, col);
  if (width == 0) return;
  FieldEditor field(con, row, col, width, numbersOnly, upperCase);
  field.Start(text, editAttr, cursorCol, InsertFromCursorShape(con.screen()));
  con.MouseShow();
  int code = 0;
  int clickRow = row, clickCol = col;
  code = RunFieldLoop(
      con, field, [&](int c) { field.MoveCursorTo(c); }, clickRow, clickCol);
  cursorCol = field.CursorCol();
  field.Finish(text, trimmed, exitAttr);
  exitCode = code;
  if (code >= exitcode::kLeftClick) {
    row = clickRow;
    col = clickCol;
  }
}

namespace {

// The pick list's page on the screen and where a cell falls in it.
struct ListLayout {
  int top, left, rows, columns, gap, width;
  int ColumnStart(int j) const { return left + j * (width + gap); }
  // The page position (0-based) of the cell, or -1 outside the items' cells.
  int PositionAt(int row, int col) const {
    if (row < top || row >= top + rows || col < left) return -1;
    const int j = (col - left) / (width + gap);
    if (j >= columns || col - ColumnStart(j) >= width) return -1;
    return j * rows + (row - top);
  }
};

void DrawList(Console& con, std::span<const std::string> items, const ListLayout& l, int count,
              int current, int first, int normalAttr, int highlightAttr) {
  con.MouseHide();
  const std::string blank(static_cast<std::size_t>(l.width), ' ');
  for (int j = 0; j < l.columns; ++j) {
    for (int i = 0; i < l.rows; ++i) {
      const int item = first + j * l.rows + i;
      std::string shown = item <= count ? items[item - 1] : blank;
      shown.resize(l.width, ' ');
      const int col = l.ColumnStart(j);
      if (col > kColumns) continue;
      shown.resize(std::min<std::size_t>(shown.size(), kColumns - col + 1));
      con.screen().WriteTextAt(shown, l.top + i, col, item == current ? highlightAttr : normalAttr);
    }
  }
  con.MouseShow();
}

// Moves the current item for a cursor key or a wheel notch (one item); false for a key the list
// does not move on.
bool MoveInList(int scanCode, int count, int rows, int& current, int& first) {
  switch (WheelAsArrow(scanCode)) {
    case scan::kDown:
      if (current < count) ++current;
      break;
    case scan::kUp:
      if (current > 1) --current;
      break;
    case scan::kLeft:
      if (current <= rows) {
        current = 1;
        first = 1;
      } else {
        current -= rows;
      }
      break;
    case scan::kRight:
      current = std::min(current + rows, count);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

void PickFromList(Console& con, std::span<const std::string> items, int& current, int& firstShown,
                  int count, int& exitCode, const ListOptions& options, int& topRow, int& leftCol) {
  const int normalAttr = options.normalAttr, highlightAttr = options.highlightAttr;
  int rowsShown = options.rowsShown, columns = options.columns;
  const int gap = options.gap;
  count = std::clamp(count, 0, static_cast<int>(items.size()));
  rowsShown = std::max(rowsShown, 1);
  columns = std::max(columns, 1);
  const int width = items.empty() ? 1 : std::max<int>(1, static_cast<int>(items[0].size()));
  const ListLayout layout{topRow, leftCol, rowsShown, columns, std::max(gap, 0), width};
  const int pageSize = rowsShown * columns;
  if (firstShown < 1) firstShown = 1;
  firstShown -= (firstShown - 1) % rowsShown;
  if (count > 0) current = std::clamp(current, 1, count);

  Clock& clock = con.clock();
  // The previous click: the press that brought the list up (still held as it starts), else
  // none, so the first click in a list reached by the keyboard is never a double one.
  std::optional<std::int64_t> lastClick;
  if (con.MousePresent()) {
    int startCol = 0, startRow = 0, startButtons = 0;
    con.MouseReadCell(startCol, startRow, startButtons);
    if (startButtons & 1) lastClick = clock.Ticks();
  }
  bool upSinceClick = false;  // the left button was seen up since the last recorded click
  bool doubleClick = false;
  int code = 0;
  DrawList(con, items, layout, count, current, firstShown, normalAttr, highlightAttr);
  while (true) {
    if (doubleClick) {
      code = exitcode::kDoubleClick;
      break;
    }
    if (con.KeysPending() > 0) {
      const int k = KeyCode(con.InKey());
      if (k > 0) {
        code = k;
        break;
      }
      if (count == 0 || !MoveInList(-k, count, rowsShown, current, firstShown)) {
        const int arrow = -WheelAsArrow(-k);
        if (count == 0 && (arrow == -scan::kUp || arrow == -scan::kDown || arrow == -scan::kLeft ||
                           arrow == -scan::kRight))
          continue;
        code = k;
        break;
      }
      if (current < firstShown) firstShown = std::max(1, firstShown - rowsShown);
      if (current - firstShown >= pageSize) firstShown += rowsShown;
      DrawList(con, items, layout, count, current, firstShown, normalAttr, highlightAttr);
      continue;
    }
    if (con.MousePresent()) {
      int mcol = 0, mrow = 0, buttons = 0;
      con.MouseReadCell(mcol, mrow, buttons);
      if (buttons & 1) {
        const int pos = layout.PositionAt(mrow, mcol);
        if (pos < 0 || count == 0) {
          code = exitcode::kLeftClick;
        } else {
          const std::int64_t now = clock.Ticks();
          if (upSinceClick) {
            doubleClick = lastClick && now - *lastClick < 8;
            lastClick = now;
            upSinceClick = false;
          }
          const int pressed = std::min(firstShown + pos, count);
          if (pressed != current) {
            current = pressed;
            DrawList(con, items, layout, count, current, firstShown, normalAttr, highlightAttr);
          }
          if (doubleClick) continue;
        }
      } else {
        upSinceClick = true;
        if (buttons & 2) code = exitcode::kRightClick;
        if (buttons & 4) code = exitcode::kMiddleClick;
      }
      if (code >= exitcode::kLeftClick) {
        topRow = mrow;
        leftCol = mcol;
        break;
      }
    }
    con.WaitForInput();
  }
  exitCode = code;
}

}  // namespace console
