// The Edit, Statistics, Tools and Help handlers, Print Window, Print Table, DOS Visit and Exit.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <string_view>

#include "console/attributes.h"
#include "console/cp437.h"
#include "dialogma/help.h"
#include "ostrelan/shell.h"
#include "plots/window/plot_window.h"
#include "spreadma/data/number_text.h"
#include "spreadma/reported_dialog.h"
#include "spreadma/stats/study_effects.h"

namespace ostrelan {
namespace {

constexpr std::int16_t kYes = 1;
constexpr int kNarrowestColumn = 10, kWidestColumn = 74;

struct Note {
  int frequency;
  int ticks;
};
// 32,000 Hz is above hearing: a pause.
constexpr Note kBucTune[] = {{200, 2},   {270, 2}, {335, 2}, {400, 3},
                             {32000, 1}, {335, 2}, {400, 8}};
constexpr int kInaudible = 32000;

struct HelpItem {
  int code;
  std::string_view topics[4];
};
constexpr HelpItem kHelpItems[] = {
    {spreadma::command::kKeyboardHelp, {"KeyHelp"}},
    {spreadma::command::kWelcome, {"Welcome"}},
    {spreadma::command::kQuickTips, {"QuickTip1"}},
    {spreadma::command::kSavingTheTable, {"SavingData"}},
    {spreadma::command::kMetaAnalysisHelp, {"Meta-Analysis"}},
    {spreadma::command::kMethodology, {"Method1", "Method2"}},
    {spreadma::command::kReviewOfBasics, {"Definition", "Heirarchy", "Scope", "Why Do It?"}},
    {spreadma::command::kAbout, {"About"}},
};

// Runs the program with the terminal given to it and waits for it to end; -1 when it could
// not be started.
int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || access(argv[0].c_str(), X_OK) != 0) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

void Shell::HandOverCommand() {
  TableHandOver();
}

void Shell::PrintWindow() {
  std::int16_t ready = 0;
  dialogma::PrinterCheck(con_, ready);
  if (ready != -1) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string date = TwoDigits(local.tm_mon + 1) + "-" + TwoDigits(local.tm_mday) + "-" +
                           std::to_string(local.tm_year + 1900);
  const std::string time =
      TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
  int result = 0;
  con_.SendToPrinter(1, date + "\r\n" + time + "\r\n\r\n" + std::string(6, '\r') + "\r\n", result);
  int printer = 1;
  con_.CopyScreenToPrinter(printer);
  con_.SendToPrinter(1, "\f\r\n", result);
}

void Shell::PrintTable() {
  std::int16_t ready = 0;
  dialogma::PrinterCheck(con_, ready);
  if (ready == -1) TableHandOver();
}

// The user's shell, run with the terminal in its ordinary mode; the screen is drawn anew after.
void Shell::DosVisit() {
  console::Screen& s = con_.screen();
  con_.MouseHide();
  s.BlankArea(1, 1, console::kRows, console::kColumns, console::attr::kWhiteOnBlack);
  s.Locate(1, 1);
  con_.Present();
  const std::vector<std::string> program = options_.shell;
  const int status = con_.backend().RunOutside([&program] { return RunProgram(program); });
  shared_.TableState = 1;
  CallTable();
  if (status < 0) con_.ShowStatus("The command shell could not be started");
}

void Shell::Exit() {
  if (shared_.DataSaved == 0 && Ask("OK to lose changes to data?") != kYes) {
    StatusHint();
    return;
  }
  console::Screen& s = con_.screen();
  con_.MouseHide();
  s.BlankArea(1, 1, console::kRows, console::kColumns, console::attr::kWhiteOnBlack);
  s.Locate(1, 1);
  recovery_.Clean();
  exit_ = true;
}

// Column Width: 10 to 74, the widest column the window can show; a larger number is refused and
// the width stays.
void Shell::ColumnWidth() {
  dialogLines_.assign(5, std::string());
  dialogma::ShowDialog(con_, "InBoxCW", "  Column Width (minimum of 10): ", dialogResult_,
                       dialogLines_);
  if (dialogLines_.size() > 4 && dialogma::NumberKind(dialogLines_[4]) != 0) {
    const double typed = std::floor(spreadma::ReadNumber(dialogLines_[4]));
    if (typed > kWidestColumn) {
      con_.Tone(450, 2);
      Info({"Column Width must be 10 to 74"});
    } else {
      shared_.ColumnWidth = static_cast<std::int16_t>(std::max<double>(typed, kNarrowestColumn));
    }
  }
  if (shared_.ColumnWidth < kNarrowestColumn) shared_.ColumnWidth = kNarrowestColumn;
  TableHandOver();
}

void Shell::InsertHeading() {
  dialogma::ShowHelp(con_, "Insert");
}

// Statistics > Forest Plot and Funnel Plot: the studies of the table in a window of their own.
void Shell::ForestPlot() {
  const spreadma::TableData& data = table_.Model().data();
  const stats::StudyEffects effects = stats::ComputeStudyEffects(data.values);
  plots::ShowPlotWindow(con_, effects, data.LabelsByRow(), plots::PlotKind::kForest);
}

void Shell::FunnelPlot() {
  const spreadma::TableData& data = table_.Model().data();
  const stats::StudyEffects effects = stats::ComputeStudyEffects(data.values);
  plots::ShowPlotWindow(con_, effects, data.LabelsByRow(), plots::PlotKind::kFunnel);
}

// A result chosen in the viewer's list of the reported results: confirmed with its direction,
// entered into the table's cursor row as if typed; the next row becomes the cursor's row.
void Shell::EnterViewedResult(const reported::ReportedResult& result) {
  const std::optional<std::vector<reported::TableCell>> cells =
      spreadma::ConfirmReportedResult(con_, result);
  if (!cells || cells->empty()) return;
  const int row = table_.EnterAtCursorRow(*cells);
  enteredFromViewer_ = true;
  con_.ShowStatus("Row " + std::to_string(row) + ": " + console::Cp437(result.text) +
                  " entered; the next result goes into row " + std::to_string(row + 1));
}

void Shell::ReDraw() {
  shared_.TableState = 1;
  con_.MouseHide();
  CallTable();
  con_.ShowStatus("Screen Redraw is Complete");
}

// The tune as bells, each note held for its ticks on the console's clock, then the box.
void Shell::Buc() {
  console::Clock& clock = con_.clock();
  for (const Note& note : kBucTune) {
    if (note.frequency != kInaudible) con_.Tone(note.frequency, note.ticks);
    const std::int64_t end = clock.Micros() + note.ticks * 10'000'000LL / 182;
    for (std::int64_t left = end - clock.Micros(); left > 0; left = end - clock.Micros())
      con_.WaitForInput(static_cast<int>((left + 999) / 1000));
  }
  dialogLines_.assign(8, std::string());
  dialogLines_[5] = std::string(10, ' ') + "Go Bucs !" + std::string(10, ' ');
  dialogma::ShowDialog(con_, "Info", " ", infoResult_, dialogLines_);
}

void Shell::Help() {
  for (const HelpItem& item : kHelpItems) {
    if (item.code != commandCode_) continue;
    for (std::string_view topic : item.topics)
      if (!topic.empty()) dialogma::ShowHelp(con_, topic);
  }
}

}  // namespace ostrelan
