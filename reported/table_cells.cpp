/*
 * Turns one reported result into table cells and into a line of text. TableCells and Summary both
 * ask SampleSize for N, so the cells and the sentence agree on it. Summary builds its line from
 * left to right with the small formatters, and the verdict decides how it ends.
 */
#include "reported/table_cells.h"

#include <cmath>
#include <cstdio>

#include "spreadma/data/table_data.h"

namespace reported {
namespace {

std::string Number(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string StatisticText(const ReportedResult& r) {
  std::string name(StatisticName(r.statistic));
  if (r.statistic == Statistic::kChi2) name = "X\xC2\xB2";
  return name + " = " + PrintedText(r.value);
}

// F names both degrees of freedom only when both are present; with df alone it falls through to
// the one-number form, and with neither usable the text is empty.
std::string DfText(const ReportedResult& r) {
  if (r.statistic == Statistic::kF && r.df1 && r.df) {
    return " with " + Number(*r.df1) + " and " + Number(*r.df) + " df";
  }
  if (r.statistic == Statistic::kChi2 && r.df1) return " with " + Number(*r.df1) + " df";
  if (r.df) return " with " + Number(*r.df) + " df";
  return {};
}

}  // namespace

std::vector<TableCell> TableCells(const ReportedResult& r, Direction direction) {
  if (!r.convertible) return {};
  const float sign = direction == Direction::kExpected ? 1.0f : -1.0f;
  const double magnitude = std::fabs(r.value.value);
  std::vector<TableCell> cells;
  if (const std::optional<double> n = SampleSize(r)) {
    // N goes in first, so the last cell is the statistic; the editor takes its cursor column from
    // that last cell.
    cells.push_back({spreadma::kN, static_cast<float>(*n)});
  }
  switch (r.statistic) {
    case Statistic::kT:
      cells.push_back({spreadma::kT, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kR:
      cells.push_back({spreadma::kR, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kF:
      cells.push_back({spreadma::kF, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kChi2:
      cells.push_back({spreadma::kX2, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kZ:
      cells.push_back({spreadma::kZ, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kD:
      cells.push_back({spreadma::kD, sign * static_cast<float>(magnitude)});
      break;
    case Statistic::kP:
      // A two-tailed .05 against the expected direction is entered as -0.025.
      cells.push_back({spreadma::kP, sign * static_cast<float>(magnitude / 2)});
      break;
  }
  return cells;
}

std::string PText(double p) {
  char text[48];
  if (p >= 0.001 || p == 0) {
    std::snprintf(text, sizeof text, "%.3g", p);
  } else {
    std::snprintf(text, sizeof text, "%.2g", p);
  }
  std::string s = text;
  // Drops the zero before the point, so 0.0449 becomes .0449; a plain 0 and exponent forms such as
  // 1.2e-05 do not start with "0." and stay whole.
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  return s;
}

std::string Summary(const ReportedResult& r) {
  std::string line;
  if (r.statistic == Statistic::kP) {
    // A kP result must have r.p set, because its relation is read here without a test.
    line = "p " + std::string(RelationText(r.p->relation)) + " " + PText(r.value.value) + " alone";
  } else {
    line = StatisticText(r) + DfText(r);
  }
  const std::optional<double> n = SampleSize(r);
  line += n ? ": N = " + Number(*n) : ": N unknown";
  if (r.statistic != Statistic::kP) {
    if (r.p) {
      line += "; reported p " + std::string(RelationText(r.p->relation)) + " " +
              PText(r.p->number.value);
    } else {
      line += "; no p reported";
    }
    if (r.computed) line += ", computed " + PText(*r.computed);
  }
  line += ": ";
  if (r.verdict == Verdict::kRefused) return line + "refused, " + r.problem;
  if (r.verdict == Verdict::kNoP) {
    // Takes back the ": " just added, as this verdict has no words of its own; a problem may still
    // follow in brackets.
    line.resize(line.size() - 2);  // "no p reported" was said
  } else {
    line += VerdictText(r.verdict);
  }
  if (!r.convertible) line += " (" + r.problem + ")";
  return line;
}

}  // namespace reported
