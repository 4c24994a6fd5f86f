// The shell: start-up, the main command loop, the dispatch of menu choices to the handlers of
// the File, Edit, Statistics, Tools and Help commands, and the hand-overs to the data table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogma/dialog.h"
#include "ostrelan/recovery.h"
#include "pulldnma/menus.h"
#include "reported/reported_result.h"
#include "spreadma/table_entry.h"
#include "viewfima/viewer.h"

namespace ostrelan {

struct ShellOptions {
  std::string commandLine;         // the arguments as one text ("/NOHI", "/B")
  std::string directory = ".";     // where the recovery file is kept
  std::vector<std::string> shell;  // DOS Visit's program and its arguments ($SHELL or /bin/sh)
  std::string startFile;           // a data or CSV file to open at start ("" for none)
};

// The arguments after the program's name joined by blanks.
std::string JoinArguments(int argc, const char* const* argv);
// The interactive shell for DOS Visit: $SHELL when it names an executable file by an absolute
// path, else /bin/sh.
std::vector<std::string> VisitShell(const char* shellVariable);

class Shell {
 public:
  Shell(console::Console& con, ShellOptions options);

  // Start-up and the main loop; returns when Exit is confirmed.
  void Run();
  // Brings the recovery file up to date: the last thing done on a way out the program did not
  // choose (a signal, an exception). True when the recovery file holds the unsaved data.
  bool KeepUnsavedData();

  // For tests.
  const spreadma::SharedVariables& Shared() const { return shared_; }
  spreadma::DataTable& Table() { return table_; }
  RecoveryKeeper& Recovery() { return recovery_; }
  pulldnma::MenuBar& Bar() { return bar_; }

 private:
  using Handler = void (Shell::*)();
  struct Route {
    int code;
    Handler handler;
  };
  static const Route kRoutes[];

  void StartUp();
  void Loop();
  void Dispatch(int code);
  void TableHandOver();
  void CallTable();
  void CommonTail();
  void OnTableChange(spreadma::DataChange change);
  void StatusHint();
  std::int16_t Ask(std::string_view question);
  void Info(const std::vector<std::string>& lines);

  // File (file_commands.cpp).
  bool Recover();
  bool LoadRecovery(int slot);
  void NewData();
  void OpenData();
  void OpenText();
  void Save();
  void SaveAs();
  std::int16_t TakeFileName(std::string_view dialog, std::string& name);
  void SavingProcedure(bool saveAs);
  void AfterSave();
  void OnSaved();
  bool SavedOverRecovery() const;
  bool OpenNamedFile(const std::string& typed);
  enum class Interrupted { kNone, kRestored, kCancelled };
  Interrupted OfferInterruptedSave(const std::string& name);
  bool MaySaveOver(const std::string& name);
  void OpenStartFile();
  // Before the data is saved under name: when it is not a CSV name and the table holds labels
  // or further columns, asks whether to save without them; No offers the CSV name instead
  // (name changes to it). False when the save is given up.
  bool KeepTextsOnSave(std::string& name);
  bool LoadFile(const std::string& name, bool marksSaved);
  // The rest (commands.cpp).
  void PrintWindow();
  void PrintTable();
  void DosVisit();
  void Exit();
  void HandOverCommand();
  void ColumnWidth();
  void InsertHeading();
  void ReDraw();
  void ForestPlot();
  void EnterViewedResult(const reported::ReportedResult& result);
  void FunnelPlot();
  void Buc();
  void Help();

  console::Console& con_;
  ShellOptions options_;
  spreadma::DataTable table_;
  spreadma::SharedVariables shared_;
  pulldnma::MenuTables menus_;
  pulldnma::MenuBar bar_;
  RecoveryKeeper recovery_;
  viewfima::TextViewer viewer_;

  std::string lastKey_;
  int chosenMenu_ = 0, chosenItem_ = 0;
  int commandCode_ = 0;
  dialogma::TextArray dialogLines_, dialogLines2_;
  std::int16_t dialogResult_ = 0, infoResult_ = 0, overwriteResult_ = 0;
  std::string backupName_, textFileName_;
  bool enteredFromViewer_ = false;  // the viewer's list of reported results entered a study
  bool exit_ = false;
  bool loaded_ = false;          // the table reported a load that succeeded
  bool loadMarksSaved_ = false;  // a load under way makes the data saved (Open Data)
  bool pendingBackup_ = false;   // a save under way is to leave its backup copy (OnSaved)
};

}  // namespace ostrelan
