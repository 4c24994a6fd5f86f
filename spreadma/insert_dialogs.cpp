/*
 * Turns figures typed into dialogs into one statistic, in a fixed order: show the dialog, give up
 * unless it was confirmed, parse the lines, check the figures, then compute. InsertT first asks
 * which kind of t is wanted and hands over to PairedT or UnpairedT, which write t and n only once
 * everything has succeeded. InsertT turns their false into a blank t, while InsertChiSquare blanks
 * its output before checking anything.
 */
#include "spreadma/insert_dialogs.h"

#include <cmath>

#include "dialogma/dialog.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/table_data.h"
#include "spreadma/stats/cell_value.h"
#include "spreadma/stats/validate_entry.h"

namespace spreadma {

namespace {

constexpr std::int16_t kHelpRequested = 3;
constexpr std::int16_t kOk = 1;

// Reads the number at the start of a dialog line and ignores what follows it, so "12 kg" gives 12.
// The index must be below the size the caller gave the array.
float At(const dialogma::TextArray& lines, int i) {
  return ReadSingle(lines[static_cast<std::size_t>(i)]);
}

// Both checks run, so each refused figure is explained.
bool BothValid(float a, float b, std::int16_t kind, stats::Reporter& reporter) {
  const bool first = stats::ValidateEntry(a, kind, reporter);
  const bool second = stats::ValidateEntry(b, kind, reporter);
  return first && second;
}

// The unpaired t from "MeanBox" and "NBox"; false when cancelled or refused.
bool UnpairedT(console::Console& con, stats::Reporter& reporter, float& t, float& n) {
  std::int16_t result = 0;
  dialogma::TextArray means(11);
  dialogma::ShowDialog(con, "MeanBox", "UnPaired t-Test", result, means);
  if (result != kOk) return false;
  const double m1 = At(means, 5), s1 = At(means, 6), m2 = At(means, 9), s2 = At(means, 10);
  // The deviations are checked before the second dialog opens, so a refused one ends the command
  // without asking for the group sizes.
  if (!BothValid(static_cast<float>(s1), static_cast<float>(s2), stats::kStandardDeviationKind,
                 reporter)) {
    return false;
  }
  dialogma::TextArray sizes(10);
  dialogma::ShowDialog(con, "NBox", "UnPaired t-Test", result, sizes);
  if (result != kOk) return false;
  // Rounding comes before the check, so the rule for counts sees the whole number that the formula
  // uses.
  const float n1 = std::nearbyint(At(sizes, 6)), n2 = std::nearbyint(At(sizes, 8));
  if (!BothValid(n1, n2, stats::kCountKind, reporter)) return false;
  // With means 10 and 8, both deviations 2 and both sizes 8, pooled is (28 + 28) / 14 = 4, se is
  // sqrt(0.25 * 4) = 1, and t is 2 with n = 16.
  const double pooled = ((n1 - 1.0) * s1 * s1 + (n2 - 1.0) * s2 * s2) / (n1 + n2 - 2.0);
  const double se = std::sqrt((1.0 / n1 + 1.0 / n2) * pooled);
  const float value = stats::CellValue(std::fabs((m1 - m2) / se));
  if (value == BlankValue) return false;
  t = value;
  n = n1 + n2;
  reporter.ShowStatus("t calculated from Mean, S.D., and N");
  return true;
}

// The paired t from "MeanDiffBox"; false when cancelled or refused.
bool PairedT(console::Console& con, stats::Reporter& reporter, float& t, float& n) {
  std::int16_t result = 0;
  dialogma::TextArray lines(11);
  dialogma::ShowDialog(con, "MeanDiffBox", "Paired t - Test", result, lines);
  if (result != kOk) return false;
  const float md = At(lines, 8), sd = At(lines, 9), np = At(lines, 10);
  // The two figures are of different kinds, so BothValid does not fit; both checks still run
  // before either result is tested.
  const bool sdValid = stats::ValidateEntry(sd, stats::kStandardDeviationKind, reporter);
  const bool npValid = stats::ValidateEntry(np, stats::kCountKind, reporter);
  if (!sdValid || !npValid) return false;
  // The sign of the mean difference is kept, unlike in the unpaired t. For md 3, sd 6 and np 17
  // this is 3 / (6 / 4) = 2, with n = 18.
  const float value = stats::CellValue(md / (sd / std::sqrt(static_cast<double>(np) - 1.0)));
  if (value == BlankValue) return false;
  t = value;
  n = np + 1.0f;
  reporter.ShowStatus("Note:  For paired t - tests, N+1 (not N) is indicated in table");
  return true;
}

}  // namespace

void InsertT(console::Console& con, stats::Reporter& reporter, float& t, float& n) {
  std::int16_t result = 0;
  dialogma::TextArray choice(8);
  do {
    // ShowDialog can change the array, so each round after a help request starts again from blank
    // lines with the bullet preset.
    choice.assign(8, std::string());
    choice[6] = std::string(1, dialogma::kBullet);
    dialogma::ShowDialog(con, "PairedBox", "t - Test", result, choice);
  } while (result == kHelpRequested);
  bool done = false;
  if (result == kOk) {
    const bool paired = std::nearbyint(At(choice, 6)) == 1.0f;
    done = paired ? PairedT(con, reporter, t, n) : UnpairedT(con, reporter, t, n);
  }
  if (!done) t = BlankValue;
  con.MouseShow();
}

void InsertChiSquare(console::Console& con, stats::Reporter& reporter, float& chiSquare) {
  std::int16_t result = 0;
  dialogma::TextArray lines(10);
  dialogma::ShowDialog(con, "ChiBox", "Insert X\xFD", result, lines);
  // Set before the checks, so that every early return below leaves a blank result.
  chiSquare = BlankValue;
  if (result != kOk) {
    con.screen().SetCursorShape(7, con.screen().CursorState().endLine);
    con.MouseShow();
    return;
  }
  const float o = At(lines, 6), e = At(lines, 7);
  if (!BothValid(o, e, stats::kCountKind, reporter)) return;
  const double diff = static_cast<double>(o) - e;
  // Observed 15 and expected 10 give 2 * 25 / 10 = 5.
  chiSquare = stats::CellValue(2.0 * diff * diff / e);
}

}  // namespace spreadma
