/*
 * Passes the statistics engine's reports on to the console, translating its paints into screen
 * attributes. Only WriteText keeps state between calls, a counter that spaces out its refreshes
 * during long runs.
 */
#include "spreadma/console_reporter.h"

#include "console/attributes.h"
#include "dialogma/dialog.h"

namespace spreadma {

void ConsoleReporter::ShowStatus(std::string_view text) {
  con_.ShowStatus(text);
}

void ConsoleReporter::WriteText(int row, int column, std::string_view text, stats::Paint paint) {
  int attr = console::attr::kKeep;
  if (paint == stats::Paint::kBlackOnGrey) attr = console::attr::kBlackOnGrey;
  if (paint == stats::Paint::kNormal) attr = con_.scheme().NormalColor;
  // The counter starts at 0, so the check below runs after the 1st, 33rd and 65th text.
  con_.screen().WriteTextAt(text, row, column, attr);
  // Long work (a combination of many rows) shows its progress.
  if (writes_++ % kWritesPerClockRead == 0) con_.PresentIfDue();
}

void ConsoleReporter::ShowInfo(const std::vector<std::string>& lines) {
  dialogma::TextArray list(lines.begin(), lines.end());
  std::int16_t result = 0;
  dialogma::ShowDialog(con_, "Info", " ", result, list);
}

void ConsoleReporter::Tone(int hertz, int ticks) {
  con_.Tone(hertz, ticks);
}

void ConsoleReporter::Bell() {
  con_.backend().Bell();
}

}  // namespace spreadma
