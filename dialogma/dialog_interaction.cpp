// The interaction of a dialog between drawing and closing: focus, keys, mouse, input fields and
// the list box.
#include <algorithm>
#include <cctype>
#include <climits>

#include "console/attributes.h"
#include "console/file_names.h"
#include "console/input_controls.h"
#include "console/scrolling_field.h"
#include "dialogma/dialog_run.h"

namespace dialogma {
namespace {

// Event codes inside the loop: a key's character code or minus its scan code, and two codes
// of the dialog's own that match no key command.
constexpr int kEmptyEvent = 245;
constexpr int kMousePress = 154;
constexpr int kTab = console::key::kTab;
constexpr int kShiftTab = -console::scan::kShiftTab;
constexpr int kUp = -console::scan::kUp;
constexpr int kLeft = -console::scan::kLeft;
constexpr int kRight = -console::scan::kRight;
constexpr int kDown = -console::scan::kDown;
constexpr int kEnter = console::key::kEnter;
constexpr int kEsc = console::key::kEscape;
constexpr int kSpace = console::key::kBlank;
constexpr int kBackspace = console::key::kBackspace;

constexpr int kLeftPress = console::exitcode::kLeftClick;
constexpr int kDoubleClick = console::exitcode::kDoubleClick;
constexpr int kNoExit = INT_MIN;  // the input control returned without reading anything

constexpr int kDefaultBracketAttr = console::attr::kBlackOnGrey;
constexpr int kPressedAttr = console::attr::kWhiteOnBlack;
constexpr int kListHighlightAttr = console::attr::kWhiteOnBlack;
constexpr int kListGap = 2;
constexpr int kFieldBlankedByList = 12;

// Keys that leave the focus where it is: F1-F10 and the cursor keys (up to PgDn for a field,
// up to Del for the list), printable characters and Backspace.
bool StaysInControl(int code, int lastScan) {
  return (code <= -console::scan::kF1 && code >= -lastScan) || (code >= 32 && code <= 126) ||
         code == kBackspace;
}

constexpr std::size_t kLongestNameInMessage = 60;

std::string_view TrimmedRight(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

}  // namespace

// The loop: reads a key without waiting and the mouse, moves the focus to a pressed control,
// chooses a pressed button on release, acts on the key and runs the focus handling. It sleeps
// in WaitForInput whenever a pass found no key, so it never spins.
DialogRun::Outcome DialogRun::Interact() {
  StartInteraction();
  int code = 0;
  bool idle = false;
  while (true) {
    if (idle && con_.KeysPending() == 0) con_.WaitForInput();
    const std::string keyText = con_.InKey();
    idle = keyText.empty();
    bool haveKey = !keyText.empty();
    if (haveKey) mouseFlag_ = false;
    int row = 0, col = 0, button = 0;
    con_.MouseHitArea(d_.hotSpots, d_.controls, row, col, button, lastHit_);
    int candidate = haveKey ? console::KeyCode(keyText) : 0;
    if (button != 0 && lastHit_ != 0) {
      TakeMouseFocus(lastHit_);
      candidate = kMousePress;
      haveKey = true;
    }
    if (pressed_ && button == 0 && (lastHit_ == 0 || Kind(lastHit_) == LineKind::kButton)) {
      pressed_ = false;
      PaintInside(default_, d_.attr);
      return Outcome::kAccept;
    }
    if (!haveKey && !pendingToggle_) continue;
    if (!pendingToggle_) code = candidate;
    Outcome outcome = ActOnCode(code);
    if (outcome == Outcome::kContinue) outcome = FocusHandling(code);
    if (outcome == Outcome::kAccept || outcome == Outcome::kCancel) return outcome;
  }
}

// The focus on the first body control (button 1 without any), the cursor there as a full
// block, the default's brackets painted, and the empty event queued so that the first pass
// hands the focus to that control (a field or the list starts at once).
void DialogRun::StartInteraction() {
  focus_ = 1;
  if (d_.buttons < d_.controls) {
    for (int i = d_.buttons + 1; i <= d_.lastLine; ++i) {
      if (Kind(i) != LineKind::kText) {
        focus_ = i;
        break;
      }
    }
  }
  default_ = 1;
  CursorTo(focus_);
  con_.screen().ShowCursor(true);
  con_.screen().SetCursorShape(0, 7);
  con_.StuffKeys(std::string(1, static_cast<char>(kEmptyEvent)));
  PaintBrackets(default_, kDefaultBracketAttr);
  con_.MouseShow();
}

// A mouse button went down over a control: it gets the focus; a button becomes the default
// and shows pressed.
void DialogRun::TakeMouseFocus(int hit) {
  if (hit != focus_) PaintBrackets(default_, d_.attr);
  focus_ = hit;
  if (Kind(hit) == LineKind::kButton) {
    default_ = hit;
    pressed_ = true;
    PaintInside(hit, kPressedAttr);
  }
  mouseFlag_ = true;
}

// The key commands of the loop.
DialogRun::Outcome DialogRun::ActOnCode(int code) {
  const bool inOptionGroup = Kind(focus_) == LineKind::kOption && inGroup_;
  switch (code) {
    case kTab:
      TabStep();
      break;
    case kShiftTab:
      ShiftTabStep();
      break;
    case kUp:
    case kRight:  // Right moves up the group, as Up does
      if (inOptionGroup) MoveInGroup(-1);
      break;
    case kLeft:
    case kDown:
      if (inOptionGroup) MoveInGroup(1);
      break;
    case kSpace:
      if (Kind(focus_) != LineKind::kCheckBox) return Outcome::kAccept;
      FlipCheckBox(focus_);
      break;
    case kEsc:
      return Outcome::kCancel;
    case kEnter:
      return Outcome::kAccept;
    case 'Y':
    case 'y':
      default_ = 1;
      return Outcome::kAccept;
    case 'N':
    case 'n':
      default_ = 2;
      return Outcome::kAccept;
    default:
      break;
  }
  return Outcome::kContinue;
}

void DialogRun::TabStep() {
  if (d_.lastLine < 1) return;
  if (Kind(focus_) == LineKind::kButton) PaintBrackets(default_, d_.attr);
  ++focus_;
  ++default_;
  if (focus_ > d_.lastLine || (d_.buttons == d_.controls && default_ > d_.buttons)) {
    focus_ = 1;
    default_ = 1;
  }
}

void DialogRun::ShiftTabStep() {
  if (d_.lastLine < 1) return;
  --focus_;
  if (focus_ >= 1 && Kind(focus_) == LineKind::kButton) {
    PaintBrackets(default_, d_.attr);
    default_ = focus_;
  }
  if (focus_ < 1) {
    focus_ = d_.lastLine;
    default_ = 1;
  }
}

// The option of the group `step` options away from line (wrapping round the group).
int DialogRun::NextOption(int line, int step) const {
  const int span = d_.groupLast - d_.groupFirst + 1;
  int next = line;
  for (int n = 0; n < span; ++n) {
    next += step;
    if (next > d_.groupLast) next = d_.groupFirst;
    if (next < d_.groupFirst) next = d_.groupLast;
    if (Kind(next) == LineKind::kOption) return next;
  }
  return line;
}

int DialogRun::Ordinal(int line) const {
  int n = 0;
  for (int i = d_.groupFirst; i <= line && i <= d_.groupLast; ++i) {
    if (Kind(i) == LineKind::kOption) ++n;
  }
  return n;
}

// Moves the selection from the focused option to the next (step 1) or previous one.
void DialogRun::MoveInGroup(int step) {
  Value(focus_).clear();
  PutMark(focus_, "");
  focus_ = NextOption(focus_, step);
  selected_ = focus_;
  Value(focus_) = std::string(1, kBullet);
  PutMark(focus_, Value(focus_));
  inGroup_ = false;
}

// What follows every event that did not close the dialog: the default button's brackets, then
// the focused control's own handling. Text lines are skipped in the direction of travel.
DialogRun::Outcome DialogRun::FocusHandling(int code) {
  int skips = 0;
  while (true) {
    if (Kind(focus_) != LineKind::kOption) inGroup_ = false;
    if (d_.IsBody(focus_)) default_ = 1;
    PaintBrackets(default_, kDefaultBracketAttr);
    if (Kind(focus_) == LineKind::kText && (code == kTab || code == kShiftTab) &&
        skips++ <= d_.lastLine) {
      if (code == kTab) {
        TabStep();
      } else {
        ShiftTabStep();
      }
      continue;
    }
    const Outcome outcome = HandleFocusKind(code);
    if (outcome != Outcome::kRefocus) return outcome;
    code = kMousePress;
    skips = 0;
  }
}

DialogRun::Outcome DialogRun::HandleFocusKind(int code) {
  switch (Kind(focus_)) {
    case LineKind::kOption:
      return OptionFocus(code);
    case LineKind::kCheckBox:
      CheckBoxFocus();
      return Outcome::kContinue;
    case LineKind::kField:
      return EditFocusedField();
    case LineKind::kList:
      return RunList();
    case LineKind::kButton:
      CursorTo(focus_);
      return Outcome::kContinue;
    default:
      return Outcome::kContinue;
  }
}

// An option has the focus. From the keyboard the focus rests on the selected option; a second
// Tab or Shift+Tab leaves the group (the default button stays as it is). From the mouse the
// pressed option becomes the selected one.
DialogRun::Outcome DialogRun::OptionFocus(int code) {
  if (mouseFlag_) {
    if (selected_ != 0 && selected_ != focus_) {
      Value(selected_).clear();
      PutMark(selected_, "");
    }
    Value(focus_) = std::string(1, kBullet);
    PutMark(focus_, Value(focus_));
    selected_ = focus_;
    inGroup_ = true;
    CursorTo(focus_);
    return Outcome::kContinue;
  }
  if (!inGroup_) {
    if (selected_ != 0) focus_ = selected_;
    inGroup_ = true;
    CursorTo(focus_);
    return Outcome::kContinue;
  }
  if (code != kTab && code != kShiftTab) return Outcome::kContinue;
  inGroup_ = false;
  const int step = code == kTab ? 1 : -1;
  int line = d_.groupLast;
  for (int n = 0; n < d_.lastLine; ++n) {
    line += step;
    if (line > d_.lastLine) line = 1;
    if (line < 1) line = d_.lastLine;
    const LineKind kind = Kind(line);
    if (kind != LineKind::kText && (step > 0 || kind != LineKind::kOption)) break;
  }
  focus_ = line;
  return HandleFocusKind(code);
}

// A check box has the focus: a mouse press on it makes a toggle pending, the release flips it.
void DialogRun::CheckBoxFocus() {
  CursorTo(focus_);
  int col = 0, row = 0, buttons = 0;
  con_.MouseReadCell(col, row, buttons);
  if (buttons != 0) {
    pendingToggle_ = true;
  } else if (pendingToggle_) {
    pendingToggle_ = false;
    FlipCheckBox(focus_);
  }
}

void DialogRun::FlipCheckBox(int line) {
  std::string& value = Value(line);
  value = value == "X" ? std::string() : std::string("X");
  PutMark(line, value);
}

// The value a line had when the dialog opened (the caller's, untouched until accepted).
std::string_view DialogRun::OfferedValue(int line) const {
  const auto i = static_cast<std::size_t>(line);
  return i < values_.size() ? std::string_view(values_[i]) : std::string_view();
}

// Edits the focused input field until a key or a click moves on. With the file-name check a
// faulty name cannot leave the field by a key.
DialogRun::Outcome DialogRun::EditFocusedField() {
  const int line = focus_;
  const DialogLineInfo& info = d_.Line(line);
  int cursorCol = info.col, cursorIndex = 0;
  lastField_ = line;
  while (true) {
    std::string& value = Value(line);
    int trimmed = 0, exitCode = kNoExit, row = info.row, col = info.col;
    const console::FieldOptions options{
        .numbersOnly = info.numeric, .upperCase = false, .exitAttr = d_.attr, .editAttr = d_.attr};
    if (d_.fileNameCheck || d_.longFields > 0) {
      // A file name (or a long text) may be far longer than the field: the field scrolls along it.
      if (value.size() < static_cast<std::size_t>(info.width))
        value.resize(static_cast<std::size_t>(info.width), ' ');
      const std::size_t limit = d_.fileNameCheck ? console::kMaxPathLength : d_.longFields;
      console::EditScrollingField(con_, value, limit, info.width, exitCode, options, row, col,
                                  cursorIndex);
    } else {
      value.resize(static_cast<std::size_t>(info.width), ' ');
      console::EditField(con_, value, trimmed, exitCode, options, row, col, cursorCol);
    }
    if (exitCode == kNoExit) exitCode = console::KeyCode(con_.WaitKey());
    if (d_.fileNameCheck && exitCode < 999) {
      // The name offered on opening (".OL"), left as it was, is not the user's: only Enter
      // judges it. Backspace in the first cell then keeps the user in the field; a key that
      // moves on moves on.
      if (exitCode != kEnter && TrimmedRight(value) == TrimmedRight(OfferedValue(line))) {
        if (exitCode == kBackspace) continue;
        if (exitCode == kEsc) return Outcome::kCancel;
        const Outcome outcome = ExitControl(exitCode, row, col, line);
        if (outcome != Outcome::kStay) return outcome;
        continue;
      }
      std::string name = console::SystemName(value);
      std::int16_t verdict = 0;
      CheckFileName(name, verdict);
      if (verdict == 1) {
        ShowFaultyName(line, name);
        cursorCol = info.col;
        cursorIndex = 0;
        continue;
      }
    }
    if (exitCode == kEnter) return Outcome::kAccept;
    if (exitCode == kEsc) return Outcome::kCancel;
    if (StaysInControl(exitCode, console::scan::kPgDn)) continue;
    const Outcome outcome = ExitControl(exitCode, row, col, line);
    if (outcome != Outcome::kStay) return outcome;
  }
}

// The tone and the "Faulty File Name" message over the dialog; the field is blanked. Everything
// under the message comes back exactly as it was.
void DialogRun::ShowFaultyName(int line, const std::string& name) {
  Value(line).assign(static_cast<std::size_t>(d_.Line(line).width), ' ');
  con_.Tone(450, 2);
  TextArray lines(8);
  lines[5] = "Faulty File Name";
  lines[6] = console::ScreenNameFitted(name, kLongestNameInMessage);
  console::Screen& s = con_.screen();
  const console::Cursor cursor = s.CursorState();
  console::SaveBuffer under;
  s.SaveArea(1, 1, console::kRows, console::kColumns, under);
  std::int16_t result = 0;
  ShowDialog(con_, "Info", " ", result, lines);
  s.RestoreArea(1, 1, console::kRows, console::kColumns, under);
  s.SetCursor(cursor);
}

// Runs the list box until a key or a click moves on. Entering it blanks the field edited last;
// leaving it puts the selected item into that field's value and the list's.
DialogRun::Outcome DialogRun::RunList() {
  const int line = focus_;
  while (true) {
    CursorTo(line);
    if (lastField_ != 0) {
      const DialogLineInfo& field = d_.Line(lastField_);
      const int n = std::min(kFieldBlankedByList, field.width);
      PutText(field.row, field.col, std::string(static_cast<std::size_t>(n), ' '), d_.attr);
      Value(lastField_).clear();
    }
    int exitCode = 0, row = d_.listTop, col = d_.listLeft;
    const console::ListOptions options{.normalAttr = d_.attr,
                                       .highlightAttr = kListHighlightAttr,
                                       .rowsShown = std::max(d_.listRows, 1),
                                       .columns = d_.listColumns,
                                       .gap = kListGap};
    console::PickFromList(con_, shownItems_, listSelected_, listTop_, itemCount_, exitCode, options,
                          row, col);
    if (exitCode != kEnter && exitCode != kDoubleClick) DrawListPage(d_.attr);
    const std::string& chosen = items_[static_cast<std::size_t>(listSelected_)];
    Value(line) = chosen;
    if (lastField_ != 0) Value(lastField_) = chosen;
    if (exitCode == kEnter) return Outcome::kAccept;
    if (exitCode == kDoubleClick) {
      default_ = kDoubleClicked;
      return Outcome::kAccept;
    }
    if (exitCode == kEsc) return Outcome::kCancel;
    if (StaysInControl(exitCode, console::scan::kDelete)) continue;
    const Outcome outcome = ExitControl(exitCode, row, col, line);
    if (outcome != Outcome::kStay) return outcome;
  }
}

// A field or the list ended on exitCode: a left press on another control moves the focus
// there; a press elsewhere keeps the control (kStay); anything else hands a Tab or Shift+Tab to
// the loop. Mouse buttons are waited up first, so a held button cannot end the control again.
DialogRun::Outcome DialogRun::ExitControl(int exitCode, int row, int col, int line) {
  if (exitCode == kLeftPress) {
    const int hit = HitAt(row, col);
    if (hit != 0 && hit != line) return MoveFocusByMouse(hit);
    WaitForMouseRelease();
    return Outcome::kStay;
  }
  if (exitCode >= kLeftPress) WaitForMouseRelease();
  con_.StuffKeys(exitCode == kShiftTab ? std::string("\0\x0f", 2) : std::string("\t"));
  return Outcome::kContinue;
}

DialogRun::Outcome DialogRun::MoveFocusByMouse(int hit) {
  if (Kind(hit) == LineKind::kButton) {
    PaintBrackets(default_, d_.attr);
    default_ = hit;
    pressed_ = true;
  }
  focus_ = hit;
  lastHit_ = hit;
  CursorTo(hit);
  mouseFlag_ = true;
  return Outcome::kRefocus;
}

void DialogRun::WaitForMouseRelease() {
  while (true) {
    int col = 0, row = 0, buttons = 0;
    con_.MouseReadCell(col, row, buttons);
    if (buttons == 0) return;
    con_.WaitForInput();
  }
}

// The markup line of the control whose hot spot holds the cell (the last record wins), or 0.
int DialogRun::HitAt(int row, int col) const {
  for (auto it = d_.hotSpots.rbegin(); it != d_.hotSpots.rend(); ++it) {
    if (row >= it->r1 && row <= it->r2 && col >= it->c1 && col <= it->c2) return it->code;
  }
  return 0;
}

}  // namespace dialogma
