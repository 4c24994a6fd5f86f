// RunDialog: reading the markup, drawing the box and closing it. The interaction between
// drawing and closing is in dialog_interaction.cpp.
#include <algorithm>
#include <cctype>

#include "console/attributes.h"
#include "console/input_controls.h"
#include "dialogma/dialog.h"
#include "dialogma/dialog_run.h"

namespace dialogma {
namespace {

constexpr int kShadowAttr = console::attr::kShadow;
constexpr char kCutMark = '\xAF';  // »

// The separator's left tee, fill and right tee for frame styles 1-4; any other style draws
// the separator with its own code, as the frame does.
struct SeparatorChars {
  char left, fill, right;
};
constexpr SeparatorChars kSeparators[4] = {
    {'\xC3', '\xC4', '\xB4'},
    {'\xCC', '\xCD', '\xB9'},
    {'\xC6', '\xCD', '\xB5'},
    {'\xC7', '\xC4', '\xB6'},
};

SeparatorChars SeparatorFor(int style) {
  if (style >= 1 && style <= 4) return kSeparators[style - 1];
  const char c = static_cast<char>(style);
  return {c, c, c};
}

bool FitsOnScreen(int r1, int c1, int r2, int c2) {
  return r1 >= 1 && c1 >= 1 && r2 <= console::kRows && c2 <= console::kColumns && r1 <= r2 &&
         c1 <= c2;
}

bool ContainsCancel(std::string caption) {
  for (char& c : caption) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return caption.find("CANCEL") != std::string::npos;
}

}  // namespace

void RunDialog(console::Console& con, std::int16_t& result, TextArray& markup, TextArray& values,
               TextArray& items, std::int16_t& atCursor, const DialogOptions& options) {
  const int upperBound = values.empty() ? 0 : static_cast<int>(values.size()) - 1;
  const int cursorRow = con.screen().CursorState().row;
  if (upperBound + cursorRow > 23) atCursor = 0;
  Placement place;
  place.atCursor = atCursor != 0;
  place.cursorRow = cursorRow;
  place.style = options.style;
  place.attr = options.attr;
  place.longFields = options.longFields;
  place.helpColor = con.scheme().HelpColor;
  place.highlightColor = con.scheme().HighlightColor;
  result = RunDialogPlaced(con, markup, values, items, place);
}

std::int16_t RunDialogPlaced(console::Console& con, TextArray& markup, TextArray& values,
                             TextArray& items, const Placement& place) {
  // A list always has at least one item: eight blanks when the caller has none.
  if (items.size() <= 1) items.assign({std::string(), std::string(8, ' ')});
  Placement placed = place;
  // A terminal that leaves row 24 out: the box stays above it.
  if (con.screen().ShortTerminal()) placed.lastRow = con.screen().LastBoxRow();
  DialogRun run(con, markup, values, items, placed);
  return run.Run();
}

DialogRun::DialogRun(console::Console& con, TextArray& markup, TextArray& values, TextArray& items,
                     const Placement& place)
    : con_(con), markup_(markup), values_(values), items_(items), place_(place) {}

std::int16_t DialogRun::Run() {
  // The caller's values stay untouched until the dialog is accepted; work_ is the copy the
  // controls change (as long as the markup at least).
  work_ = values_;
  if (markup_.empty()) markup_.resize(1);
  if (work_.size() < markup_.size()) work_.resize(markup_.size());
  d_ = LayOutDialog(markup_, work_, items_, place_);
  itemCount_ = static_cast<int>(items_.size()) - 1;
  if (d_.listLine != 0) {
    shownItems_.assign(items_.begin() + 1, items_.end());
    // An item longer than the list's columns is shown cut, ending in "»"; choosing it still
    // gives the whole text.
    const auto width = static_cast<std::size_t>(d_.itemWidth);
    for (std::string& s : shownItems_) {
      const bool cut = s.size() > width;
      s.resize(width, ' ');
      if (cut) s.back() = kCutMark;
    }
  }
  Draw();
  return Close(Interact());
}

void DialogRun::PutText(int row, int col, std::string_view text, int attr) {
  if (row < 1 || row > console::kRows || text.empty()) return;
  if (col < 1) {
    const auto skip = static_cast<std::size_t>(1 - col);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    col = 1;
  }
  if (col > console::kColumns) return;
  text = text.substr(0, static_cast<std::size_t>(console::kColumns - col + 1));
  con_.screen().WriteTextAt(text, row, col, attr);
}

std::string_view DialogRun::Shown(int line) const {
  const std::string& text = markup_[static_cast<std::size_t>(line)];
  return std::string_view(text).substr(0, static_cast<std::size_t>(d_.Line(line).shown));
}

void DialogRun::PaintCells(int row, int c1, int c2, int attr) {
  c1 = std::max(c1, 1);
  c2 = std::min(c2, console::kColumns);
  if (row < 1 || row > console::kRows || c1 > c2) return;
  con_.screen().ColorArea(row, c1, row, c2, attr);
}

void DialogRun::PaintBrackets(int button, int attr) {
  if (button < 1 || button > d_.buttons) return;
  const console::HitRecord& spot = d_.ButtonSpot(button);
  PaintCells(spot.r1, spot.c1, spot.c1, attr);
  PaintCells(spot.r1, spot.c2, spot.c2, attr);
}

void DialogRun::PaintInside(int button, int attr) {
  if (button < 1 || button > d_.buttons) return;
  const console::HitRecord& spot = d_.ButtonSpot(button);
  PaintCells(spot.r1, spot.c1 + 1, spot.c2 - 1, attr);
}

// Writes a check box's or option's mark (the first character of its value, a blank for none)
// into the cell between its brackets.
void DialogRun::PutMark(int line, std::string_view value) {
  const DialogLineInfo& info = d_.Line(line);
  con_.MouseHide();
  PutText(info.row, info.col, value.empty() ? std::string_view(" ") : value.substr(0, 1), d_.attr);
  con_.MouseShow();
}

void DialogRun::CursorTo(int line) {
  if (line < 1 || line > d_.lastLine) return;
  const DialogLineInfo& info = d_.Line(line);
  if (info.row < 1 || info.row > console::kRows || info.col < 1 || info.col > console::kColumns)
    return;
  con_.screen().Locate(info.row, info.col);
}

// Draws the list's current page with every item in the normal attribute except the selected
// one, which gets highlightAttr.
void DialogRun::DrawListPage(int highlightAttr) {
  const int rows = std::max(d_.listRows, 1);
  const std::string blank(static_cast<std::size_t>(d_.itemWidth), ' ');
  con_.MouseHide();
  for (int j = 0; j < d_.listColumns; ++j) {
    for (int i = 0; i < rows; ++i) {
      const int item = listTop_ + j * rows + i;
      const std::string& text =
          item <= itemCount_ ? shownItems_[static_cast<std::size_t>(item - 1)] : blank;
      PutText(d_.listTop + i, d_.listLeft + j * (d_.itemWidth + 2), text,
              item == listSelected_ ? highlightAttr : d_.attr);
    }
  }
  con_.MouseShow();
}

// Saves what the box and its shadow cover and draws the box, its title, separator, buttons,
// controls and values.
void DialogRun::Draw() {
  console::Screen& s = con_.screen();
  const int attr = d_.attr;
  saveBottom_ = std::min(d_.bottom + 1, console::kRows);
  saveRight_ = std::min(d_.right + 2, console::kColumns);
  s.SaveArea(d_.top, d_.left, saveBottom_, saveRight_, saved_);
  s.BlankArea(d_.top, d_.left, d_.bottom, d_.right, attr);
  if (d_.shadow) {
    s.ColorArea(d_.bottom + 1, d_.left + 3, d_.bottom + 1, d_.right + 1, kShadowAttr);
    s.ColorArea(d_.top + 1, d_.right + 1, d_.bottom + 1, d_.right + 2, kShadowAttr);
  }
  s.DrawFrame(d_.top, d_.left, d_.bottom, d_.right, d_.frameStyle, attr);
  const std::string& title = markup_[0];
  PutText(d_.top, d_.centre - static_cast<int>(title.size()) / 2, title, attr);
  if (d_.height >= 4) {
    const SeparatorChars sep = SeparatorFor(d_.frameStyle);
    std::string line(static_cast<std::size_t>(d_.right - d_.left + 1), sep.fill);
    line.front() = sep.left;
    line.back() = sep.right;
    PutText(d_.bottom - 2, d_.left, line, attr);
  }
  PutText(d_.bottom - 1, d_.left + 1, d_.buttonRow, attr);
  DrawControls();
  s.ShowCursor(false);
  DrawValues();
  s.ShowCursor(true);
}

// The first body pass: check boxes, options, the fields' labels and frames, the list's caption
// and frame.
void DialogRun::DrawControls() {
  console::Screen& s = con_.screen();
  for (int i = d_.buttons + 1; i <= d_.lastLine; ++i) {
    const DialogLineInfo& info = d_.Line(i);
    const std::string_view text = Shown(i);
    switch (info.kind) {
      case LineKind::kCheckBox:
      case LineKind::kOption:
        PutText(info.row, info.labelCol, text, d_.attr);
        break;
      case LineKind::kField: {
        PutText(info.row - 2, info.labelCol, text, d_.attr);
        const int r1 = info.row - 1, c1 = info.labelCol, r2 = info.row + 1,
                  c2 = info.labelCol + info.width + 1;
        if (FitsOnScreen(r1, c1, r2, c2)) s.DrawFrame(r1, c1, r2, c2, 1, d_.attr);
        break;
      }
      case LineKind::kList: {
        PutText(d_.top + 2, info.labelCol, text, d_.attr);
        const int r1 = d_.top + 3, c1 = d_.listLeft - 1, r2 = d_.bottom - 3,
                  c2 = d_.listLeft + d_.listWidth;
        if (FitsOnScreen(r1, c1, r2, c2)) s.DrawFrame(r1, c1, r2, c2, 1, d_.attr);
        break;
      }
      default:
        break;
    }
  }
}

// The second body pass: texts, marks, field values and the list's first page. The option
// group gets exactly one selected option: the first marked one, or the first option.
void DialogRun::DrawValues() {
  for (int i = d_.buttons + 1; i <= d_.lastLine; ++i) {
    const DialogLineInfo& info = d_.Line(i);
    std::string& value = Value(i);
    switch (info.kind) {
      case LineKind::kText:
        PutText(info.row, info.col, Shown(i), d_.attr);
        break;
      case LineKind::kOption:
        if (console::FirstCode(value) == kBullet) {
          if (selected_ == 0) {
            selected_ = i;
          } else {
            value.clear();
          }
        }
        [[fallthrough]];
      case LineKind::kCheckBox:
        if (!value.empty()) PutMark(i, value);
        break;
      case LineKind::kField:
        PutText(info.row, info.col,
                std::string_view(value).substr(0, static_cast<std::size_t>(info.width)), d_.attr);
        break;
      case LineKind::kList:
        listSelected_ = listTop_ = 1;
        DrawListPage(d_.attr);
        value.clear();
        break;
      default:
        break;
    }
  }
  if (selected_ == 0 && d_.groupFirst != 0) {
    selected_ = d_.groupFirst;
    Value(selected_) = std::string(1, kBullet);
    PutMark(selected_, Value(selected_));
  }
}

// Ends the run: an accepted dialog hands its values to the caller (the option group as the
// selected option's ordinal); a cancelled one leaves the caller's values as they were.
std::int16_t DialogRun::Close(Outcome outcome) {
  std::int16_t result = kCancelled;
  if (outcome == Outcome::kAccept) {
    result = static_cast<std::int16_t>(default_);
    const int line = result % 100;
    if (line >= 0 && line <= d_.lastLine &&
        ContainsCancel(markup_[static_cast<std::size_t>(line)])) {
      result = kCancelled;
    }
  }
  if (result != kCancelled) {
    if (d_.groupFirst != 0) {
      std::string ordinal(1, ' ');
      ordinal += std::to_string(Ordinal(selected_));
      for (int i = d_.groupFirst; i <= d_.groupLast; ++i) {
        if (Kind(i) == LineKind::kOption) Value(i) = ordinal;
      }
    }
    for (std::size_t i = 1; i < values_.size(); ++i) values_[i] = work_[i];
  }
  con_.MouseHide();
  con_.screen().RestoreArea(d_.top, d_.left, saveBottom_, saveRight_, saved_);
  return result;
}

}  // namespace dialogma
