// How the statistics engine tells the user what it is doing. The engine does its math without a
// screen; everything it would show (the status line, the search step counter, the row counter of
// a combination, information boxes, tones) goes through one Reporter that the data table wires
// to the console. Tests record what was reported; benchmarks report nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stats {

// The colours a fixed-place text is written in.
enum class Paint : std::uint8_t {
  kKeep,         // attribute 255: the characters change, the screen's colours stay
  kBlackOnGrey,  // attribute 112
  kNormal,       // the table's NormalColor of the colour scheme
};

// Everything the engine shows. Rows and columns count from 1 on the 80 x 25 screen.
class Reporter {
 public:
  virtual ~Reporter() = default;
  // The status line's ShowStatus: the text centred on row 25 (a single blank clears it).
  virtual void ShowStatus(std::string_view text) = 0;
  // Writes text at (row, column) without moving anything else.
  virtual void WriteText(int row, int column, std::string_view text, Paint paint) = 0;
  // The information box "Info", opened with a single blank as its message and this line list
  // (positions from 0, as the dialog catalogue takes it); returns when the user has closed it.
  virtual void ShowInfo(const std::vector<std::string>& lines) = 0;
  // A tone of the given pitch for a number of clock ticks (18.2 a second).
  virtual void Tone(int hertz, int ticks) = 0;
  // The bell.
  virtual void Bell() = 0;
};

// Reports nothing: for benchmarks and for callers that want the numbers only.
class NullReporter final : public Reporter {
 public:
  void ShowStatus(std::string_view) override {}
  void WriteText(int, int, std::string_view, Paint) override {}
  void ShowInfo(const std::vector<std::string>&) override {}
  void Tone(int, int) override {}
  void Bell() override {}
};

// Keeps one line of text per report, in order:
//   "status:TEXT", "text:ROW,COLUMN:TEXT:keep|grey|normal", "info:L0|L1|...", "tone:HZ,TICKS",
//   "bell".
class RecordingReporter final : public Reporter {
 public:
  void ShowStatus(std::string_view text) override;
  void WriteText(int row, int column, std::string_view text, Paint paint) override;
  void ShowInfo(const std::vector<std::string>& lines) override;
  void Tone(int hertz, int ticks) override;
  void Bell() override;

  const std::vector<std::string>& Log() const { return log_; }
  // The log without the lines that start with prefix (e.g. "text:25,70:", the step counter).
  std::vector<std::string> LogWithout(std::string_view prefix) const;
  // How many lines start with prefix.
  int Count(std::string_view prefix) const;
  void Clear() { log_.clear(); }

  // The "info:" line that ShowInfo records for these lines.
  static std::string InfoLine(const std::vector<std::string>& lines);

 private:
  std::vector<std::string> log_;
};

// Where the engine's fixed-place texts go.
inline constexpr int kStepRow = 25;         // the search step counter ...
inline constexpr int kStepColumn = 70;      // ... at row 25, column 70
inline constexpr int kProgressRow = 3;      // "Calculating Row" at row 3, column 50,
inline constexpr int kProgressColumn = 50;  // the row number at column 65
inline constexpr int kRowNumberColumn = 65;
inline constexpr int kFinalRow = 25;  // "Please Wait for Final Calculation" at row 25, column 30
inline constexpr int kFinalColumn = 30;

// The number text of a non-negative integer (a blank, then the digits) written into buf;
// the view points into buf. IntegerText does 0 to 99 (the step numbers) inline.
std::string_view WideIntegerText(int value, char (&buf)[16]);
inline std::string_view IntegerText(int value, char (&buf)[16]) {
  if (value < 0 || value >= 100) return WideIntegerText(value, buf);
  buf[0] = ' ';  // the search's step numbers, written some 35 times a study
  if (value < 10) {
    buf[1] = static_cast<char>('0' + value);
    return std::string_view(buf, 2);
  }
  buf[1] = static_cast<char>('0' + value / 10);
  buf[2] = static_cast<char>('0' + value % 10);
  return std::string_view(buf, 3);
}

}  // namespace stats
