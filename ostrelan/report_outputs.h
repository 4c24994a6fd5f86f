// The machine-readable outputs of `ostrelan report`: one table or one document each, for R,
// Python and spreadsheets.
//   --csv      one line per study: row, study, the further columns, the eight statistics and
//              their origins, then yi (Fisher's z of r) and vi (1 / (N - 3))
//   --results  statistic,value,lower,upper,df,p,k,note: the combined lines, then every further
//              result
//   --json     {"file", "studies": [...], "results": [...]} with the same result rows
// Study cells keep their single-precision number texts; every further result is written in full
// double precision (the shortest text that reads back exactly). Texts from files are printable
// (labels are made so on import; names and notes here again), so no output carries a control
// character.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadma/data/table_model.h"
#include "spreadma/stats/heterogeneity.h"

namespace ostrelan {

// One row of the results: a figure with the fields that apply to it (the others stay empty).
struct ResultRow {
  std::string statistic;
  std::optional<double> value, lower, upper, df, p;
  std::optional<int> k;
  std::string note;
  // When not empty, written as the value instead of `value` (a single-precision cell of the
  // result lines, kept as its number text).
  std::string value_text;
};

// The result rows of a report: the result lines as "Wtd p" ... "Wtd N", "UWtd p" ..., "N p" ...
// (value only, empty where the line has none), then the pooled r (fixed and random effects), Q,
// I², τ² and the fail-safe N. Later sections append their rows to this list.
std::vector<ResultRow> ReportResultRows(const spreadma::ResultTable& results,
                                        const stats::Heterogeneity& h);

// The shortest text that reads back as exactly this double ("" when it is not finite).
std::string ShortestText(double value);

// The --results table of the rows; lines end in CR LF.
std::string ResultsCsvText(const std::vector<ResultRow>& rows);

// The --csv table of the studies: every study row that holds a value, a flag or a text.
std::string StudiesReportCsvText(const spreadma::TableData& data);

// The --json document: the file's name, its studies and the result rows; empty cells are null.
std::string ReportJsonText(std::string_view file, const spreadma::TableData& data,
                           const std::vector<ResultRow>& rows);

}  // namespace ostrelan
