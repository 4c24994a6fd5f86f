#include "ostrelan/report_command.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/table_file.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/csv_import.h"
#include "spreadma/stats/heterogeneity.h"
#include "spreadma/stats/more_results.h"
#include "spreadma/stats/probability.h"
#include "spreadma/stats/progress.h"
#include "spreadma/table_view.h"

namespace ostrelan {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kP;

// ---------------------------------------------------------------------------------------------
// Safe text: bytes from files and the command line never reach a terminal as control codes.

// The length of the valid UTF-8 sequence at s[i] that is not a control character, or 0.
std::size_t PrintableSequence(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b >= 0x20 && b < 0x7F) return 1;
  int length = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  char32_t cp = b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) || (cp >= 0x80 && cp < 0xA0)) {
    return 0;
  }
  return static_cast<std::size_t>(length);
}

// The text with every control character and every byte that is not UTF-8 replaced by '?'.
std::string Safe(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = PrintableSequence(s, i);
    if (n == 0) {
      out += '?';
      ++i;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out;
}

// The number of characters of a UTF-8 text.
std::size_t Width(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A safe text cut to at most `width` characters.
std::string Cut(std::string_view s, std::size_t width) {
  std::string safe = Safe(s);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if ((static_cast<unsigned char>(safe[i]) & 0xC0) == 0x80) continue;
    if (++chars > width) {
      safe.resize(i);
      break;
    }
  }
  return safe;
}

// Ends a line of the text report, without the blanks at its end.
void EndLine(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

void PadLeft(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t w = Width(text);
  if (w < width) out.append(width - w, ' ');
  out += text;
}

// ---------------------------------------------------------------------------------------------
// Loading

struct Input {
  spreadma::TableData data;
  std::vector<std::string> labels;
};

bool IsOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

// Prints the notes of an import as FILE:LINE: column t: text.
void PrintNotes(const std::string& name, const stats::ImportResult& import, std::ostream& err) {
  for (const stats::ImportNote& note : import.notes) {
    err << name << ':' << note.line << ": ";
    if (!note.column.empty()) err << "column " << Safe(note.column) << ": ";
    if (!note.refused) err << "note: ";
    err << Safe(note.message) << '\n';
  }
  const int unlisted = import.notes_total - static_cast<int>(import.notes.size());
  if (unlisted > 0) err << name << ": " << unlisted << " more remarks not listed\n";
}

// Reads FILE (a CSV file or a data file) into input; returns the exit status so far.
int Load(const std::string& path, Input& input, std::ostream& err) {
  const std::string name = Safe(path);
  if (spreadma::IsCsvFileName(path)) {
    const stats::ImportResult import = stats::ImportStudiesCsvFile(path, input.data);
    if (!import.ok()) {
      err << name;
      if (import.line > 0) err << ':' << import.line;
      err << ": " << Safe(import.message) << '\n';
      return kExitUnusable;
    }
    PrintNotes(name, import, err);
    input.labels = import.labels;
    return import.refused > 0 ? kExitRefused : kExitDone;
  }
  const spreadma::FileResult loaded = spreadma::LoadTableFile(path, input.data);
  if (!loaded.ok()) {
    err << name << ": " << Safe(loaded.message) << '\n';
    return kExitUnusable;
  }
  return kExitDone;
}

// ---------------------------------------------------------------------------------------------
// The report as text

constexpr std::array<std::size_t, spreadma::kColumnCount> kWidths = {4,  11, 10, 10, 10,
                                                                     10, 10, 10, 9};
constexpr std::array<std::string_view, spreadma::kColumnCount> kHeadings = {
    "Row", "p", "d", "t", "r", "F", "X²", "z", "N"};

// A cell's text as the table shows it: p by the p rule, the others rounded to the column's
// decimals (halves to even) and written as number text without the leading blank.
std::string CellText(float v, int column) {
  if (v == BlankValue) return "";
  const std::optional<std::string> shown =
      spreadma::ShownNumber(v, column, spreadma::StandardDecimals()[column]);
  if (!shown) return spreadma::BareNumberText(v);  // too large to round: the number itself
  return !shown->empty() && (*shown)[0] == ' ' ? shown->substr(1) : *shown;
}

const char* Mark(std::int16_t flag) {
  return flag == spreadma::kTyped ? "*" : flag == spreadma::kDerived ? "+" : " ";
}

bool RowHoldsValue(const spreadma::ValueRow& row) {
  for (int c = kP; c <= kN; ++c) {
    if (row[c] != BlankValue) return true;
  }
  return false;
}

void AppendHeadings(std::string& out, bool labels) {
  PadLeft(out, kHeadings[0], kWidths[0]);
  for (int c = kP; c <= kN; ++c) {
    PadLeft(out, kHeadings[c], kWidths[c]);
    out += ' ';
  }
  if (labels) out += "  study";
  EndLine(out);
}

void AppendStudies(std::string& out, const Input& input, int& shown) {
  const bool labels = !input.labels.empty();
  const spreadma::TableData& data = input.data;
  for (int r = 1; r <= data.MaxRows(); ++r) {
    const std::string* label =
        labels && static_cast<std::size_t>(r) < input.labels.size() ? &input.labels[r] : nullptr;
    if (!RowHoldsValue(data.values[r]) && (label == nullptr || label->empty())) continue;
    ++shown;
    PadLeft(out, std::to_string(r), kWidths[0]);
    for (int c = kP; c <= kN; ++c) {
      PadLeft(out, CellText(data.values[r][c], c), kWidths[c]);
      out += Mark(data.origins[r][c]);
    }
    if (label != nullptr && !label->empty()) (out += "  ") += Cut(*label, 40);
    EndLine(out);
  }
}

void AppendResults(std::string& out, const spreadma::ResultTable& results) {
  static constexpr std::array<std::string_view, 3> kLabels = {" Wtd", "UWtd", "   N"};
  for (int k = 0; k < 3; ++k) {
    out += kLabels[k];
    for (int c = kP; c <= kN; ++c) {
      const float v = results[k][c];
      // The count line shows its p count as a whole number.
      const std::string text =
          k == 2 && c == kP && v != BlankValue ? CellText(v, kN) : CellText(v, c);
      PadLeft(out, text, kWidths[c]);
      out += ' ';
    }
    EndLine(out);
  }
}

// A study's name in the more results: its label, else "Study" and its row.
stats::RowNamer StudyNamer(const Input& input) {
  return [&input](int row) {
    const auto at = static_cast<std::size_t>(row);
    if (at < input.labels.size() && !input.labels[at].empty()) return Safe(input.labels[at]);
    return stats::DefaultRowName(row);
  };
}

std::string TextReport(const std::string& name, const Input& input,
                       const spreadma::ResultTable& results, const stats::MoreResults& more) {
  std::string out = "Ostrelan report of " + name + "\n\n";
  AppendHeadings(out, !input.labels.empty());
  int shown = 0;
  AppendStudies(out, input, shown);
  out += '\n';
  AppendResults(out, results);
  out += "\n* typed   + from means, S.D. and N or from counts   other numbers computed\n";
  out += std::to_string(shown) + (shown == 1 ? " study" : " studies") + " in a table of " +
         std::to_string(input.data.MaxRows()) + " rows\n\n";
  out += stats::MoreResultsReportText(more, StudyNamer(input));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The report as CSV

std::string CsvNumber(double v) {
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return "";
  return spreadma::BareNumberText(static_cast<float>(v));
}

void AppendCsvResults(std::string& out, const spreadma::ResultTable& results) {
  out += "result";
  for (int c = kP; c <= kN; ++c) (out += ',') += spreadma::CsvColumnName(c);
  out += "\r\n";
  static constexpr std::array<std::string_view, 3> kLabels = {"Wtd", "UWtd", "N"};
  for (int k = 0; k < 3; ++k) {
    out += kLabels[k];
    for (int c = kP; c <= kN; ++c) {
      out += ',';
      if (results[k][c] != BlankValue) out += CsvNumber(results[k][c]);
    }
    out += "\r\n";
  }
}

void AppendCsvStatistics(std::string& out, const stats::Heterogeneity& h) {
  out += "statistic,value,lower,upper,df,p,note\r\n";
  const std::string pooled_note =
      h.computed ? "" : "cannot be computed: fewer than 2 studies with r and N over 3";
  auto line = [&](std::string_view name, const std::string& value, const std::string& lower,
                  const std::string& upper, const std::string& df, const std::string& p,
                  const std::string& note) {
    out += name;
    for (const std::string* field : {&value, &lower, &upper, &df, &p}) (out += ',') += *field;
    out += ',';
    if (note.find(',') == std::string::npos) {
      out += note;
    } else {
      ((out += '"') += note) += '"';  // the notes hold no quotes
    }
    out += "\r\n";
  };
  const std::string none;
  line("k", std::to_string(h.k), none, none, none, none,
       h.left_out > 0 ? std::to_string(h.left_out) + " left out: N <= 3 or r = +-1" : none);
  auto pooled = [&](std::string_view name, const stats::PooledCorrelation& p) {
    if (!h.computed) return line(name, none, none, none, none, none, pooled_note);
    line(name, CsvNumber(p.r), CsvNumber(p.lower), CsvNumber(p.upper), none, none, none);
  };
  pooled("fixed_effect_r", h.fixed);
  pooled("random_effects_r", h.random);
  if (h.computed) {
    line("Q", CsvNumber(h.q), none, none, std::to_string(h.df), CsvNumber(h.q_p), none);
    line("I2", CsvNumber(h.i2), none, none, none, none, "per cent");
    line("tau2", CsvNumber(h.tau2), none, none, none, none, none);
  } else {
    for (std::string_view name : {"Q", "I2", "tau2"}) {
      line(name, none, none, none, none, none, pooled_note);
    }
  }
  if (h.fail_safe_computed) {
    line("fail_safe_N", std::to_string(h.fail_safe_n), none, none, none, none,
         "Rosenthal, one-tailed alpha .05, " + std::to_string(h.z_count) + " studies with z");
  } else {
    line("fail_safe_N", none, none, none, none, none,
         "cannot be computed: fewer than 2 studies with z");
  }
}

// The rows of the methods beyond heterogeneity, in the statistics table's columns (the studies
// a figure rests on end its note).
void AppendCsvMoreRows(std::string& out, const std::vector<stats::ResultRow>& rows) {
  for (const stats::ResultRow& row : rows) {
    out += row.statistic;
    for (const auto& field : {row.value, row.lower, row.upper, row.df, row.p}) {
      out += ',';
      if (field) out += CsvNumber(*field);
    }
    std::string note = Safe(row.note);
    if (row.k) note += (note.empty() ? "k = " : "; k = ") + std::to_string(*row.k);
    out += ',';
    if (note.find_first_of(",\"") == std::string::npos) {
      out += note;
    } else {
      std::string quoted = "\"";
      for (const char c : note) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += quoted + '"';
    }
    out += "\r\n";
  }
}

std::string CsvReport(const Input& input, const spreadma::ResultTable& results,
                      const stats::MoreResults& more) {
  std::string out = spreadma::StudiesCsvText(input.data, &input.labels);
  out += "\r\n";
  AppendCsvResults(out, results);
  out += "\r\n";
  AppendCsvStatistics(out, more.heterogeneity);
  AppendCsvMoreRows(out, stats::MoreResultRows(more, StudyNamer(input)));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The two modes

int UsageError(const std::string& mode, const std::string& what, std::ostream& err) {
  err << "ostrelan " << mode << ": " << Safe(what) << "\nTry 'ostrelan --help' for more.\n";
  return kExitUnusable;
}

int Report(const std::vector<std::string>& files, bool csv, std::ostream& out, std::ostream& err) {
  if (files.size() != 1) {
    return UsageError("report", files.empty() ? "no FILE given" : "one FILE only", err);
  }
  Input input;
  const int status = Load(files[0], input, err);
  if (status == kExitUnusable) return status;
  stats::NullReporter quiet;
  stats::CombineStudies(input.data.values, input.data.results, quiet);
  const stats::MoreResults more = stats::ComputeMoreResults(input.data.values);
  const std::string text = csv ? CsvReport(input, input.data.results, more)
                               : TextReport(Safe(files[0]), input, input.data.results, more);
  out << text;
  out.flush();
  if (!out) {
    err << "ostrelan report: the report could not be written\n";
    return kExitUnusable;
  }
  return status;
}

int Convert(const std::vector<std::string>& files, std::ostream& err) {
  if (files.size() != 2) return UsageError("convert", "give IN and OUT", err);
  Input input;
  const int status = Load(files[0], input, err);
  if (status == kExitUnusable) return status;
  const spreadma::FileResult saved =
      spreadma::IsCsvFileName(files[1])
          ? spreadma::SaveStudiesCsv(input.data, files[1], &input.labels)
          : spreadma::SaveTableFile(input.data, files[1]);
  if (!saved.ok()) {
    err << Safe(files[1]) << ": " << Safe(saved.message) << '\n';
    return kExitUnusable;
  }
  return status;
}

}  // namespace

int LoadStudies(const std::string& path, spreadma::TableData& data,
                std::vector<std::string>& labels, std::ostream& err) {
  Input input;
  const int status = Load(path, input, err);
  data = std::move(input.data);
  labels = std::move(input.labels);
  return status;
}

std::string SafeText(std::string_view text) { return Safe(text); }

bool IsReportCommand(std::string_view word) {
  return word == "report" || word == "convert";
}

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || !IsReportCommand(args[0])) return UsageError("", "no mode given", err);
  const std::string& mode = args[0];
  std::vector<std::string> files;
  bool csv = false, options_end = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (options_end || !IsOption(word)) {
      files.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--help" || word == "-h") {
      out << "Usage:\n" << kReportUsage;
      return kExitDone;
    } else if (word == "--csv" && mode == "report") {
      csv = true;
    } else {
      return UsageError(mode, "unknown option '" + word + "'", err);
    }
  }
  return mode == "report" ? Report(files, csv, out, err) : Convert(files, err);
}

}  // namespace ostrelan
