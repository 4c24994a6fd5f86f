/*
 * Turns each report into one line of a growing log, so that what was shown, and in what order, can
 * be compared as plain strings. LogWithout and Count select lines by how they start, which works
 * because every line opens with its kind. The integer text at the end is independent of the log
 * and allocates nothing.
 */
#include "spreadma/stats/progress.h"

#include <algorithm>

namespace stats {

namespace {

const char* PaintName(Paint paint) {
  switch (paint) {
    case Paint::kKeep:
      return "keep";
    case Paint::kBlackOnGrey:
      return "grey";
    case Paint::kNormal:
      return "normal";
  }
  return "?";
}

bool StartsWith(const std::string& line, std::string_view prefix) {
  // A line shorter than the prefix compares unequal rather than failing, and an empty prefix
  // matches every line.
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void RecordingReporter::ShowStatus(std::string_view text) {
  log_.push_back("status:" + std::string(text));
}

void RecordingReporter::WriteText(int row, int column, std::string_view text, Paint paint) {
  log_.push_back("text:" + std::to_string(row) + "," + std::to_string(column) + ":" +
                 std::string(text) + ":" + PaintName(paint));
}

void RecordingReporter::ShowInfo(const std::vector<std::string>& lines) {
  log_.push_back(InfoLine(lines));
}

void RecordingReporter::Tone(int hertz, int ticks) {
  log_.push_back("tone:" + std::to_string(hertz) + "," + std::to_string(ticks));
}

void RecordingReporter::Bell() {
  log_.push_back("bell");
}

std::vector<std::string> RecordingReporter::LogWithout(std::string_view prefix) const {
  std::vector<std::string> kept;
  for (const std::string& line : log_) {
    if (!StartsWith(line, prefix)) kept.push_back(line);
  }
  return kept;
}

int RecordingReporter::Count(std::string_view prefix) const {
  return static_cast<int>(std::count_if(
      log_.begin(), log_.end(), [&](const std::string& line) { return StartsWith(line, prefix); }));
}

std::string RecordingReporter::InfoLine(const std::vector<std::string>& lines) {
  std::string line = "info:";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Empty lines keep their separators, so the box of ZeroPInfoLines records six bars before its
    // text.
    if (i > 0) line += '|';
    line += lines[i];
  }
  return line;
}

std::string_view WideIntegerText(int value, char (&buf)[16]) {
  char digits[16];
  int count = 0;
  // A negative value is written as 0.
  unsigned magnitude = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < 15);
  buf[0] = ' ';
  // Digits were gathered from the right, so 105 is held as 5, 0, 1 and turned round here; the cap
  // of 15 leaves room for the blank.
  for (int i = 0; i < count; ++i) buf[1 + i] = digits[count - 1 - i];
  return std::string_view(buf, static_cast<std::size_t>(count) + 1);
}

}  // namespace stats
