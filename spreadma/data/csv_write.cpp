// Writing the CSV file of a table's studies (an export).
#include <cmath>

#include "console/dos_files.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

std::string OriginName(int column) {
  return std::string(CsvColumnName(column)) + "_origin";
}

void AppendOrigin(std::string& out, std::int16_t flag, float value) {
  switch (flag) {
    case kComputed:
      if (value != BlankValue) out += "computed";
      return;
    case kTyped:
      out += "typed";
      return;
    case kDerived:
      out += "dialog";
      return;
    default:
      out += std::to_string(flag);
  }
}

// Appends a cell's number text without its leading blank (nothing for an empty cell); with a
// semicolon separator its decimal point is written as a comma.
void AppendCell(std::string& out, float value, char separator) {
  if (value == BlankValue || !std::isfinite(value)) return;
  const std::size_t at = out.size();
  AppendNumberText(out, value);
  if (out[at] == ' ') out.erase(at, 1);
  if (separator == ';') {
    const std::size_t point = out.find('.', at);
    if (point != std::string::npos) out[point] = ',';
  }
}

bool RowHoldsSomething(const ValueRow& values, const OriginRow& origins) {
  for (int c = kP; c <= kN; ++c) {
    if (values[c] != BlankValue || origins[c] != 0) return true;
  }
  return false;
}

// Writes bytes to path as every whole file is written (console::WriteFileSafely).
FileResult WriteFileSafely(const std::string& path, std::string_view bytes) {
  if (path.empty()) return {kErrorBadFileName, console::DosErrorText(kErrorBadFileName)};
  const int error = console::WriteFileSafely(path, bytes);
  if (error != 0) return {error, console::WriteErrorMessage(path, error)};
  return {};
}

// One study line: the row, its label (when the table has labels), the eight cells, their
// origins, its further columns.
void AppendStudyLine(std::string& out, const TableData& data, int r, bool labels) {
  const char sep = data.csv_separator;
  const ValueRow& values = data.values[static_cast<std::size_t>(r)];
  const OriginRow& origins = data.origins[static_cast<std::size_t>(r)];
  const RowText* text = data.TextOf(r);
  out += std::to_string(r);
  if (labels) {
    out += sep;
    if (text != nullptr) AppendCsvText(out, text->label());
  }
  for (int c = kP; c <= kN; ++c) {
    out += sep;
    AppendCell(out, values[c], sep);
  }
  for (int c = kP; c <= kN; ++c) {
    out += sep;
    AppendOrigin(out, origins[c], values[c]);
  }
  const std::size_t extras = data.extra_names.size();
  if (extras == 0) {
    out += "\r\n";
    return;
  }
  if (text == nullptr || !text->HasExtras()) {
    out.append(extras, sep);
  } else {
    for (const std::string_view field : text->Extras(extras)) {
      out += sep;
      AppendCsvText(out, field);
    }
  }
  out += "\r\n";
}

}  // namespace

std::string StudiesCsvText(const TableData& data) {
  const bool labels = data.HasLabels();
  const char sep = data.csv_separator;
  std::string out = "row";
  if (labels) (out += sep) += "study";
  for (int c = kP; c <= kN; ++c) (out += sep) += CsvColumnName(c);
  for (int c = kP; c <= kN; ++c) (out += sep) += OriginName(c);
  for (const std::string& name : data.extra_names) AppendCsvText(out += sep, name);
  out += "\r\n";
  const int rows = std::min(data.MaxRows(), static_cast<int>(data.origins.size()) - 1);
  out.reserve(out.size() + static_cast<std::size_t>(rows) * 48);
  for (int r = 1; r <= rows; ++r) {
    const RowText* text = data.TextOf(r);
    const bool has_text = text != nullptr && !text->Empty();
    if (!has_text && !RowHoldsSomething(data.values[r], data.origins[r])) continue;
    AppendStudyLine(out, data, r, labels);
  }
  return out;
}

FileResult SaveStudiesCsv(const TableData& data, const std::string& path) {
  return WriteFileSafely(path, StudiesCsvText(data));
}

}  // namespace spreadma
