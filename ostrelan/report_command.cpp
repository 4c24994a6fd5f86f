/*
 * Runs the report and convert modes: reads a study table, then prints it with its results or saves
 * it under another name. RunReportCommand sorts the words into file names and a report form, and
 * Report or Convert hands the input name to Load, which picks the CSV or the data file reader by
 * that name. Report then fills the combined results, computes the further ones and builds the
 * whole text before writing any of it. An unusable input ends the run, while refused entries let
 * the work go on and come back as the exit status once the output is written.
 */
#include "ostrelan/report_command.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include "console/dos_files.h"
#include "ostrelan/report_outputs.h"
#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/row_text.h"
#include "spreadma/data/table_file.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/csv_import.h"
#include "spreadma/stats/heterogeneity.h"
#include "spreadma/stats/more_results.h"
#include "spreadma/stats/probability.h"
#include "spreadma/stats/progress.h"
#include "spreadma/study_label.h"
#include "spreadma/table_view.h"

namespace ostrelan {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kP;

// ---------------------------------------------------------------------------------------------
// Safe text: bytes from files and the command line never reach a terminal as control codes.

// The text with every control character and every byte that is not UTF-8 replaced by '?'.
std::string Safe(std::string_view s) {
  return spreadma::PrintableText(s);
}

// The number of characters of a UTF-8 text.
std::size_t Width(std::string_view s) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character already counted, so they add nothing: "X²" is
  // three bytes but counts 2.
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A safe text cut to at most `width` characters.
std::string Cut(std::string_view s, std::size_t width) {
  std::string safe = Safe(s);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if ((static_cast<unsigned char>(safe[i]) & 0xC0) == 0x80) continue;
    // The cut falls only where a new character starts, so none is split: with width 40 the text
    // ends where the 41st would begin, and a text of exactly 40 stays whole.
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

// Sets text flush right in a field of width characters, measured with Width because padding by
// bytes would shift the columns after a non-ASCII text. A text wider than its field goes in whole
// and pushes the rest of the line to the right.
void PadLeft(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t w = Width(text);
  if (w < width) out.append(width - w, ' ');
  out += text;
}

// ---------------------------------------------------------------------------------------------
// Loading

struct Input {
  spreadma::TableData data;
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
  // The import may list fewer notes than it counted: with 130 counted and 100 listed, the closing
  // line speaks of 30 more.
  const int unlisted = import.notes_total - static_cast<int>(import.notes.size());
  if (unlisted > 0) err << name << ": " << unlisted << " more remarks not listed\n";
}

// Reads FILE (a CSV file or a data file) into input; returns the exit status so far.
int Load(const std::string& path, Input& input, std::ostream& err) {
  const std::string name = Safe(path);
  // A save of it killed part-way may have left it torn: never read without the user's word.
  const std::vector<std::string> copies = console::FindInterruptedSaves(path);
  if (!copies.empty()) {
    err << name << ": an interrupted save left a copy of its old contents (" << Safe(copies.front())
        << "); open it in ostrelan to restore the old file or keep this one\n";
    return 2;
  }
  if (spreadma::IsCsvFileName(path)) {
    const stats::ImportResult import = stats::ImportStudiesCsvFile(path, input.data);
    if (!import.ok()) {
      err << name;
      if (import.line > 0) err << ':' << import.line;
      err << ": " << Safe(import.message) << '\n';
      return kExitUnusable;
    }
    PrintNotes(name, import, err);
    // The accepted entries are already in input.data here, which is why a refusal has a status of
    // its own and is not kExitUnusable.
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

// The mark takes exactly one place even when there is nothing to mark; the headings and result
// lines add a blank there to stay in line with the study rows.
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
  const spreadma::TableData& data = input.data;
  for (int r = 1; r <= data.MaxRows(); ++r) {
    const std::string_view label = data.LabelOf(r);
    // A row with a label but no numbers is still listed and counted. Only a row with neither is
    // passed over, so the printed row numbers may have gaps.
    if (!RowHoldsValue(data.values[r]) && label.empty()) continue;
    ++shown;
    PadLeft(out, std::to_string(r), kWidths[0]);
    for (int c = kP; c <= kN; ++c) {
      PadLeft(out, CellText(data.values[r][c], c), kWidths[c]);
      out += Mark(data.origins[r][c]);
    }
    if (!label.empty()) (out += "  ") += Cut(label, 40);
    EndLine(out);
  }
}

// Takes the rows of results in the order of kLabels. Each label is four characters, the width of
// the row number column, so the values fall under their headings.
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

// A study's name in the more results: its label, or "row N" when it has none.
stats::RowNamer StudyNamer(const Input& input) {
  // The namer keeps a reference to input, so it must not be used after input is gone; the callers
  // here pass it straight into a call.
  return [&input](int row) { return Safe(spreadma::StudyName(input.data, row)); };
}

// The result rows of the report: the combined lines and heterogeneity, then every further
// method's rows.
std::vector<ResultRow> AllResultRows(const Input& input, const stats::MoreResults& more) {
  // Reads the combined lines from the table itself, so CombineStudies must have filled
  // data.results before this is called.
  std::vector<ResultRow> rows = ReportResultRows(input.data.results, more.heterogeneity);
  for (const stats::ResultRow& r : stats::MoreResultRows(more, StudyNamer(input))) {
    rows.push_back({r.statistic, r.value, r.lower, r.upper, r.df, r.p, r.k, r.note, ""});
  }
  return rows;
}

std::string TextReport(const std::string& name, const Input& input,
                       const spreadma::ResultTable& results, const stats::MoreResults& more) {
  std::string out = "Ostrelan report of " + name + "\n\n";
  AppendHeadings(out, input.data.HasLabels());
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
// The two modes

int UsageError(const std::string& mode, const std::string& what, std::ostream& err) {
  err << "ostrelan " << mode << ": " << Safe(what) << "\nTry 'ostrelan --help' for more.\n";
  return kExitUnusable;
}

// The forms of the report.
enum class Form { kText, kCsv, kResults, kJson };

int Report(const std::vector<std::string>& files, Form form, std::ostream& out, std::ostream& err) {
  if (files.size() != 1) {
    return UsageError("report", files.empty() ? "no FILE given" : "one FILE only", err);
  }
  Input input;
  const int status = Load(files[0], input, err);
  if (status == kExitUnusable) return status;
  stats::NullReporter quiet;
  // Fills data.results, which the text form and AllResultRows read below, so it has to come before
  // the choice of form.
  stats::CombineStudies(input.data.values, input.data.results, quiet);
  const stats::MoreResults more = stats::ComputeMoreResults(input.data.values);
  std::string text;
  switch (form) {
    case Form::kText:
      text = TextReport(Safe(files[0]), input, input.data.results, more);
      break;
    case Form::kCsv:
      text = StudiesReportCsvText(input.data);
      break;
    case Form::kResults:
      text = ResultsCsvText(AllResultRows(input, more));
      break;
    case Form::kJson:
      text = ReportJsonText(Safe(files[0]), input.data, AllResultRows(input, more));
      break;
  }
  out << text;
  // Output may be buffered, so the flush comes before the test: a full disk or a closed pipe may
  // show itself only when the bytes are passed on.
  out.flush();
  if (!out) {
    err << "ostrelan report: the report could not be written\n";
    return kExitUnusable;
  }
  return status;
}

// Each name is judged by itself, so CSV to CSV or data file to data file also works. No save is
// started until IN has loaded. Refused entries do not prevent it: the accepted part is saved and
// the status is 1.
int Convert(const std::vector<std::string>& files, std::ostream& err) {
  if (files.size() != 2) return UsageError("convert", "give IN and OUT", err);
  Input input;
  const int status = Load(files[0], input, err);
  if (status == kExitUnusable) return status;
  const spreadma::FileResult saved = spreadma::IsCsvFileName(files[1])
                                         ? spreadma::SaveStudiesCsv(input.data, files[1])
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
  // Both outputs are overwritten whatever the status, so a caller has to look at the status before
  // using them. The labels are taken from data because input.data has been moved from.
  data = std::move(input.data);
  labels = data.LabelsByRow();
  return status;
}

std::string SafeText(std::string_view text) {
  return Safe(text);
}

bool IsReportCommand(std::string_view word) {
  return word == "report" || word == "convert";
}

int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || !IsReportCommand(args[0])) return UsageError("", "no mode given", err);
  const std::string& mode = args[0];
  std::vector<std::string> files;
  Form form = Form::kText;
  bool options_end = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // After "--" every word is a file name, so "report -- -x.csv" reads a file called -x.csv. A
    // lone "-" counts as a file name too.
    if (options_end || !IsOption(word)) {
      files.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--help" || word == "-h") {
      // Help wins as soon as it is met: nothing is loaded, whatever files were named before it,
      // but a bad option further left is reported first.
      out << "Usage:\n" << kReportUsage;
      return kExitDone;
    } else if ((word == "--csv" || word == "--results" || word == "--json") && mode == "report") {
      // A form other than kText means one was already chosen, so a second form option is refused
      // even if it repeats the first. With convert these words fall through to the unknown option
      // error.
      if (form != Form::kText) return UsageError(mode, "one of --csv, --results, --json", err);
      form = word == "--csv" ? Form::kCsv : word == "--results" ? Form::kResults : Form::kJson;
    } else {
      return UsageError(mode, "unknown option '" + word + "'", err);
    }
  }
  return mode == "report" ? Report(files, form, out, err) : Convert(files, err);
}

}  // namespace ostrelan
