// The File menu's first five commands and the offer of unsaved data at start-up.
#include <cctype>

#include "console/dos_files.h"
#include "ostrelan/shell.h"
#include "spreadma/data/table_file.h"

namespace ostrelan {
namespace {

constexpr std::size_t kNameLine = 5, kListNameLine = 6, kBackupLine = 12;
constexpr std::int16_t kYes = 1;
const char* const kStatusHelp =
    "Use Arrows, PgUp, PgDn, Home, End Keys.  Escape Key or Mouse Click to Return.";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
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

// The offer of the unsaved data an earlier run left. Data loaded from it stays unsaved (and in
// the recovery file) until it is saved; a file that cannot be read is kept and the user told.
void Shell::Recover() {
  if (Ask("Unsaved Data Found.  Load into Ostrelan?") != kYes) {
    recovery_.Delete();
    return;
  }
  // Studies typed before the offer would be replaced: only with the user's word. Kept, they
  // leave the earlier file untouched (it is not overwritten by this run's changes either).
  if (shared_.DataSaved == 0 && Ask("OK to clear all entered data without saving?") != kYes) {
    recovery_.Suspend();
    con_.ShowStatus("Ostrelan.~^~ kept for later: this run keeps no unsaved-data file");
    return;
  }
  spreadma::TableData probe;
  const spreadma::FileResult check = spreadma::LoadTableFile(recovery_.Path(), probe);
  if (!check.ok()) {
    recovery_.Suspend();
    con_.Tone(450, 2);
    Info({"Unsaved data file Ostrelan.~^~", "cannot be loaded:", check.message.substr(0, 60),
          "It is kept as it is."});
    con_.ShowStatus("Ostrelan.~^~ kept: it cannot be loaded");
    return;
  }
  con_.ShowStatus("Opening unsaved data file");
  recovery_.HoldWrites(false);
  const bool loaded = LoadFile(recovery_.Path(), false);
  shared_.DataFileName.clear();
  if (!loaded) {
    recovery_.Suspend();  // the table told why; the file stays
    return;
  }
  shared_.DataSaved = 0;
  std::string error;
  recovery_.Changed(table_.Model().data(), error);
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
  if (Accepted(result) && con_.files().FileExists(name) == 0) {
    result = 0;
    Info({"Bad filename:", Upper(name), "Cannot Be Opened"});
  }
  if (Accepted(result)) {
    con_.ShowStatus("Opening file");
    LoadFile(name, true);
  }
  shared_.TableCommand = 0;
  shared_.TableState = 1;
  CallTable();
}

void Shell::OpenText() {
  // The data's name is not touched here: a faulty text file name is not the data's business.
  std::string name = textFileName_;
  const std::int16_t result = TakeFileName("TOpen", name);
  if (Accepted(result)) {
    textFileName_ = name;
    con_.ShowStatus(kStatusHelp);
    con_.screen().Locate(4, 5);
    int width = 71, rows = 19, attribute = 112, strip = 0, mode = 0;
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

// After the table ran a save: saved data needs no recovery file. A save that did not reach the
// disk leaves the data unsaved.
void Shell::AfterSave() {
  if (shared_.DataSaved == 1 &&
      (shared_.DataFileName.empty() || con_.files().FileExists(shared_.DataFileName) == 0))
    shared_.DataSaved = 0;
  std::string error;
  const std::string saved = Upper(shared_.DataFileName);
  const std::string recoveryName = Upper(kRecoveryFileName);
  const bool savedOverRecovery =
      saved.size() >= recoveryName.size() &&
      saved.compare(saved.size() - recoveryName.size(), recoveryName.size(), recoveryName) == 0;
  if (shared_.DataSaved == 1) {
    if (!savedOverRecovery) recovery_.Clean();
  } else {
    recovery_.Changed(table_.Model().data(), error);
  }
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
      Info({Upper(Trimmed(dialogLines_[kNameLine])).substr(0, 60) + " Not Saved"});
    }
    return;
  }
  const bool backup = dialogLines_[kBackupLine] == "X";
  const std::string chosen = name;
  if (Accepted(result) && !KeepTextsOnSave(name)) result = 0;
  if (Accepted(result) && name == chosen && con_.files().FileExists(name) != 0) {
    dialogLines2_.assign(20, std::string());
    dialogma::ShowDialog(con_, "YNCH", Upper(name) + " exists.  Overwrite?", overwriteResult_,
                         dialogLines2_);
    if (overwriteResult_ != kYes) result = 0;
  }
  if (!Accepted(result)) return;
  shared_.DataFileName = name;
  con_.ShowStatus("Saving File:  " + name);
  backupName_ = backup ? name.substr(0, name.size() - 1) + "~" : std::string();
  std::string buffer(1024, ' ');
  if (!backupName_.empty() && con_.files().FileExists(name) != 0)
    con_.files().CopyFile(name, backupName_, buffer);
  shared_.DataSaved = 1;  // the table sets it back to 0 when the save fails
  if (saveAs) con_.MouseHide();
  shared_.TableState = 1;
  shared_.TableCommand = command;
  CallTable();
  AfterSave();
  if (!backupName_.empty() && con_.files().FileExists(backupName_) == 0 &&
      con_.files().FileExists(name) != 0)
    con_.files().CopyFile(name, backupName_, buffer);
}

}  // namespace ostrelan
