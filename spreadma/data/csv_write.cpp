// Writing the CSV file of a table's studies (an export).
#include <cmath>

#include "console/dos_files.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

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

// Appends a cell's number text without its leading blank (nothing for an empty cell).
void AppendCell(std::string& out, float value) {
  if (value == BlankValue || !std::isfinite(value)) return;
  const std::size_t at = out.size();
  AppendNumberText(out, value);
  if (out[at] == ' ') out.erase(at, 1);
}

// Appends a text field, in quotes (with quotes doubled) when it holds a separator, a quote or a
// line end, or starts or ends with a blank.
void AppendField(std::string& out, std::string_view text) {
  const bool quote = text.find_first_of(",;\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back())));
  if (!quote) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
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

}  // namespace

std::string StudiesCsvText(const TableData& data, const std::vector<std::string>* labels) {
  if (labels != nullptr && labels->empty()) labels = nullptr;
  std::string out = labels != nullptr ? "row,study" : "row";
  for (int c = kP; c <= kN; ++c) (out += ',') += CsvColumnName(c);
  for (int c = kP; c <= kN; ++c) (out += ',') += OriginName(c);
  out += "\r\n";
  const int rows = std::min(data.MaxRows(), static_cast<int>(data.origins.size()) - 1);
  out.reserve(out.size() + static_cast<std::size_t>(rows) * 48);
  for (int r = 1; r <= rows; ++r) {
    const ValueRow& values = data.values[r];
    const OriginRow& origins = data.origins[r];
    const bool labelled =
        labels != nullptr && static_cast<std::size_t>(r) < labels->size() && !(*labels)[r].empty();
    if (!labelled && !RowHoldsSomething(values, origins)) continue;
    out += std::to_string(r);
    if (labels != nullptr) {
      out += ',';
      if (static_cast<std::size_t>(r) < labels->size()) AppendField(out, (*labels)[r]);
    }
    for (int c = kP; c <= kN; ++c) {
      out += ',';
      AppendCell(out, values[c]);
    }
    for (int c = kP; c <= kN; ++c) {
      out += ',';
      AppendOrigin(out, origins[c], values[c]);
    }
    out += "\r\n";
  }
  return out;
}

FileResult SaveStudiesCsv(const TableData& data, const std::string& path,
                          const std::vector<std::string>* labels) {
  return WriteFileSafely(path, StudiesCsvText(data, labels));
}

}  // namespace spreadma
