/*
 * Turns a statistical result typed as a sentence into table cells through two dialog boxes. The
 * first box takes the sentence, which is converted to UTF-8 and read; one of the results found
 * goes to the second box, where its summary is shown and the effect's direction is chosen. Text
 * for the screen is converted to code page 437 before it is cut or wrapped, so widths count
 * characters. The caller's sentence carries the typed text from one opening of the field to the
 * next.
 */
#include "spreadma/reported_dialog.h"

#include <algorithm>

#include "console/cp437.h"
#include "dialogma/dialog.h"
#include "reported/reader.h"

namespace spreadma {
namespace {

constexpr std::int16_t kOk = 1;
constexpr std::size_t kFieldWidth = 70;
constexpr std::size_t kTextWidth = 68;
constexpr std::size_t kSummaryLines = 3;

// Splits a text into lines of at most width characters at blanks.
std::vector<std::string> Wrap(const std::string& text, std::size_t width) {
  // The blank may stand just past the last column, so a word that exactly fills the line stays
  // whole; the blank at the cut is dropped. Without a usable blank the text is cut hard at width.
  // An empty text still gives one empty line.
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  lines.push_back(rest);
  return lines;
}

void RunBox(console::Console& con, dialogma::TextArray& markup, dialogma::TextArray& values,
            std::int16_t& result) {
  dialogma::TextArray items;
  std::int16_t atCursor = 0;
  con.MouseHide();
  dialogma::RunDialog(con, result, markup, values, items, atCursor, {});
  con.MouseShow();
}

void Inform(console::Console& con, const std::string& message,
            const std::vector<std::string>& more) {
  dialogma::TextArray lines(5);
  for (const std::string& m : more) lines.push_back(m);
  std::int16_t result = 0;
  dialogma::ShowDialog(con, "Info", message, result, lines);
}

}  // namespace

std::optional<std::vector<reported::TableCell>> ConfirmReportedResult(
    console::Console& con, const reported::ReportedResult& result) {
  const std::vector<std::string> summary =
      Wrap(console::Cp437(reported::Summary(result)), kTextWidth);
  if (!result.convertible) {
    Inform(con, "This result cannot go into the table:", summary);
    return std::nullopt;
  }
  // values runs parallel to markup, so an entry's index in one is its index in the other.
  dialogma::TextArray markup = {"Reported Result", "< OK >", "< Cancel >", " ",
                                console::Cp437(result.text).substr(0, kTextWidth)};
  for (std::size_t i = 0; i < kSummaryLines && i < summary.size(); ++i) {
    markup.push_back(summary[i]);
  }
  markup.push_back(" ");
  // The index depends on the summary's length: with three summary lines it is 5 + 3 + 1 = 9.
  const std::size_t expected = markup.size();  // the first direction option
  markup.push_back("( ) The effect is in the expected direction");
  markup.push_back("( ) The effect is against it");
  dialogma::TextArray values(markup.size());
  values[expected] = std::string(1, dialogma::kBullet);
  std::int16_t answer = 0;
  RunBox(con, markup, values, answer);
  if (answer != kOk) return std::nullopt;
  // The entry of the first option answers for the pair and holds the chosen option's number as
  // text; anything but " 2" counts as the expected direction.
  const bool against = values[expected] == " 2";
  return reported::TableCells(
      result, against ? reported::Direction::kAgainst : reported::Direction::kExpected);
}

std::optional<std::vector<reported::TableCell>> AskReportedResult(console::Console& con,
                                                                  std::string& sentence) {
  while (true) {
    dialogma::TextArray markup = {"Reported Result",
                                  "< OK >",
                                  "< Cancel >",
                                  " ",
                                  "Type or paste the result as the paper reports it,",
                                  "for example  t(28) = 2.10, p = .045",
                                  "{70} "};
    dialogma::TextArray values(markup.size());
    values[6] = sentence;
    std::int16_t answer = 0;
    RunBox(con, markup, values, answer);
    if (answer != kOk) return std::nullopt;
    std::string text = values[6];
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    sentence = text;
    const std::vector<reported::ReportedResult> found =
        reported::ReadResults(console::Utf8FromCp437(text));
    if (found.empty()) {
      Inform(con, "No reported result was found in", Wrap(text, kTextWidth));
      continue;
    }
    const auto usable =
        std::find_if(found.begin(), found.end(),
                     [](const reported::ReportedResult& r) { return r.convertible; });
    // With no convertible result the first one is taken, so that its summary can explain why.
    const reported::ReportedResult& chosen = usable != found.end() ? *usable : found.front();
    if (std::optional<std::vector<reported::TableCell>> cells =
            ConfirmReportedResult(con, chosen)) {
      return cells;
    }
    // An inconvertible result has had its Info box by now, and the loop opens the field again with
    // the kept sentence.
    if (chosen.convertible) return std::nullopt;  // cancelled at the second box
  }
}

}  // namespace spreadma
