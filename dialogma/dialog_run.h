// One run of a dialog: opening (layout, drawing), the interaction with the user and closing.
// Used by RunDialog and by the file dialogs, which fix the list's item width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogma/dialog.h"
#include "dialogma/dialog_layout.h"

namespace dialogma {

// Runs a dialog as RunDialog does, laid out with the given placement (the at-cursor rule has
// already been applied to it). Returns the result code.
std::int16_t RunDialogPlaced(console::Console& con, TextArray& markup, TextArray& values,
                             TextArray& items, const Placement& place);

// The state of one dialog run. Everything is dropped when the run ends; a dialog opened from
// inside another (the faulty-name message) has its own.
class DialogRun {
 public:
  DialogRun(console::Console& con, TextArray& markup, TextArray& values, TextArray& items,
            const Placement& place);
  // Opens, runs and closes the dialog; returns the result code.
  std::int16_t Run();

 private:
  // kRefocus: the focus was moved by the mouse and its control is to be handled; kStay: the
  // field or list keeps the focus and runs again.
  enum class Outcome { kContinue, kAccept, kCancel, kRefocus, kStay };

  // Opening and closing (run_dialog.cpp).
  void Draw();
  void DrawControls();
  void DrawValues();
  std::int16_t Close(Outcome outcome);

  // Drawing helpers: every one keeps to the screen.
  void PutText(int row, int col, std::string_view text, int attr);
  // The part of a body line's text drawn inside the box.
  std::string_view Shown(int line) const;
  void PaintCells(int row, int c1, int c2, int attr);
  void PaintBrackets(int button, int attr);
  void PaintInside(int button, int attr);
  void PutMark(int line, std::string_view value);
  void DrawListPage(int highlightAttr);
  void CursorTo(int line);

  // The interaction (dialog_interaction.cpp).
  Outcome Interact();
  void StartInteraction();
  void TakeMouseFocus(int hit);
  Outcome ActOnCode(int code);
  void TabStep();
  void ShiftTabStep();
  void MoveInGroup(int step);
  Outcome FocusHandling(int code);
  Outcome HandleFocusKind(int code);
  Outcome OptionFocus(int code);
  void CheckBoxFocus();
  void FlipCheckBox(int line);
  Outcome EditFocusedField();
  std::string_view OfferedValue(int line) const;
  void ShowFaultyName(int line, const std::string& name);
  Outcome RunList();
  Outcome ExitControl(int exitCode, int row, int col, int line);
  Outcome MoveFocusByMouse(int hit);
  void WaitForMouseRelease();
  int HitAt(int row, int col) const;
  int NextOption(int line, int step) const;
  int Ordinal(int line) const;

  std::string& Value(int line) { return work_[static_cast<std::size_t>(line)]; }
  LineKind Kind(int line) const { return d_.Kind(line); }

  console::Console& con_;
  TextArray& markup_;
  TextArray& values_;
  TextArray& items_;
  Placement place_;
  DialogLayout d_;
  TextArray work_;        // the value lines while the dialog runs (at least one per markup line)
  TextArray shownItems_;  // the list's items as shown: each exactly the item width
  console::SaveBuffer saved_;
  int saveBottom_ = 0, saveRight_ = 0;

  int focus_ = 1;
  int default_ = 1;
  bool pressed_ = false;
  bool inGroup_ = false;
  bool pendingToggle_ = false;
  bool mouseFlag_ = false;
  int lastHit_ = 0;
  int lastField_ = 0;
  int selected_ = 0;  // the option group's selected line
  int listSelected_ = 1, listTop_ = 1, itemCount_ = 0;
};

}  // namespace dialogma
