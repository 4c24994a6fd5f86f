/*
 * Looks a typed number's kind up in a small rule table, where the first rule covering the kind
 * decides and a kind without a rule passes. Refusals are reported through the Reporter, so the
 * caller needs just the returned bool.
 */
#include "spreadma/stats/validate_entry.h"

#include <array>
#include <string>
#include <vector>

#include "spreadma/data/table_data.h"

namespace stats {

namespace {

// One entry rule: the kinds it covers, when it refuses, and its two lines.
struct Rule {
  // A rule for a single kind repeats it in both places.
  std::array<std::int16_t, 2> kinds;
  bool (*refuses)(float value);
  const char* first;
  const char* second;
};

const std::array<Rule, 3> kRules = {{
    {{spreadma::kP, spreadma::kR},
     [](float v) { return v > 1.0f || v < -1.0f; },
     "Number must be",
     "between -1 and +1"},
    {{spreadma::kN, kCountKind}, [](float v) { return v < 3.0f; }, "N must be", "over 2"},
    {{kStandardDeviationKind, kStandardDeviationKind},
     [](float v) { return v == 0.0f; },
     "The S.D. cannot be ",
     "blank nor equal to 0"},
}};

}  // namespace

bool ValidateEntry(float value, std::int16_t kind, Reporter& reporter) {
  reporter.ShowStatus(" ");
  // Blank is tested before the rules so that it is refused for kinds without a rule too.
  if (value == spreadma::BlankValue) return false;
  for (const Rule& rule : kRules) {
    if (kind != rule.kinds[0] && kind != rule.kinds[1]) continue;
    if (!rule.refuses(value)) return true;
    std::vector<std::string> lines(8);
    // The text goes on the sixth and seventh of eight lines; the others stay empty.
    lines[5] = rule.first;
    lines[6] = rule.second;
    reporter.ShowInfo(lines);
    reporter.Tone(450, 2);
    return false;
  }
  return true;
}

}  // namespace stats
