// The File menu's first five commands and the offer of unsaved data at start-up.
#include <sys/stat.h>

#include <cctype>

#include "console/dos_files.h"
#include "console/file_names.h"
#include "ostrelan/shell.h"
#include "spreadma/data/table_file.h"

namespace ostrelan {
namespace {

constexpr std::size_t kNameLine = 5, kListNameLine = 6, kBackupLine = 12;
constexpr std::int16_t kYes = 1, kNo = 2;
const char* const kStatusHelp =
    "Use Arrows, PgUp, PgDn, Home, End Keys.  Escape Key or Mouse Click to Return.";

constexpr std::size_t kLongestNameInBox = 60;

// A name as a box or the status line shows it: as spelled, in the screen's code page.
std::string Shown(std::string_view name) {
  return console::ScreenNameFitted(name, kLongestNameInBox);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Accepted(std::int16_t result) {
  return result == 1 || result == dialogma::kDoubleClicked;
}

}  // namespace

// Runs a file dialog and takes the name chosen into name: the typed name for OK, the list's
// name for a double click. A faulty name gives result 0 and an empty name; an empty name chosen
// counts as no choice (result -1, name unchanged).
std::int16_t Shell::TakeFileName(std::string_view dialog, std::string& name) {
  dialogma::ShowDialog(con_, dialog, " ", dialogResult_, dialogLines_);
  if (dialogLines_.size() <= kBackupLine) dialogLines_.resize(kBackupLine + 1);
  std::int16_t result = dialogResult_;
  if (dialogLines_[kNameLine] == "Faulty File Name") {
    result = 0;
    name.clear();
  }
  std::string chosen;
  if (result == 1) chosen = Trimmed(dialogLines_[kNameLine]);
  if (result == dialogma::kDoubleClicked) chosen = Trimmed(dialogLines_[kListNameLine]);
  if (!Accepted(result)) return result;
  if (chosen.empty()) return dialogma::kCancelled;
  name = chosen;
  return result;
}

// Hands the load of a file to the table; true when the table reported the load whole. With
// marksSaved the data is marked saved the moment the load succeeds, before the user works on
// it in the same call.
bool Shell::LoadFile(const std::string& name, bool marksSaved) {
  shared_.DataFileName = name;
  shared_.TableState = 0;
  shared_.TableCommand = spreadma::command::kLoad;
  loaded_ = false;
  loadMarksSaved_ = marksSaved;
  con_.MouseHide();
  CallTable();
  // The table's call can end (by an Alt key) before its loop clears the command: cleared here,
  // so that the next call does not load again and swallow the key.
  shared_.TableCommand = 0;
  loadMarksSaved_ = false;
  return loaded_;
}

// The offer of the unsaved data earlier runs left, one file after the other. Yes loads it (and
// ends the offers): the data stays unsaved, and in that file, until it is saved. Only an
// explicit No, confirmed, deletes a file; Escape or Cancel keep it for the next start, and so do
// a file that cannot be loaded and studies typed before the offer that the user keeps. This run
// then keeps its own unsaved data in the first free file. True when data was loaded.
bool Shell::Recover() {
  bool kept = false;
  for (const int slot : recovery_.ExistingSlots()) {
    const std::string name = RecoveryFileName(slot);
    const std::string question = slot == 0 ? std::string("Unsaved Data Found.  Load into Ostrelan?")
                                           : "Unsaved Data Found (" + name + ").  Load?";
    const std::int16_t answer = Ask(question);
    if (answer == kYes) {
      if (LoadRecovery(slot)) return true;
      kept = true;
    } else if (answer == kNo && Ask("Delete the unsaved data for good?") == kYes) {
      recovery_.DeleteSlot(slot);
    } else {
      kept = true;
    }
  }
  if (!recovery_.UseFirstFreeSlot()) {
    table_.NoteAfterDrawing("Unsaved data kept for later: this run keeps no unsaved-data file");
  } else if (kept) {
    table_.NoteAfterDrawing("Unsaved data kept for the next start; this run's goes to " +
                            RecoveryFileName(recovery_.Slot()));
  }
  return false;
}

// Loads the recovery file of a slot, when the studies typed before the offer may go and the file
// can be read; false (the file kept as it is) otherwise.
bool Shell::LoadRecovery(int slot) {
  const std::string name = RecoveryFileName(slot);
  // Studies typed before the offer would be replaced: only with the user's word.
  if (shared_.DataSaved == 0 && Ask("OK to clear all entered data without saving?") != kYes)
    return false;
  spreadma::TableData probe;
  const spreadma::FileResult check = spreadma::LoadTableFile(recovery_.SlotPath(slot), probe);
  if (!check.ok()) {
    con_.Tone(450, 2);
    Info({"Unsaved data file " + name, "cannot be loaded:", check.message.substr(0, 60),
          "It is kept as it is."});
    return false;
  }
  con_.ShowStatus("Opening unsaved data file");
  recovery_.UseSlot(slot);
  recovery_.HoldWrites(false);
  const bool loaded = LoadFile(recovery_.Path(), false);
  shared_.DataFileName.clear();
  if (!loaded) {
    recovery_.UseFirstFreeSlot();  // the table told why; the file stays
    return false;
  }
  shared_.DataSaved = 0;
  std::string error;
  recovery_.Changed(table_.Model().data(), error);
  return true;
}

void Shell::NewData() {
  if (shared_.DataSaved == 0 && Ask("OK to clear all entered data without saving?") != kYes) {
    StatusHint();
    return;
  }
  shared_.DataFileName.clear();
  shared_.TableCommand = 0;
  con_.MouseHide();
  con_.ShowStatus("New file ready for data");
  shared_.TableState = 0;
  shared_.DataSaved = 1;
  recovery_.Clean();
  CallTable();
}

void Shell::OpenData() {
  if (shared_.DataSaved == 0 && Ask("Unsaved changes made to data.  OK to lose?") != kYes) {
    StatusHint();
    return;
  }
  std::string name = shared_.DataFileName;
  std::int16_t result = TakeFileName("FOpen", name);
  if (result == 0) shared_.DataFileName.clear();
  // A name that leads to no file leaves the table its own name: a later Save must not put this
  // data under the name of the file the user meant to open.
  if (Accepted(result)) OpenNamedFile(name);
  shared_.TableCommand = 0;
  shared_.TableState = 1;
  CallTable();
}

// Opens a data or CSV file as Open Data does once a name is chosen: a name that leads to no
// file gives the "Bad filename:" box (with the reason where there is one: a directory, a loop
// of links, two files that differ only in case) and nothing is loaded. True when loaded.
bool Shell::OpenNamedFile(const std::string& typed) {
  if (con_.files().FileExists(typed) == 0) {
    const std::string why = console::WhyNotAFile(typed);
    std::vector<std::string> lines{"Bad filename:", Shown(typed), "Cannot Be Opened"};
    if (!why.empty()) lines.push_back(why.substr(0, kLongestNameInBox));
    Info(lines);
    return false;
  }
  if (OfferInterruptedSave(typed) == Interrupted::kCancelled) return false;
  con_.ShowStatus("Opening file");
  return LoadFile(console::ResolveFileName(typed), true);  // the name as spelled on the disk
}

// An in-place save of the file, killed part-way, left a copy of what the file held before: the
// file itself may hold part of the new contents, so it is never used without the user's word.
// Yes writes the copy back (kRestored), No keeps the file as it is and drops the copy (kNone),
// Escape or Cancel stop the command (kCancelled).
Shell::Interrupted Shell::OfferInterruptedSave(const std::string& name) {
  const std::vector<std::string> copies = console::FindInterruptedSaves(name);
  if (copies.empty()) return Interrupted::kNone;
  const std::int16_t answer = Ask("An interrupted save of " + console::ScreenNameFitted(name, 18) +
                                  " was found.  Restore the old file?");
  if (answer == kNo) {
    console::DiscardInterruptedSaves(copies);
    return Interrupted::kNone;
  }
  if (answer != kYes) return Interrupted::kCancelled;
  const int error = console::RestoreInterruptedSave(name, copies.front());
  if (error != 0) {
    Info({"The old file could not be restored:", console::DosErrorText(error)});
    return Interrupted::kCancelled;
  }
  console::DiscardInterruptedSaves({copies.begin() + 1, copies.end()});  // newer, of a torn file
  return Interrupted::kRestored;
}

// Before a save over name: an interrupted save's copy is offered first. True when the save goes
// on; false when it was cancelled or the old file was restored instead (the data stays unsaved).
bool Shell::MaySaveOver(const std::string& name) {
  switch (OfferInterruptedSave(name)) {
    case Interrupted::kNone:
      return true;
    case Interrupted::kRestored:
      table_.NoteAfterDrawing(Shown(name) + " restored as it was; the data is not saved");
      return false;
    case Interrupted::kCancelled:
      break;
  }
  StatusHint();
  return false;
}

void Shell::OpenText() {
  // The data's name is not touched here: a faulty text file name is not the data's business.
  std::string name = textFileName_;
  const std::int16_t result = TakeFileName("TOpen", name);
  if (Accepted(result)) {
    textFileName_ = name;
    con_.ShowStatus(kStatusHelp);
    int width = 71, rows = 19, attribute = 112, strip = 0, mode = 0;
    // The window's frame ends on row 24, or one row higher where the terminal leaves row 24 out.
    con_.screen().Locate(con_.screen().LastBoxRow() - rows - 1, 5);
    enteredFromViewer_ = false;
    viewer_.ViewText(con_, textFileName_, width, rows, attribute, strip, mode);
    if (enteredFromViewer_) {
      // Results went into the table from the viewer's list: the rows are drawn anew and the
      // cursor stays on the row after the last one entered.
      shared_.TableCommand = 0;
      shared_.TableState = 2;
      table_.RedrawRows();
      CallTable();
      return;
    }
    if (con_.files().DosFailed()) {
      con_.ShowStatus(console::DosErrorText(con_.files().DosErrorNumber()));
      // Nothing was drawn over the table: the window stays, and so does the reason.
      shared_.TableCommand = 0;
      shared_.TableState = 2;
      CallTable();
      return;
    }
  } else {
    con_.ShowStatus("Select <File> and <Open Text> to view a text file");
  }
  shared_.TableCommand = 0;
  shared_.TableState = 1;
  CallTable();
}

void Shell::Save() {
  if (!shared_.DataFileName.empty() && !MaySaveOver(shared_.DataFileName)) {
    shared_.TableCommand = 0;
    shared_.TableState = 1;
    CallTable();
    return;
  }
  if (!shared_.DataFileName.empty()) {
    if (!KeepTextsOnSave(shared_.DataFileName)) {
      con_.ShowStatus("File Not Saved");
      shared_.TableCommand = 0;
      shared_.TableState = 1;
      CallTable();
      return;
    }
    con_.ShowStatus("Saving File");
    con_.MouseHide();
    shared_.DataSaved = 1;  // the table sets it back to 0 when the save fails
    shared_.TableState = 1;
    CallTable();
    AfterSave();
    return;
  }
  SavingProcedure(false);
  shared_.TableCommand = 0;
  shared_.TableState = 1;
  CallTable();
}

void Shell::SaveAs() {
  SavingProcedure(true);
  shared_.TableCommand = 0;
  shared_.TableState = 1;
  CallTable();
}

// The table's save has reached the disk: the data needs no recovery file any more (unless it
// was saved as the recovery file itself), and a first save with "Make BackUp" gets its backup,
// a copy of the file just saved.
void Shell::OnSaved() {
  if (!SavedOverRecovery()) recovery_.Clean();
  if (!pendingBackup_) return;
  pendingBackup_ = false;
  std::string buffer(1024, ' ');
  if (con_.files().FileExists(backupName_) == 0)
    con_.files().CopyFile(shared_.DataFileName, backupName_, buffer);
}

bool Shell::SavedOverRecovery() const {
  return console::LastComponent(shared_.DataFileName) == kRecoveryFileName;
}

// After the table ran a save: a save that did not reach the disk leaves the data unsaved, and
// in the recovery file.
void Shell::AfterSave() {
  pendingBackup_ = false;
  if (shared_.DataSaved == 1 &&
      (shared_.DataFileName.empty() || !console::IsRegularFilePath(shared_.DataFileName)))
    shared_.DataSaved = 0;
  std::string error;
  if (shared_.DataSaved == 0) recovery_.Changed(table_.Model().data(), error);
}

// Asks for a name (and whether to overwrite), makes the backup copy and has the table save.
// The data keeps its old name until a save to the new one is under way, so a declined
// overwrite never leaves the table pointing at the file the user chose not to replace.
void Shell::SavingProcedure(bool saveAs) {
  const std::int16_t command = saveAs ? spreadma::command::kSaveAs : spreadma::command::kSave;
  std::string name = shared_.DataFileName;
  std::int16_t result = TakeFileName("FSaveAs", name);
  if (result == 0) {
    shared_.DataFileName.clear();
    if (saveAs) {
      Info({"Bad Filename", " ", "File Not Saved"});
    } else {
      Info({Shown(Trimmed(dialogLines_[kNameLine])) + " Not Saved"});
    }
    return;
  }
  const bool backup = dialogLines_[kBackupLine] == "X";
  const std::string chosen = name;
  if (Accepted(result) && !KeepTextsOnSave(name)) result = 0;
  // Saving uses the name as typed: a file whose name differs only in case is another file.
  if (Accepted(result) && name == chosen && console::IsRegularFilePath(name)) {
    dialogLines2_.assign(20, std::string());
    dialogma::ShowDialog(con_, "YNCH", Shown(name) + " exists.  Overwrite?", overwriteResult_,
                         dialogLines2_);
    if (overwriteResult_ != kYes) result = 0;
  }
  if (!Accepted(result) || !MaySaveOver(name)) return;
  shared_.DataFileName = name;
  con_.ShowStatus("Saving File:  " + Shown(name));
  backupName_ = backup ? name.substr(0, name.size() - 1) + "~" : std::string();
  std::string buffer(1024, ' ');
  if (!backupName_.empty() && console::IsRegularFilePath(name))
    con_.files().CopyFile(name, backupName_, buffer);
  pendingBackup_ = !backupName_.empty();  // made by OnSaved once the save reached the disk
  shared_.DataSaved = 1;                  // the table sets it back to 0 when the save fails
  if (saveAs) con_.MouseHide();
  shared_.TableState = 1;
  shared_.TableCommand = command;
  CallTable();
  AfterSave();
}

}  // namespace ostrelan
