#include "spreadma/print_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "console/cp437.h"
#include "spreadma/data/number_text.h"
#include "spreadma/row_ops.h"
#include "spreadma/stats/probability.h"
#include "spreadma/table_view.h"

namespace spreadma {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
constexpr int kTitleColumn = 36;
constexpr int kStampColumn = 60;
constexpr int kLegendColumn = 15;  // the print zone after an empty first item
const std::string kRule(78, '_');
constexpr const char* kResultLabels[3] = {" Wtd", "UWtd", "   N"};
constexpr const char* kLegend[3] = {
    "* Numbers Entered from Keyboard",
    "+ Numbers Calculated from Means, SD, N, or Frequencies",
    "  (All Other Numbers Calculated by MetaAnalysis from Above Numbers)",
};

// Print lines with print columns counted from 1, handed to the sink in pieces. Moving to a
// column the line has already passed continues on a new line at that column.
class PrintLines {
 public:
  explicit PrintLines(const PrintSink& sink) : sink_(sink) { buffer_.reserve(kPieceSize + 512); }

  // Moves to a print column. A column already passed, or reached by a text that has no blank
  // after it (when `separate`), continues on a new line: two numbers never run together.
  void Tab(int column, bool separate = true) {
    const bool abuts = separate && column_ == column && column_ > 1 && buffer_.back() != ' ';
    if (column_ > column || abuts) EndLine();
    if (column_ < column) {
      buffer_.append(static_cast<std::size_t>(column - column_), ' ');
      column_ = column;
    }
  }
  void Text(std::string_view text) {
    buffer_.append(text);
    column_ += static_cast<int>(text.size());
  }
  void EndLine() {
    buffer_.append("\r\n");
    column_ = 1;
    if (buffer_.size() >= kPieceSize) Flush();
  }
  void Line(std::string_view text) {
    Text(text);
    EndLine();
  }
  int column() const { return column_; }
  // False once the sink refused a piece: nothing more goes out.
  bool ok() const { return ok_; }
  // Hands the rest to the sink; false when the sink refused any piece.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
    buffer_.clear();
  }

  const PrintSink& sink_;
  std::string buffer_;
  int column_ = 1;
  bool ok_ = true;
};

// The print column of statistic column c.
int PrintColumn(const TableModel& model, int c) {
  return 4 + model.column_start()[c];
}

// The row number in a 4-character label: its number text (leading blank included) and blanks.
// A row number of four or five digits is printed whole, followed by one blank, and the p text
// starts after it; a row number is never cut short.
std::string RowLabel(int row) {
  std::string label = NumberText(static_cast<std::int32_t>(row));
  if (label.size() > 4) {
    label.erase(0, 1);
    label += ' ';
  }
  if (label.size() < 4) label.resize(4, ' ');
  return label;
}

// The print column of the p text after a row label: its own column, or after a longer label.
// The p text begins with its sign (a blank when positive), so it may follow the label directly.
void TabToP(PrintLines& out, const TableModel& model) {
  out.Tab(std::max(PrintColumn(model, kP), out.column()), false);
}

// The date and time of the title block: MM-DD-YYYY HH:MM:SS.
std::string StampText(const PrintStamp& stamp) {
  constexpr long kDay = 24L * 60 * 60;
  long s = std::lround(stamp.seconds_of_day) % kDay;
  if (s < 0) s += kDay;
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02ld:%02ld:%02ld", stamp.date.month,
                stamp.date.day, stamp.date.year, s / 3600, s / 60 % 60, s % 60);
  return text;
}

void TitleBlock(PrintLines& out, const TableModel& model, std::string_view name,
                const PrintStamp& stamp) {
  out.Tab(kTitleColumn);
  out.Line("Ostrelan");
  out.Text(name);
  out.Tab(kStampColumn);
  out.Line(StampText(stamp));
  out.Line(kRule);
  out.EndLine();
  const std::string& heading = model.heading_line();
  const std::size_t shown = heading.size() > 10 ? heading.size() - 10 : 0;
  out.Text("Test");
  out.Line(std::string_view(heading).substr(0, shown));
  out.Line(kRule);
  out.EndLine();
}

void StudyLine(PrintLines& out, const TableModel& model, int row) {
  const auto r = static_cast<std::size_t>(row);
  const ValueRow& cells = model.values()[r];
  const OriginRow& flags = model.origins()[r];
  out.Text(RowLabel(row));
  // A study's label follows its row number on a line of its own; the numbers go below it.
  const std::string_view label = model.data().LabelOf(row);
  if (!label.empty()) {
    out.Text(console::Cp437(label));
    out.EndLine();
  }
  for (int c = kP; c <= kN; ++c) {
    if (c == kP) {
      TabToP(out, model);
    } else {
      out.Tab(PrintColumn(model, c));
    }
    out.Text(PrintedCellText(model, c, cells[c]));
    if (flags[c] == kTyped) out.Text("*");
    if (flags[c] == kDerived) out.Text("+");
  }
  out.EndLine();
}

// The value rounded to a whole number (halves to even), within the 32-bit range.
std::int32_t WholeNumber(float v) {
  const double whole =
      std::clamp(std::nearbyint(static_cast<double>(v)), -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(whole);
}

void ResultLines(PrintLines& out, const TableModel& model) {
  for (int k = 0; k < 3; ++k) {
    const ValueRow& cells = model.results()[static_cast<std::size_t>(k)];
    out.Text(kResultLabels[k]);
    for (int c = kP; c <= kN; ++c) {
      out.Tab(PrintColumn(model, c), c != kP);
      const float v = cells[c];
      if (k == 2 && c == kP && v != BlankValue) {
        out.Text(NumberText(WholeNumber(v)));
      } else {
        out.Text(PrintedCellText(model, c, v));
      }
    }
    out.EndLine();
  }
}

}  // namespace

std::string PrintedCellText(const TableModel& model, int column, float value) {
  if (value == BlankValue) return "  ";
  // Rounded as on the screen; too large to round: the screen's asterisks.
  const std::optional<std::string> shown = ShownNumber(value, column, model.decimals()[column]);
  if (shown) return *shown;
  const int width = model.column_widths()[column];
  return std::string(static_cast<std::size_t>(width > 1 ? width - 1 : 0), '*');
}

bool WriteTablePrintout(const TableModel& model, std::string_view data_file_name,
                        const PrintStamp& stamp, const PrintSink& sink) {
  PrintLines out(sink);
  TitleBlock(out, model, data_file_name, stamp);
  for (int row = 1; row <= model.MaxRows() && out.ok(); ++row) {
    if (RowHoldsValue(model.data(), row)) StudyLine(out, model, row);
  }
  out.EndLine();
  out.EndLine();
  out.Line(kRule);
  out.EndLine();
  ResultLines(out, model);
  out.Line(kRule);
  out.EndLine();
  for (const char* line : kLegend) {
    out.Tab(kLegendColumn);
    out.Line(line);
  }
  out.Line("\f");
  return out.Finish();
}

std::string TablePrintout(const TableModel& model, std::string_view data_file_name,
                          const PrintStamp& stamp) {
  std::string all;
  WriteTablePrintout(model, data_file_name, stamp, [&all](std::string_view piece) {
    all.append(piece);
    return true;
  });
  return all;
}

}  // namespace spreadma
