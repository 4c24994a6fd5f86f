/*
 * Runs a one-line editor over a window of a possibly longer text. EditScrollingField builds the
 * field, starts it and hands it to RunFieldLoop; when that returns, Finish puts the cursor shape
 * back and yields the text. Handled keys change text_ or pos_ and then call Show, which alone
 * moves offset_, so the cursor's cell is in view after each change. Throughout, pos_ stays between
 * 0 and text_.size(), the latter being the place just after the last character.
 */
#include "console/scrolling_field.h"

#include <algorithm>

#include "console/event.h"
#include "console/field_loop.h"

namespace console {
namespace {

constexpr int kBackspace = key::kBackspace;

class ScrollingField {
 public:
  ScrollingField(Console& con, std::string text, std::size_t maxLength, int row, int col, int width,
                 int attr)
      : con_(con),
        text_(std::move(text)),
        original_(text_),
        max_(maxLength),
        row_(row),
        col_(col),
        width_(width),
        attr_(attr),
        saved_(con.screen().CursorState()) {
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased.
    text_.erase(text_.find_last_not_of(' ') + 1);
    if (text_.size() > max_) text_.resize(max_);
  }

  void Start(int cursorIndex, bool insert) {
    insert_ = insert;
    pos_ = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(cursorIndex, 0)), 0,
                                   text_.size());
    Show();
  }

  // Applies one key; true with exitCode set when the key ends the editing.
  bool HandleKey(const std::string& key, int& exitCode) {
    const int code = KeyCode(key);
    if (code >= 32) {
      Type(static_cast<char>(code));
    } else if (code == kBackspace) {
      if (pos_ == 0) {
        exitCode = kBackspace;
        return true;
      }
      text_.erase(--pos_, 1);
    } else if (code > 0) {
      exitCode = code;
      return true;
    } else if (!EditingKey(-code)) {
      // Extended keys have negative codes: EditingKey is given the positive scan code, while the
      // caller receives the negative one.
      exitCode = code;
      return true;
    }
    Show();
    return false;
  }

  bool Contains(int row, int col) const {
    return row == row_ && col >= col_ && col < col_ + width_;
  }
  void MoveCursorToCell(int col) {
    pos_ = std::min(offset_ + static_cast<std::size_t>(col - col_), text_.size());
    Show();
  }

  // Ends the editing: the whole text padded to the width, the cells in the exit attribute, the
  // cursor shape from before.
  std::string Finish(int exitAttr, int& cursorIndex) {
    con_.screen().ColorArea(row_, col_, row_, col_ + width_ - 1, exitAttr);
    // Starts from the current cursor so that its position stays; only visibility and shape are
    // restored.
    Cursor c = con_.screen().CursorState();
    c.visible = saved_.visible;
    c.startLine = saved_.startLine;
    c.endLine = saved_.endLine;
    con_.screen().SetCursor(c);
    cursorIndex = static_cast<int>(pos_);
    std::string out = text_;
    if (out.size() < static_cast<std::size_t>(width_)) out.resize(width_, ' ');
    return out;
  }

 private:
  void Type(char c) {
    if (insert_ || pos_ == text_.size()) {
      // The limit blocks only growth; overwriting a character in a full text still works.
      if (text_.size() >= max_) return;
      text_.insert(pos_, 1, c);
    } else {
      text_[pos_] = c;
    }
    ++pos_;
  }

  // The editing keys among the extended ones; false for a key that ends the editing.
  bool EditingKey(int scanCode) {
    switch (scanCode) {
      case scan::kLeft:
        if (pos_ > 0) --pos_;
        return true;
      case scan::kRight:
        if (pos_ < text_.size()) ++pos_;
        return true;
      case scan::kDelete:
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        return true;
      case scan::kHome:
        pos_ = 0;
        return true;
      case scan::kEnd:
        pos_ = text_.size();
        return true;
      case scan::kAltC:
        text_.clear();
        pos_ = 0;
        return true;
      case scan::kAltR:
        text_ = original_;
        // original_ was copied before the constructor trimmed text_, so the trailing blanks have
        // to go again.
        text_.erase(text_.find_last_not_of(' ') + 1);
        pos_ = std::min(pos_, text_.size());
        return true;
      case scan::kInsert:
        insert_ = !insert_;
        return true;
      default:
        return false;
    }
  }

  // Draws the window of the text that holds the cursor and places the cursor.
  void Show() {
    const auto width = static_cast<std::size_t>(width_);
    if (pos_ < offset_) offset_ = pos_;
    // Scrolls just far enough to put the cursor in the last cell: with width 25, offset_ 0 and
    // pos_ 25, offset_ becomes 1 and the cursor lands in cell 24, counted from 0.
    if (pos_ >= offset_ + width) offset_ = pos_ - width + 1;
    std::string shown = text_.substr(std::min(offset_, text_.size()), width);
    shown.resize(width, ' ');
    Screen& s = con_.screen();
    s.WriteTextAt(shown, row_, col_, attr_);
    s.Locate(row_, col_ + static_cast<int>(pos_ - offset_));
    s.ShowCursor(true);
    const bool mono = con_.DisplayKind() <= 2;
    // Insert mode shows as a tall cursor, overwriting as a two-line one.
    s.SetCursorShape(insert_ ? (mono ? 6 : 3) : (mono ? 12 : 6), mono ? 13 : 7);
  }

  Console& con_;
  std::string text_, original_;
  std::size_t max_;
  int row_, col_, width_, attr_;
  Cursor saved_;
  std::size_t pos_ = 0, offset_ = 0;
  bool insert_ = false;
};

}  // namespace

void EditScrollingField(Console& con, std::string& text, std::size_t maxLength, int width,
                        int& exitCode, const FieldOptions& options, int& row, int& col,
                        int& cursorIndex) {
  width = std::min(width, kColumns - col + 1);
  // Returns with exitCode and text untouched; a col past the last column ends here too, through
  // the width computed above.
  if (row < 1 || row > kRows || col < 1 || width <= 0) return;
  ScrollingField field(con, text, maxLength, row, col, width, options.editAttr);
  const Screen& s = con.screen();
  field.Start(cursorIndex, s.CursorState().endLine - s.CursorState().startLine >= 4);
  con.MouseShow();
  int code = 0, clickRow = row, clickCol = col;
  code = RunFieldLoop(
      con, field, [&](int c) { field.MoveCursorToCell(c); }, clickRow, clickCol);
  text = field.Finish(options.exitAttr, cursorIndex);
  exitCode = code;
  if (code >= exitcode::kLeftClick) {
    row = clickRow;
    col = clickCol;
  }
}

}  // namespace console
