// The editor's undo and redo: Ctrl+Z, Alt+Backspace and Edit > Undo; Ctrl+Y and Edit > Redo.
#include "spreadma/undo_keys.h"

#include <algorithm>

#include "spreadma/find_datum.h"
#include "spreadma/table_editor.h"

namespace spreadma {

namespace {

constexpr std::string_view kGap = "   ";

std::string NextUndoText(const UndoHistory& history) {
  const StepPlace* next = history.NextUndo();
  return next ? "Undo: " + StepName(*next) : std::string(kNothingToUndo);
}

}  // namespace

std::string UndoMenuStatus(const UndoHistory& history) {
  std::string text = NextUndoText(history);
  if (const StepPlace* redo = history.NextRedo())
    text += std::string(kGap) + "Redo: " + StepName(*redo);
  return text;
}

// The undo step of a user's action begins: the data as it is now is the saved state when the
// shell says it is saved.
void TableEditor::BeginStep(const StepPlace& place) {
  UndoHistory& history = model_.history();
  history.Commit(model_.data());
  if (shared_ != nullptr && shared_->DataSaved == 1) history.MarkSaved();
  history.Begin(model_.data(), place);
}

// Undoes the newest step (or redoes the step undone last), puts the cursor where it happened
// and names it; the data is saved again when it came back to what was last saved. With nothing
// to undo or redo: the tone and a message.
void TableEditor::UndoOrRedo(bool redo) {
  UndoHistory& history = model_.history();
  history.Commit(model_.data());
  if (shared_->DataSaved == 1) history.MarkSaved();
  StepPlace place;
  if (!(redo ? history.Redo(model_.data(), place) : history.Undo(model_.data(), place))) {
    Beep();
    if (redo) {
      con_.ShowStatus(kNothingToRedo);
    } else {
      con_.ShowStatus(history.TakeDroppedNote() ? kOldestStepsDropped : kNothingToUndo);
    }
    return;
  }
  shared_->MaxRows = static_cast<std::int16_t>(model_.MaxRows());
  const bool saved = history.AtSaved();
  shared_->DataSaved = saved ? 1 : 0;
  MarkChanged(saved ? DataChange::kSaved : DataChange::kEdited);
  ShowStepPlace(place);
  std::string text = (redo ? "Redone: " : "Undone: ") + StepName(place);
  if (redo && history.NextRedo()) {
    text += std::string(kGap) + "Redo: " + StepName(*history.NextRedo());
  } else if (!redo && history.NextUndo()) {
    text += std::string(kGap) + NextUndoText(history);
  }
  con_.ShowStatus(text);
}

// The cursor goes to the step's cell (its row for a row step, its column for a column step),
// the view follows it and the table is drawn anew.
void TableEditor::ShowStepPlace(const StepPlace& place) {
  ViewState& v = View();
  view_.RemoveHighlight();
  switch (place.kind) {
    case StepKind::kFill:
    case StepKind::kEraseColumn:
      v.cursor_column = static_cast<std::int16_t>(place.column);
      break;
    case StepKind::kEraseRows:
    case StepKind::kDeleteRow:
    case StepKind::kInsertRow:
    case StepKind::kPasteBlock:
    case StepKind::kLabel:
      v.cursor_row = static_cast<std::int16_t>(place.row);
      break;
    default:
      v.cursor_row = static_cast<std::int16_t>(place.row);
      v.cursor_column = static_cast<std::int16_t>(place.column);
      break;
  }
  v.cursor_row = static_cast<std::int16_t>(std::clamp<int>(v.cursor_row, 1, model_.MaxRows()));
  v.cursor_column = static_cast<std::int16_t>(std::clamp<int>(v.cursor_column, kP, kN));
  v.top_row =
      static_cast<std::int16_t>(std::min<int>(v.top_row, std::max(1, model_.MaxRows() - 14)));
  if (BringCellIntoView(model_).columns) view_.DrawHeadingRow();
  view_.DrawEntryLine();
  view_.DrawStudyRows();
  view_.DrawHighlight();
}

}  // namespace spreadma
