/*
 * Runs the further analyses on one table and gives their results in two forms, wrapped text lines
 * and ResultRow records. The study effects are computed once and shared by the methods; the z sums
 * and the p-curve read the table as well. Both forms mostly follow one pattern: a method's own
 * reason for having no result comes first, then a check for non-finite figures, and only then are
 * numbers formatted. MoreResultsText makes its fixed lines at construction and the lines of the
 * leave-one-out table on request.
 */
#include "spreadma/stats/more_results.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "spreadma/stats/method_text.h"
#include "spreadma/stats/probability.h"

namespace stats {
namespace {

constexpr std::size_t kWidth = 72;       // characters a line holds
constexpr std::size_t kLabelWidth = 19;  // the label column, as in the heterogeneity lines
constexpr std::size_t kNameWidth = 14;   // the study column of the leave-one-out table
constexpr std::size_t kNameInLine = 40;  // a study's name in a line of text, at most
const char* const kCannot = "cannot be computed: ";
const char* const kNotFinite = "the figures are not finite numbers";

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so "τ²" counts as 2
// although it takes 4 bytes.
std::size_t Chars(const std::string& s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The text padded with blanks (or cut) to exactly width characters.
std::string Fit(std::string s, std::size_t width) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The cut falls on the first byte of the character that is one too many, so a multibyte
    // character is never split: "τau" cut to 2 gives "τa".
    if (++chars > width) {
      s.resize(i);
      return s;
    }
  }
  // The loop has returned if chars went above width, so this difference cannot wrap below zero.
  return s.append(width - chars, ' ');
}

// The text cut to at most width characters.
std::string Cut(std::string s, std::size_t width) {
  // Fit would pad a short text with blanks, so only a text that is too long goes through it.
  return Chars(s) > width ? Fit(std::move(s), width) : s;
}

// True for an empty list, which the k0 rows of trim and fill rely on: their figure is a count and
// needs no check.
bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::string N4(double v) {
  return RoundedText(v, 4);
}

std::string P(double p) {
  std::string text = FormatP(static_cast<float>(p));
  return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

std::string Ci(double lower, double upper) {
  return "95% CI " + N4(lower) + " to " + N4(upper);
}

// Appends label + text, broken at blanks into lines of kWidth characters, the continuation
// lines indented to the text column.
void Add(std::vector<std::string>& lines, const std::string& label, const std::string& text) {
  // Fit also cuts, so a label needs to stay under kLabelWidth characters to keep a blank before
  // the text.
  std::string line = Fit(label, kLabelWidth) + text;
  const std::string indent(kLabelWidth, ' ');
  while (Chars(line) > kWidth) {
    // A blank at byte 72 leaves 72 bytes before it, so at most kWidth characters; multibyte
    // characters only make the line break earlier.
    std::size_t cut = line.rfind(' ', kWidth);  // a byte index; the text is mostly ASCII
    while (cut != std::string::npos && Chars(line.substr(0, cut)) > kWidth) {
      cut = line.rfind(' ', cut - 1);
    }
    // A blank this far left belongs to the label column, and breaking there would never end: with
    // a 60-character word after the label, the indented rest would be as long as before. Such a
    // word stays whole on a line that is too long. A cut further right makes the rest shorter each
    // time.
    if (cut == std::string::npos || cut <= kLabelWidth) break;
    // Where two blanks separate figures, a break at the second leaves the first at the end of this
    // line; MoreResultsReportText trims it.
    lines.push_back(line.substr(0, cut));
    line = indent + line.substr(cut + 1);
  }
  lines.push_back(line);
}

void Heading(std::vector<std::string>& lines, std::vector<std::size_t>& starts,
             const std::string& title) {
  lines.emplace_back();
  starts.push_back(lines.size());
  // The rule character takes three bytes, so the line is filled up by its count of characters, not
  // by its size.
  std::string heading = "── " + title + " ";
  while (Chars(heading) < kWidth) heading += "─";
  lines.push_back(heading);
}

void AddEgger(std::vector<std::string>& lines, const EggerTest& e) {
  if (!e.cannot.empty()) return Add(lines, "Egger's test", kCannot + e.cannot);
  if (!Finite({e.coefficient, e.se, e.t, e.p})) return Add(lines, "Egger's test", kNotFinite);
  Add(lines, "Egger's test",
      "intercept " + N4(e.coefficient) + "  SE " + N4(e.se) + "  t " + RoundedText(e.t, 3) +
          "  df " + std::to_string(e.df) + "  p " + P(e.p));
}

void AddBegg(std::vector<std::string>& lines, const BeggTest& b) {
  if (!b.cannot.empty()) return Add(lines, "Begg's rank test", kCannot + b.cannot);
  if (!Finite({b.tau, b.p})) return Add(lines, "Begg's rank test", kNotFinite);
  Add(lines, "Begg's rank test",
      "Kendall's τ " + N4(b.tau) + "  p " + P(b.p) +
          (b.exact ? "  (exact)" : "  (normal approximation)"));
}

// A k0 of 0 is a result like any other and still gives its line, beginning "0 filled on the".
void AddTrimFill(std::vector<std::string>& lines, const std::string& label, const TrimFill& t) {
  if (!t.cannot.empty()) return Add(lines, label, kCannot + t.cannot);
  const PooledCorrelation& f = t.filled;
  if (!Finite({f.r, f.lower, f.upper})) return Add(lines, label, kNotFinite);
  Add(lines, label,
      std::to_string(t.k0) + " filled on the " + (t.right ? "right" : "left") + ": r " + N4(f.r) +
          "  " + Ci(f.lower, f.upper));
}

void AddPrediction(std::vector<std::string>& lines, const StudyEffects& e) {
  // StudyEffects is read here through its pooled flag, so the reason is worded on the spot instead
  // of being taken from a cannot text.
  if (!e.pooled) return Add(lines, "Prediction r", std::string(kCannot) + FewerThan(2));
  if (!Finite({e.prediction_lower, e.prediction_upper})) {
    return Add(lines, "Prediction r", kNotFinite);
  }
  Add(lines, "Prediction r",
      N4(e.prediction_lower) + " to " + N4(e.prediction_upper) + "  (95%, DerSimonian-Laird)");
}

// Has two stages that can fail separately. Without an estimate one line gives the reason for both;
// with an estimate the τ² line stands, and a reason in cannot then concerns only the pooled r.
void AddReml(std::vector<std::string>& lines, const RemlResult& r) {
  if (!r.estimated) return Add(lines, "REML τ²", kCannot + r.cannot);
  Add(lines, "REML τ²",
      N4(r.tau2) + "  (" + std::to_string(r.iterations) + (r.iterations == 1 ? " step" : " steps") +
          (r.boundary ? ", at 0)" : ")"));
  if (!r.cannot.empty()) return Add(lines, "REML r, Knapp-H.", kCannot + r.cannot);
  if (!Finite({r.r, r.lower, r.upper, r.p})) return Add(lines, "REML r, Knapp-H.", kNotFinite);
  Add(lines, "REML r, Knapp-H.",
      N4(r.r) + "  " + Ci(r.lower, r.upper) + "  t df " + std::to_string(r.df) + "  p " + P(r.p));
}

void AddLeaveOneOut(std::vector<std::string>& lines, const LeaveOneOut& l, const RowNamer& name) {
  if (!l.cannot.empty()) return Add(lines, "Leave-one-out", kCannot + l.cannot);
  // An empty cannot means LeaveEachOut saw at least 3 studies and filled one row for each, so the
  // first row exists.
  double low = l.rows[0].random.r, high = low;
  for (const LeaveOneOutRow& row : l.rows) {
    low = std::min(low, row.random.r);
    high = std::max(high, row.random.r);
  }
  if (!Finite({low, high, l.change})) return Add(lines, "Leave-one-out", kNotFinite);
  Add(lines, "Leave-one-out", "random-effects r from " + N4(low) + " to " + N4(high));
  // l.most is an index into l.rows, while most.row is the row of the table and is what the namer
  // expects; blank or unusable table rows make the two drift apart.
  const LeaveOneOutRow& most = l.rows[l.most];
  // RoundedText writes a minus sign but no plus, so the plus is added here: a pooled r going from
  // .30 to .32 shows "+.02".
  Add(lines, "Most influential",
      Cut(name(most.row), kNameInLine) + ": without it r " + N4(most.random.r) + " (" +
          (l.change >= 0 ? "+" : "") + N4(l.change) + ")");
}

void AddPCurveTest(std::vector<std::string>& lines, const std::string& label, const PCurveTest& t) {
  if (!t.cannot.empty()) return Add(lines, label, kCannot + t.cannot);
  if (!Finite({t.z, t.p})) return Add(lines, label, kNotFinite);
  Add(lines, label,
      "Z " + RoundedText(t.z, 3) + "  p " + P(t.p) + "  (" + std::to_string(t.k) +
          (t.k == 1 ? " study)" : " studies)"));
}

void AddPCurve(std::vector<std::string>& lines, const PCurve& c) {
  // A reason in the full right-skew test stands for the whole section, including the reading help
  // below; otherwise each of the four tests gives its own line or reason.
  if (!c.right_full.cannot.empty()) return Add(lines, "p-curve", kCannot + c.right_full.cannot);
  AddPCurveTest(lines, "Right skew, full", c.right_full);
  AddPCurveTest(lines, "Right skew, half", c.right_half);
  AddPCurveTest(lines, "33% power, full", c.flat_full);
  AddPCurveTest(lines, "33% power, half", c.flat_half);
  // These lines bypass Add and are broken by hand, so each has to be kept within kWidth
  // characters.
  lines.push_back("Studies with t > 0 and p < .05 (two-tailed), t at N - 2 df. A small p");
  lines.push_back("of right skew: the studies hold evidence; a small p against 33% power:");
  lines.push_back("flatter than at 33% power, the evidence is inadequate.");
}

// The line of the leave-one-out table for one study.
std::string TableLine(const LeaveOneOutRow& row, const RowNamer& name) {
  // The columns start at characters 15, 22, 40 and 51 (14 + 1, then widths 7, 18 and 11). The
  // column heading in the MoreResultsText constructor is spaced by hand to match, so change both
  // together.
  const PooledCorrelation& p = row.random;
  if (!Finite({p.r, p.lower, p.upper, row.q, row.i2})) {
    return Fit(name(row.row), kNameWidth) + " " + kNotFinite;
  }
  return Fit(name(row.row), kNameWidth) + " " + Fit(N4(p.r), 7) +
         Fit(N4(p.lower) + " to " + N4(p.upper), 18) + Fit(RoundedText(row.q, 3), 11) +
         RoundedText(row.i2, 1) + " %";
}

// The result rows being made: a figure, or its "cannot be computed" with the reason.
struct RowList {
  std::vector<ResultRow> rows;
  // The figures keep the defaults of ResultRow and the reason goes into the note, so a failed
  // statistic still has its row.
  void Cannot(const char* statistic, const std::string& why) {
    ResultRow row;
    row.statistic = statistic;
    row.note = kCannot + why;
    rows.push_back(row);
  }
  // Adds the row when its figures are finite, else says they are not.
  void Add(ResultRow row, std::initializer_list<double> figures) {
    // Drops the whole row if one listed figure is not finite, so a good value is not shown beside
    // a broken limit or p.
    if (!Finite(figures)) return Cannot(row.statistic.c_str(), kNotFinite);
    rows.push_back(std::move(row));
  }
};

void AddBiasRows(RowList& rows, const MoreResults& m) {
  const EggerTest& e = m.egger;
  if (!e.cannot.empty()) {
    for (const char* statistic : {"egger_intercept", "egger_se", "egger_t"}) {
      rows.Cannot(statistic, e.cannot);
    }
  } else {
    rows.Add({.statistic = "egger_intercept",
              .value = e.coefficient,
              .df = e.df,
              .p = e.p,
              .k = e.k,
              .note = "asymmetry"},
             {e.coefficient, e.p});
    // Each row is checked only for figures it carries: an infinite t turns egger_t into a "cannot"
    // row, while the standard error can still be given.
    rows.Add({.statistic = "egger_se", .value = e.se, .k = e.k}, {e.se});
    rows.Add({.statistic = "egger_t", .value = e.t, .df = e.df, .p = e.p, .k = e.k}, {e.t, e.p});
  }
  const BeggTest& b = m.begg;
  if (!b.cannot.empty()) {
    rows.Cannot("begg_kendall_tau", b.cannot);
  } else {
    rows.Add({.statistic = "begg_kendall_tau",
              .value = b.tau,
              .p = b.p,
              .k = b.k,
              .note = b.exact ? "exact" : "normal approximation"},
             {b.tau, b.p});
  }
  // Pairs each name with a pointer, so the results are not copied into the list; both models then
  // yield the same two statistics under their own names.
  for (const auto& [model, t] :
       {std::pair{"fixed", &m.trim_fixed}, std::pair{"random", &m.trim_random}}) {
    const std::string k0 = std::string("trim_fill_") + model + "_k0";
    const std::string r = std::string("trim_fill_") + model + "_r";
    if (!t->cannot.empty()) {
      rows.Cannot(k0.c_str(), t->cannot);
      rows.Cannot(r.c_str(), t->cannot);
      continue;
    }
    const std::string side = t->right ? "right" : "left";
    rows.Add({.statistic = k0, .value = t->k0, .k = t->k, .note = "missing on the " + side}, {});
    const PooledCorrelation& f = t->filled;
    // k counts the filled studies here but not in the k0 row: 10 studies with 2 filled give 10
    // there and 12 here.
    rows.Add({.statistic = r,
              .value = f.r,
              .lower = f.lower,
              .upper = f.upper,
              .k = t->k + t->k0,
              .note = std::to_string(t->k0) + " filled on the " + side},
             {f.r, f.lower, f.upper});
  }
}

void AddRobustnessRows(RowList& rows, const MoreResults& m, const RowNamer& name) {
  const StudyEffects& fx = m.effects;
  if (!fx.pooled) {
    rows.Cannot("prediction_r", FewerThan(2));
  } else {
    // The value is the random-effects r, around which the interval lies; the text line gives the
    // two limits alone.
    rows.Add({.statistic = "prediction_r",
              .value = fx.random.r,
              .lower = fx.prediction_lower,
              .upper = fx.prediction_upper,
              .k = static_cast<int>(fx.studies.size()),
              .note = "DerSimonian-Laird"},
             {fx.random.r, fx.prediction_lower, fx.prediction_upper});
  }
  const RemlResult& r = m.reml;
  if (!r.estimated) {
    rows.Cannot("reml_tau2", r.cannot);
    rows.Cannot("reml_knapp_hartung_r", r.cannot);
  } else {
    rows.Add({.statistic = "reml_tau2",
              .value = r.tau2,
              .k = r.k,
              .note = std::to_string(r.iterations) + " Fisher scoring steps"},
             {r.tau2});
    // The τ² row above stays valid when only the Knapp-Hartung step has no result.
    if (!r.cannot.empty()) {
      rows.Cannot("reml_knapp_hartung_r", r.cannot);
    } else {
      rows.Add({.statistic = "reml_knapp_hartung_r",
                .value = r.r,
                .lower = r.lower,
                .upper = r.upper,
                .df = r.df,
                .p = r.p,
                .k = r.k},
               {r.r, r.lower, r.upper, r.p});
    }
  }
  const LeaveOneOut& l = m.leave_one_out;
  // Has to come before the indexing below, because rows is empty when there is a reason.
  if (!l.cannot.empty()) return rows.Cannot("leave_one_out_most_influential_r", l.cannot);
  const PooledCorrelation& p = l.rows[l.most].random;
  // Each refit leaves one study out, so k is one less than the number of rows: 11 for 12 studies.
  rows.Add({.statistic = "leave_one_out_most_influential_r",
            .value = p.r,
            .lower = p.lower,
            .upper = p.upper,
            .k = static_cast<int>(l.rows.size()) - 1,
            .note = "without " + name(l.rows[l.most].row)},
           {p.r, p.lower, p.upper});
}

// Unlike the text section, which can shrink to one line, this gives each of the four tests its own
// row or reason.
void AddPCurveRows(RowList& rows, const PCurve& c) {
  for (const auto& [statistic, t] : {std::pair{"pcurve_right_skew_full_z", &c.right_full},
                                     std::pair{"pcurve_right_skew_half_z", &c.right_half},
                                     std::pair{"pcurve_flat_33_full_z", &c.flat_full},
                                     std::pair{"pcurve_flat_33_half_z", &c.flat_half}}) {
    if (!t->cannot.empty()) {
      rows.Cannot(statistic, t->cannot);
    } else {
      rows.Add({.statistic = statistic, .value = t->z, .p = t->p, .k = t->k}, {t->z, t->p});
    }
  }
}

}  // namespace

MoreResults ComputeMoreResults(const spreadma::ValueTable& values) {
  MoreResults m;
  // Has to come first, as nearly all steps below read these effects; sharing them also makes the
  // methods agree on which studies are usable.
  m.effects = ComputeStudyEffects(values);
  m.heterogeneity = HeterogeneityOf(m.effects, values);
  m.egger = Egger(m.effects);
  m.begg = BeggMazumdar(m.effects);
  m.trim_fixed = TrimAndFill(m.effects, PoolModel::kFixed);
  m.trim_random = TrimAndFill(m.effects, PoolModel::kDerSimonianLaird);
  m.leave_one_out = LeaveEachOut(m.effects);
  m.reml = Reml(m.effects);
  m.pcurve = ComputePCurve(values);
  return m;
}

std::string DefaultRowName(int row) {
  return "Study " + std::to_string(row);
}

MoreResultsText::MoreResultsText(const MoreResults& results, RowNamer name)
    : results_(results), name_(std::move(name)) {
  // Only Heading adds to starts_ here, so these opening lines have no entry in it.
  fixed_ = HeterogeneityLines(results.heterogeneity);
  fixed_.emplace_back();
  fixed_.push_back("Wtd of F3 is Stouffer's z weighted by N - 2, turned into r; the fixed-");
  fixed_.push_back("and random-effects r pool Fisher's z of r by inverse variance.");
  Heading(fixed_, starts_, "Publication bias");
  AddEgger(fixed_, results.egger);
  AddBegg(fixed_, results.begg);
  AddTrimFill(fixed_, "Trim and fill, FE", results.trim_fixed);
  AddTrimFill(fixed_, "Trim and fill, RE", results.trim_random);
  Heading(fixed_, starts_, "Robustness");
  AddPrediction(fixed_, results.effects);
  AddReml(fixed_, results.reml);
  // Uses the member name_, since the parameter name was moved from in the initializer list.
  AddLeaveOneOut(fixed_, results.leave_one_out, name_);
  Heading(fixed_, starts_, "p-curve");
  AddPCurve(fixed_, results.pcurve);
  if (results.leave_one_out.cannot.empty()) {
    Heading(fixed_, starts_, "Leave-one-out, random effects without each study");
    // Has to remain the last fixed line: Line places the table rows directly after fixed_.
    fixed_.push_back(Fit("Left out", kNameWidth) + " r      95% CI            Q          I²");
    table_lines_ = results.leave_one_out.rows.size();
  }
}

std::vector<ResultRow> MoreResultRows(const MoreResults& m, const RowNamer& name) {
  // Every statistic yields a row with or without a result, so the list has the same 16 statistics
  // in the same order for any table.
  RowList rows;
  AddBiasRows(rows, m);
  AddRobustnessRows(rows, m, name);
  AddPCurveRows(rows, m.pcurve);
  // A member of a local object is not moved by a plain return, so the move is spelled out to avoid
  // copying the rows.
  return std::move(rows.rows);
}

std::string MoreResultsText::Line(std::size_t i) const {
  if (i < fixed_.size()) return fixed_[i];
  return TableLine(results_.leave_one_out.rows[i - fixed_.size()], name_);
}

std::string MoreResultsReportText(const MoreResults& results, const RowNamer& name) {
  const MoreResultsText text(results, name);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The blank separator lines stay, each as a bare newline.
    std::string line = text.Line(i);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    (out += line) += '\n';
  }
  return out;
}

}  // namespace stats
