/*
 * Turns the study table and its result rows into CSV or JSON text. ReportResultRows starts a list
 * of results, to which a caller can add further rows; ResultsCsvText and ReportJsonText print such
 * a list, the latter together with the studies, and StudiesReportCsvText prints the studies alone.
 * Blank and non-finite numbers become an empty text in the helpers, which stays an empty field in
 * CSV and turns into null in JSON. The functions only build strings and row lists; writing them
 * out is left to the caller.
 */
#include "ostrelan/report_outputs.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/row_text.h"

namespace ostrelan {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kP;
using spreadma::kR;

// Compares byte by byte without regard to case. The casts matter because tolower is undefined for
// most negative values, which a plain char holding a non-ASCII byte can have.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The report writes its own yi and vi: further columns of those names are left out of --csv.
bool IsOwnColumn(std::string_view name) {
  return SameLetters(name, "yi") || SameLetters(name, "vi");
}

std::string CellText(float v) {
  return v == BlankValue || !std::isfinite(v) ? std::string() : spreadma::BareNumberText(v);
}

// A cell's number text as a JSON number (".5" becomes "0.5", "-.5" "-0.5").
std::string JsonNumber(const std::string& text) {
  if (text.empty()) return "null";
  if (text[0] == '.') return "0" + text;
  if (text.size() > 1 && text[0] == '-' && text[1] == '.') return "-0" + text.substr(1);
  return text;
}

// A blank computed cell has no origin, but a typed or dialog cell is named even when its value is
// blank. An unknown flag is shown as its number and not dropped.
std::string OriginText(std::int16_t flag, float value) {
  switch (flag) {
    case spreadma::kComputed:
      return value != BlankValue ? "computed" : "";
    case spreadma::kTyped:
      return "typed";
    case spreadma::kDerived:
      return "dialog";
    default:
      return std::to_string(flag);
  }
}

std::string Optional(const std::optional<double>& v) {
  return v ? ShortestText(*v) : std::string();
}

void AppendJsonString(std::string& out, std::string_view raw) {
  const std::string text = spreadma::PrintableText(raw);
  out += '"';
  for (const char c : text) {
    // PrintableText has already replaced the control characters, so the quote and the backslash
    // are the only ones left that JSON requires to be escaped.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// The fields of a study row that are not empty, for yi and vi: r strictly between -1 and 1
// and N over 3.
bool HasEffect(const spreadma::ValueRow& row) {
  // The bounds keep both effect formulas finite: r of 1 or -1 has an infinite atanh, and N of 3
  // would make 1 / (N - 3) a division by zero.
  return row[kR] != BlankValue && row[kN] != BlankValue && std::fabs(row[kR]) < 1 && row[kN] > 3;
}

void AppendPooled(std::vector<ResultRow>& rows, const char* name, const stats::PooledCorrelation& p,
                  const stats::Heterogeneity& h, const std::string& none) {
  // Without a result the row still goes in, with the study count and the reason as its note, so a
  // reader finds the statistic whether or not it could be computed.
  ResultRow row{name, {}, {}, {}, {}, {}, h.k, none, ""};
  if (h.computed) row = {name, p.r, p.lower, p.upper, {}, {}, h.k, "95% CI", ""};
  rows.push_back(row);
}

}  // namespace

std::string ShortestText(double value) {
  if (!std::isfinite(value)) return "";
  char text[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double,
  // whatever the locale: 0.1 gives "0.1". The buffer is longer than any double needs in this form,
  // so the error code is not looked at.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::vector<ResultRow> ReportResultRows(const spreadma::ResultTable& results,
                                        const stats::Heterogeneity& h) {
  std::vector<ResultRow> rows;
  static constexpr std::array<const char*, 3> kLines = {"Wtd", "UWtd", "N"};
  for (int k = 0; k < 3; ++k) {
    for (int c = kP; c <= kN; ++c) {
      ResultRow row;
      row.statistic = std::string(kLines[k]) + " " + std::string(spreadma::CsvColumnName(c));
      // The cell goes in as text and not as value: a float widened to double would show its
      // rounding, 0.1f coming out as 0.10000000149011612.
      row.value_text = CellText(results[k][c]);
      rows.push_back(row);
    }
  }
  const std::string none =
      h.computed ? "" : "cannot be computed: fewer than 2 studies with r and N over 3";
  AppendPooled(rows, "fixed_effect_r", h.fixed, h, none);
  AppendPooled(rows, "random_effects_r", h.random, h, none);
  if (h.computed) {
    rows.push_back({"Q", h.q, {}, {}, static_cast<double>(h.df), h.q_p, h.k, "", ""});
    rows.push_back({"I2", h.i2, {}, {}, {}, {}, h.k, "per cent", ""});
    rows.push_back({"tau2", h.tau2, {}, {}, {}, {}, h.k, "", ""});
  } else {
    for (const char* name : {"Q", "I2", "tau2"})
      rows.push_back({name, {}, {}, {}, {}, {}, h.k, none, ""});
  }
  if (h.left_out > 0) {
    rows.push_back({"left_out",
                    static_cast<double>(h.left_out),
                    {},
                    {},
                    {},
                    {},
                    {},
                    "studies with r and N not used: N <= 3 or r = +-1",
                    ""});
  }
  // Fail-safe N rests on the studies with z and not on those behind the pooled r, so it is tested
  // apart from h.computed and its k is z_count.
  if (h.fail_safe_computed) {
    rows.push_back({"fail_safe_N",
                    h.fail_safe_n,
                    {},
                    {},
                    {},
                    {},
                    h.z_count,
                    "Rosenthal, one-tailed alpha .05, studies with z",
                    ""});
  } else {
    rows.push_back({"fail_safe_N",
                    {},
                    {},
                    {},
                    {},
                    {},
                    h.z_count,
                    "cannot be computed: fewer than 2 studies with z",
                    ""});
  }
  return rows;
}

std::string ResultsCsvText(const std::vector<ResultRow>& rows) {
  std::string out = "statistic,value,lower,upper,df,p,k,note\r\n";
  for (const ResultRow& row : rows) {
    spreadma::AppendCsvText(out, spreadma::PrintableText(row.statistic));
    out += ',';
    out += row.value_text.empty() ? Optional(row.value) : row.value_text;
    for (const auto* field : {&row.lower, &row.upper, &row.df, &row.p})
      (out += ',') += Optional(*field);
    out += ',';
    if (row.k) out += std::to_string(*row.k);
    out += ',';
    spreadma::AppendCsvText(out, spreadma::PrintableText(row.note));
    out += "\r\n";
  }
  return out;
}

std::string StudiesReportCsvText(const spreadma::TableData& data) {
  std::string out = "row,study";
  std::vector<std::size_t> extras;
  for (std::size_t i = 0; i < data.extra_names.size(); ++i) {
    if (IsOwnColumn(data.extra_names[i])) continue;
    // Keeps the positions of the printed columns so that the rows below make the same choice as
    // the heading: the names year, YI, country give 0 and 2.
    extras.push_back(i);
    spreadma::AppendCsvText(out += ',', spreadma::PrintableText(data.extra_names[i]));
  }
  for (int c = kP; c <= kN; ++c) (out += ',') += spreadma::CsvColumnName(c);
  for (int c = kP; c <= kN; ++c) ((out += ',') += spreadma::CsvColumnName(c)) += "_origin";
  out += ",yi,vi\r\n";
  for (int r = 1; r <= data.MaxRows(); ++r) {
    if (!data.RowHoldsStudy(r)) continue;
    const spreadma::ValueRow& row = data.values[static_cast<std::size_t>(r)];
    const spreadma::RowText* text = data.TextOf(r);
    out += std::to_string(r) + ',';
    spreadma::AppendCsvText(out, spreadma::PrintableText(data.LabelOf(r)));
    for (const std::size_t i : extras) {
      out += ',';
      // The comma is written even when the row has no texts; otherwise the later fields would move
      // to the left.
      if (text != nullptr) spreadma::AppendCsvText(out, spreadma::PrintableText(text->Extra(i)));
    }
    for (int c = kP; c <= kN; ++c) (out += ',') += CellText(row[c]);
    for (int c = kP; c <= kN; ++c) {
      (out += ',') += OriginText(data.origins[static_cast<std::size_t>(r)][c], row[c]);
    }
    if (HasEffect(row)) {
      // yi is Fisher's z of r and vi its sampling variance: r = .5 with N = 28 gives atanh(.5),
      // about 0.549, and 1 / 25 = 0.04. Both cells are widened to double before the arithmetic.
      const double r_value = row[kR], n = row[kN];
      out += ',' + ShortestText(std::atanh(r_value)) + ',' + ShortestText(1.0 / (n - 3.0));
    } else {
      out += ",,";
    }
    out += "\r\n";
  }
  return out;
}

// One study as a JSON object.
void AppendJsonStudy(std::string& out, const spreadma::TableData& data, int r) {
  // Writes the same keys for each study, with null where there is no value. Further columns named
  // yi or vi stay in here, unlike in the CSV, since they are nested under "columns" and clash with
  // nothing.
  const spreadma::ValueRow& row = data.values[static_cast<std::size_t>(r)];
  const spreadma::OriginRow& origins = data.origins[static_cast<std::size_t>(r)];
  const spreadma::RowText* text = data.TextOf(r);
  out += "{\"row\": " + std::to_string(r) + ", \"study\": ";
  if (data.LabelOf(r).empty()) {
    out += "null";
  } else {
    AppendJsonString(out, data.LabelOf(r));
  }
  out += ", \"columns\": {";
  for (std::size_t i = 0; i < data.extra_names.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonString(out, data.extra_names[i]);
    out += ": ";
    const std::string_view value = text != nullptr ? text->Extra(i) : std::string_view();
    if (value.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, value);
    }
  }
  out += '}';
  for (int c = kP; c <= kN; ++c) {
    const std::string name(spreadma::CsvColumnName(c));
    out += ", \"" + name + "\": " + JsonNumber(CellText(row[c]));
    const std::string origin = OriginText(origins[c], row[c]);
    out += ", \"" + name + "_origin\": ";
    if (origin.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, origin);
    }
  }
  out += '}';
}

void AppendJsonResult(std::string& out, const ResultRow& row) {
  out += "{\"statistic\": ";
  AppendJsonString(out, row.statistic);
  // JSON has no NaN or infinity, so a number that ShortestText leaves empty is written as null,
  // just like a missing one.
  auto number = [&out](const char* name, const std::optional<double>& v) {
    out += std::string(", \"") + name + "\": ";
    const std::string text = v ? ShortestText(*v) : std::string();
    out += text.empty() ? "null" : text;
  };
  if (!row.value_text.empty()) {
    out += ", \"value\": " + JsonNumber(row.value_text);
  } else {
    number("value", row.value);
  }
  number("lower", row.lower);
  number("upper", row.upper);
  number("df", row.df);
  number("p", row.p);
  out += ", \"k\": " + (row.k ? std::to_string(*row.k) : std::string("null"));
  out += ", \"note\": ";
  if (row.note.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, row.note);
  }
  out += '}';
}

std::string ReportJsonText(std::string_view file, const spreadma::TableData& data,
                           const std::vector<ResultRow>& rows) {
  std::string out = "{\"file\": ";
  AppendJsonString(out, file);
  out += ",\n\"studies\": [";
  bool first = true;
  for (int r = 1; r <= data.MaxRows(); ++r) {
    if (!data.RowHoldsStudy(r)) continue;
    // The separator goes before each item but the first, so skipped rows leave no stray comma and
    // a table without studies gives an empty array.
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendJsonStudy(out, data, r);
  }
  out += "],\n\"results\": [";
  first = true;
  for (const ResultRow& row : rows) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendJsonResult(out, row);
  }
  out += "]}\n";
  return out;
}

}  // namespace ostrelan
