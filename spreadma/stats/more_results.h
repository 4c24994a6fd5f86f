// The more results as a whole, for the window of F6, its print-out and the report: every method
// computed once from the table, and its text, section by section. The leave-one-out table has a
// line per study and is built line by line on request, so a large table opens at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "spreadma/data/table_data.h"
#include "spreadma/stats/bias.h"
#include "spreadma/stats/heterogeneity.h"
#include "spreadma/stats/leave_one_out.h"
#include "spreadma/stats/pcurve.h"
#include "spreadma/stats/reml.h"
#include "spreadma/stats/study_effects.h"
#include "spreadma/stats/trim_fill.h"

namespace stats {

struct MoreResults {
  StudyEffects effects;
  Heterogeneity heterogeneity;
  EggerTest egger;
  BeggTest begg;
  TrimFill trim_fixed, trim_random;
  LeaveOneOut leave_one_out;
  RemlResult reml;
  PCurve pcurve;
};

// Every method over study rows 1 to the end of values.
MoreResults ComputeMoreResults(const spreadma::ValueTable& values);

// The name of a table row in the text ("Study 3" unless the caller names rows otherwise).
using RowNamer = std::function<std::string(int row)>;
std::string DefaultRowName(int row);

// One figure of the results as a row of the report's tables; a figure without a number is
// empty and the note says why.
struct ResultRow {
  std::string statistic = {};
  std::optional<double> value = {}, lower = {}, upper = {}, df = {}, p = {};
  std::optional<int> k = {};
  std::string note = {};
};

// The rows of the methods beyond the pooled estimates and heterogeneity (bias, robustness,
// p-curve), every number finite.
std::vector<ResultRow> MoreResultRows(const MoreResults& results, const RowNamer& name);

// The text of the more results (UTF-8, lines of at most 72 characters): the pooled results and
// heterogeneity first, as the lines of HeterogeneityLines, then the sections on bias,
// robustness and p-curve, then the leave-one-out table of every study.
class MoreResultsText {
 public:
  MoreResultsText(const MoreResults& results, RowNamer name);

  std::size_t size() const { return fixed_.size() + table_lines_; }
  std::string Line(std::size_t i) const;  // i < size()
  // The index of each section's heading line, in order.
  const std::vector<std::size_t>& SectionStarts() const { return starts_; }

 private:
  const MoreResults& results_;
  RowNamer name_;
  std::vector<std::string> fixed_;
  std::size_t table_lines_ = 0;
  std::vector<std::size_t> starts_;
};

// The whole text, each line ended by '\n', for the report.
std::string MoreResultsReportText(const MoreResults& results, const RowNamer& name);

}  // namespace stats
