/*
 * Runs the interactive session: start-up shows the title, sets up screen and mouse, settles
 * unsaved data from an earlier run and enters the data table, after which a loop polls the menu
 * bar. A chosen menu item becomes a command code, the code picks a handler from a table of routes,
 * and control then goes back to the data table. The loop, the handlers and the table share one
 * SharedVariables record, which carries the command, the table's state and whether the data is
 * saved. Observers on the table keep the recovery file in step with changes to the data.
 */
#include "ostrelan/shell.h"

#include <unistd.h>

#include "console/attributes.h"
#include "console/event.h"
#include "console/file_names.h"
#include "ostrelan/menu_tables.h"
#include "ostrelan/title.h"

namespace ostrelan {

namespace command = spreadma::command;
namespace {

constexpr int kPointerX = 9, kPointerY = 1;  // the mouse pointer starts on row 1, column 2
constexpr int kIdleCursorRow = 1, kIdleCursorCol = 52, kCursorStartLine = 7;
const std::string kEscapeKey(1, static_cast<char>(console::key::kEscape));

}  // namespace

// Starts at 1 to skip the program's name, so an argc of 0 or 1 gives an empty text. The arguments
// /NOHI and /B give "/NOHI /B", with no blank at either end.
std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::vector<std::string> VisitShell(const char* shellVariable) {
  // The null test comes first because getenv returns null for an unset variable. A bare name such
  // as "bash" fails the '/' test and falls back to /bin/sh.
  if (shellVariable != nullptr && shellVariable[0] == '/' && access(shellVariable, X_OK) == 0)
    return {shellVariable};
  return {"/bin/sh"};
}

// Which handler a command code goes to; codes not listed run the common tail only.
const Shell::Route Shell::kRoutes[] = {
    {command::kNewData, &Shell::NewData},
    {command::kLoad, &Shell::OpenData},
    {command::kOpenText, &Shell::OpenText},
    {command::kSave, &Shell::Save},
    {command::kSaveAs, &Shell::SaveAs},
    {command::kPrintWindow, &Shell::PrintWindow},
    {command::kPrintTable, &Shell::PrintTable},
    {command::kDosVisit, &Shell::DosVisit},
    {command::kExit, &Shell::Exit},
    {command::kDeleteRow, &Shell::HandOverCommand},
    {command::kDeleteColumn, &Shell::HandOverCommand},
    {command::kDeleteHereAndDown, &Shell::HandOverCommand},
    {command::kFind, &Shell::HandOverCommand},
    {command::kColumnWidth, &Shell::ColumnWidth},
    {command::kStudyLabel, &Shell::HandOverCommand},
    {command::kMetaAnalyze, &Shell::HandOverCommand},
    {command::kInsertHeading, &Shell::InsertHeading},
    {command::kInsertT, &Shell::HandOverCommand},
    {command::kInsertChiSquare, &Shell::HandOverCommand},
    {command::kReportedResult, &Shell::HandOverCommand},
    {command::kMoreResults, &Shell::HandOverCommand},
    {command::kForestPlot, &Shell::ForestPlot},
    {command::kFunnelPlot, &Shell::FunnelPlot},
    {command::kReDraw, &Shell::ReDraw},
    {command::kBuc, &Shell::Buc},
    {command::kKeyboardHelp, &Shell::Help},
    {command::kWelcome, &Shell::Help},
    {command::kQuickTips, &Shell::Help},
    {command::kSavingTheTable, &Shell::Help},
    {command::kMetaAnalysisHelp, &Shell::Help},
    {command::kMethodology, &Shell::Help},
    {command::kReviewOfBasics, &Shell::Help},
    {command::kAbout, &Shell::Help},
};

// The parameter options is moved from, so bar_ and recovery_ read options_ instead; that works
// because options_ is declared before them in the class and is built first. The callbacks set
// below capture this, so the Shell must stay at one address while they can be called.
Shell::Shell(console::Console& con, ShellOptions options)
    : con_(con),
      options_(std::move(options)),
      table_(con),
      bar_(con, options_.commandLine),
      recovery_(options_.directory) {
  if (options_.shell.empty()) options_.shell = VisitShell(std::getenv("SHELL"));
  viewer_.SetResultHandler(
      [this](const reported::ReportedResult& result) { EnterViewedResult(result); });
  table_.SetChangeObserver([this](spreadma::DataChange change) { OnTableChange(change); });
  table_.SetSaveObserver([this] { OnSaved(); });
  table_.SetLoadObserver([this](const std::string& name, spreadma::TableModel& model) {
    if (name == recovery_.Path()) recovery_.RestoreTexts(model.data());
  });
}

void Shell::Run() {
  StartUp();
  Loop();
}

// Start-up in its order: title, colour scheme, mouse, menus, defaults, the table's first call,
// the offer of unsaved data, the table again.
void Shell::StartUp() {
  ShowTitle(con_);
  con_.scheme() = console::ColorScheme::ForDisplayKind(con_.DisplayKind());
  con_.MouseInit();
  con_.MouseSetPointer(-2, con_.scheme().MousePointerColor);
  con_.MouseMoveTo(kPointerX, kPointerY);
  menus_ = ProgramMenus();
  dialogLines_.assign(20, std::string());
  dialogLines2_.assign(20, std::string());
  shared_ = spreadma::SharedVariables{};
  std::string lockError;
  const bool locked = recovery_.TakeLock(lockError);
  // A file left by an earlier run is offered after the table's first call; until the user
  // has answered, it stays untouched.
  const bool offer = locked && !recovery_.ExistingSlots().empty();
  recovery_.HoldWrites(offer);
  const bool startFile = !options_.startFile.empty();
  if (startFile) {
    // A file named at start replaces the introduction; the offer of unsaved data comes first.
    table_.Model().Create(shared_.MaxRows);
    shared_.TableCommand = 0;
  } else {
    CallTable();
    bar_.DrawMenuBar(menus_);
    con_.MouseHide();
  }
  bool recovered = false;
  if (!locked) {
    con_.ShowStatus(lockError.empty()
                        ? "Another Ostrelan keeps Ostrelan.~^~ here: no unsaved-data file kept"
                        : "Unsaved-data file Ostrelan.~^~ cannot be kept here");
  } else if (offer) {
    // The note is set ahead of Recover and replaced by an empty one when nothing was recovered,
    // because the start file is then opened after all.
    if (startFile)
      table_.NoteAfterDrawing(console::ScreenNameFitted(options_.startFile, 40) +
                              " not opened: the unsaved data was loaded");
    recovered = Recover();
    if (startFile && !recovered) table_.NoteAfterDrawing("");
  }
  // Writes are held until the offer is settled, and released before the flush so that data still
  // marked unsaved can reach the file.
  recovery_.HoldWrites(false);
  std::string error;
  if (shared_.DataSaved == 0 && !recovery_.Flush(table_.Model().data(), error))
    con_.ShowStatus("Unsaved-data file not written: " + error.substr(0, 40));
  if (startFile && !recovered) OpenStartFile();
  CallTable();
  bar_.DrawMenuBar(menus_);
}

// Opens the file named at start as Open Data would; one that cannot be opened leaves the
// message and an empty table.
void Shell::OpenStartFile() {
  const bool loaded = OpenNamedFile(options_.startFile);
  // Prepares StartUp's next CallTable: state 1 after a load, 0 for an empty table. Clearing the
  // name on failure keeps the unopened file's name from staying with the empty table.
  shared_.TableCommand = 0;
  shared_.TableState = loaded ? 1 : 0;
  if (!loaded) shared_.DataFileName.clear();
}

// One turn reads at most one key and offers it to the menu bar. The loop waits for input only when
// no key was read and no menu was chosen; Esc with no menu chosen goes to the table.
void Shell::Loop() {
  console::Screen& s = con_.screen();
  while (!exit_) {
    lastKey_ = con_.InKey();
    const bool keyRead = !lastKey_.empty();
    con_.MouseShow();
    s.Locate(kIdleCursorRow, kIdleCursorCol);
    s.ShowCursor(true);
    s.SetCursorShape(kCursorStartLine, s.CursorState().endLine);
    const int menu = bar_.MenuBarPoll(lastKey_, menus_);
    if (menu < 0) {
      if (lastKey_ == kEscapeKey) {
        TableHandOver();
      } else if (!keyRead) {
        con_.WaitForInput();
      }
      continue;
    }
    chosenMenu_ = menu;
    bar_.PullDown(menus_, chosenMenu_, chosenItem_, lastKey_, 0);
    // Esc leaves the pull-down without a choice, so TableCommand keeps its former value. Dispatch
    // still runs, and its common tail returns to the table.
    if (lastKey_ != kEscapeKey)
      shared_.TableCommand = static_cast<std::int16_t>(CommandCodeOf(chosenMenu_, chosenItem_));
    commandCode_ = shared_.TableCommand;
    Dispatch(commandCode_);
  }
}

// A code without a route still gets the common tail. A handler that sets exit_ skips it, so the
// table is not entered again on the way out.
void Shell::Dispatch(int code) {
  for (const Route& r : kRoutes) {
    if (r.code != code) continue;
    (this->*r.handler)();
    if (exit_) return;
    break;
  }
  CommonTail();
}

void Shell::CallTable() {
  table_.TableEntry(shared_);
}

void Shell::TableHandOver() {
  shared_.TableState = 2;
  con_.MouseHide();
  CallTable();
  bar_.DrawMenuBar(menus_);
}

void Shell::CommonTail() {
  // Cleared before the hand-over so that the table does not meet a finished command again. When
  // lastKey_ is Esc, the table is entered twice in a row.
  shared_.TableCommand = 0;
  TableHandOver();
  if (lastKey_ == kEscapeKey) TableHandOver();
}

// Every accepted change of the study data: the data is unsaved and goes into the recovery file
// before the table waits for the next key. Data just loaded from a file is what that file holds.
void Shell::OnTableChange(spreadma::DataChange change) {
  if (change == spreadma::DataChange::kLoaded) {
    loaded_ = true;
    // Without loadMarksSaved_ a load only sets loaded_ and leaves DataSaved as it was.
    if (loadMarksSaved_) {
      shared_.DataSaved = 1;
      recovery_.Clean();
    }
    return;
  }
  // Marked unsaved before the write, so the mark holds even when the write fails.
  shared_.DataSaved = 0;
  std::string error;
  if (!recovery_.Changed(table_.Model().data(), error))
    con_.ShowStatus("Unsaved-data file not written: " + error.substr(0, 40));
}

// Returns false without writing when the data is saved, or when the keeper holds nothing or is
// suspended. The error text is dropped; the caller learns only whether the write succeeded.
bool Shell::KeepUnsavedData() {
  std::string error;
  if (shared_.DataSaved != 0 || !recovery_.Holding() || recovery_.Suspended()) return false;
  return recovery_.Changed(table_.Model().data(), error);
}

void Shell::StatusHint() {
  con_.ShowStatus("Select <FILE> and <SAVE> or <SAVE AS> to save data");
}

std::int16_t Shell::Ask(std::string_view question) {
  dialogma::ShowDialog(con_, "YNCH", question, dialogResult_, dialogLines_);
  return dialogResult_;
}

void Shell::Info(const std::vector<std::string>& lines) {
  // The texts start at element 5 and one empty element follows them: two lines make a list of 8,
  // with texts at 5 and 6.
  dialogLines_.assign(5 + lines.size() + 1, std::string());
  for (std::size_t i = 0; i < lines.size(); ++i) dialogLines_[5 + i] = lines[i];
  dialogma::ShowDialog(con_, "Info", " ", infoResult_, dialogLines_);
}

}  // namespace ostrelan
