/*
 * Carries out the shell's file commands on the table and then hands control to the editor. Each
 * TableEntry call settles the row count, makes a new model if the state asks for one, loads or
 * saves, applies the column width and ends in the editor's loop. Data and settings travel through
 * SharedVariables, which is both read and corrected here. Results of file work reach the user as a
 * status text or an "Info" box, and reach the shell through the observers.
 */
#include "spreadma/table_entry.h"

#include <algorithm>
#include <cctype>

#include "console/file_names.h"
#include "dialogma/dialog.h"
#include "spreadma/data/table_file.h"
#include "spreadma/table_csv.h"
#include "spreadma/table_editor.h"

namespace spreadma {

namespace {

constexpr int kTextCursorStartLine = 7;
constexpr int kMaximumColumnWidth = 74;
constexpr std::size_t kLongestNameInBox = 50;

// The reason a file could not be read or written, in an "Info" box, then the tone.
void ShowFileFailure(console::Console& con, const std::string& name, const FileResult& result) {
  dialogma::TextArray lines(8);
  lines[5] = result.message;
  lines[6] = console::ScreenNameFitted(name, kLongestNameInBox + 3);
  std::int16_t answer = 0;
  dialogma::ShowDialog(con, "Info", " ", answer, lines);
  con.Tone(450, 2);
}

}  // namespace

// The editor keeps a reference to model_, so model_ must stay declared before editor_: it is then
// built first and destroyed last.
DataTable::DataTable(console::Console& con)
    : con_(con), editor_(std::make_unique<TableEditor>(con, model_)) {}

// Defined here because the header only forward-declares TableEditor, and unique_ptr needs the
// complete type to delete it.
DataTable::~DataTable() = default;

int DataTable::EnterAtCursorRow(const std::vector<reported::TableCell>& cells) {
  return editor_->EnterAtCursorRow(cells);
}

void DataTable::RedrawRows() {
  editor_->Redraw();
}

// Only stored here; the editor receives it as an argument of each Run.
void DataTable::SetChangeObserver(std::function<void(DataChange)> observer) {
  observer_ = std::move(observer);
}

void DataTable::SetSaveObserver(std::function<void()> observer) {
  saveObserver_ = std::move(observer);
}

void DataTable::NoteAfterDrawing(std::string text) {
  noteAfterDrawing_ = std::move(text);
}

void DataTable::SetLoadObserver(
    std::function<void(const std::string& name, TableModel& model)> observer) {
  loadObserver_ = std::move(observer);
}

void DataTable::TableEntry(SharedVariables& shared) {
  auto& scr = con_.screen();
  scr.SetCursorShape(kTextCursorStartLine, scr.CursorState().endLine);
  shared.MaxRows =
      static_cast<std::int16_t>(std::clamp<int>(shared.MaxRows, kMinimumRows, kMaximumRows));
  const bool load = shared.TableCommand == command::kLoad;
  // A load skips Create, since a successful one replaces the model's contents anyway.
  if (shared.TableState == 0 && !load) model_.Create(shared.MaxRows);
  switch (shared.TableCommand) {
    case command::kLoad: {
      // The tables are replaced only by a file read whole; a failed load keeps the table, its
      // row count and the name it was last drawn with, so a later save cannot overwrite the
      // file that failed to load with other data.
      const FileResult result = LoadTableOrCsv(con_, model_, shared.DataFileName);
      if (result.ok()) {
        if (loadObserver_) loadObserver_(shared.DataFileName, model_);
        shared.MaxRows = static_cast<std::int16_t>(model_.MaxRows());
        // This only marks the change; the observer hears of it during the Run below.
        editor_->MarkChanged(DataChange::kLoaded);
      } else {
        ShowFileFailure(con_, shared.DataFileName, result);
        shared.DataFileName = lastFileName_;
        shared.MaxRows = static_cast<std::int16_t>(model_.MaxRows());
        // Left at 0, the state would make a following call without a load create a new table over
        // the kept one.
        if (shared.TableState == 0) shared.TableState = 1;
      }
      con_.ShowStatus(" ");
      if (!noteAfterDrawing_.empty()) {
        con_.ShowStatus(noteAfterDrawing_);
        editor_->ShowAfterDrawing(noteAfterDrawing_);
        noteAfterDrawing_.clear();
      }
      break;
    }
    case command::kSave:
    case command::kSaveAs:
      if (!shared.DataFileName.empty()) {
        const FileResult result = SaveTableOrCsv(model_.data(), shared.DataFileName);
        if (result.ok()) {
          const std::string saved =
              "File " + console::ScreenNameFitted(shared.DataFileName, kLongestNameInBox) +
              " Saved";
          con_.ShowStatus(saved);
          editor_->ShowAfterDrawing(saved);
          if (saveObserver_) saveObserver_();
        } else {
          // Only a failed save touches DataSaved here; after a success it stays as the caller set
          // it.
          shared.DataSaved = 0;
          ShowFileFailure(con_, shared.DataFileName, result);
        }
      }
      break;
    case command::kPrintTable:
      editor_->Run(shared, observer_);
      break;
    default:
      break;
  }
  // Comes after the load so that the width applies to the new table too. A ColumnWidth of 100
  // gives 74, but the shared value itself is not corrected, unlike MaxRows.
  model_.SetColumnWidths(
      std::clamp<int>(shared.ColumnWidth, kStartColumnWidth, kMaximumColumnWidth));
  if (!noteAfterDrawing_.empty()) {
    con_.ShowStatus(noteAfterDrawing_);
    editor_->ShowAfterDrawing(noteAfterDrawing_);
    noteAfterDrawing_.clear();
  }
  scr.Locate(place::kTitleRow, 1);
  editor_->Run(shared, observer_);
  // Taken after Run, so a name changed during editing is the one a later failed load restores.
  lastFileName_ = shared.DataFileName;
}

}  // namespace spreadma
