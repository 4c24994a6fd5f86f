// The reader of reported results: sentences as papers print them, read and checked.
#include "reported/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reported/check.h"
#include "reported/table_cells.h"
#include "spreadma/data/table_data.h"

namespace reported {
namespace {

// Drives the reader from printed text to a checked result: ReadResults turns a string into
// ReportedResult objects, and Summary, SampleSize and TableCells are judged on what they make of
// them. The table of cases pins the exact wording of each reading, so a change to a verdict's
// phrase shows up row by row. Later tests cover what single sentences cannot: places within a
// paragraph, damaged text, the reach of a sentence, and feeding the same text to a Reader in
// pieces. The last test skips the parsing and checks TwoTailedP against reference values.
struct Case {
  // Also printed as the failure message, so a broken row can be found by its text.
  const char* sentence;
  const char* reading;  // Summary() of the one result found
};

// Each form, each sign and spacing variant, each verdict and each refusal. The computed p values
// are two-tailed: t(28) = 2.10 gives .0449, F(1, 48) = 5.20 .0271, r(98) = .31 .0017,
// χ²(1) = 4.30 .0381, z = 2.33 .0198; a statistic printed to two decimals stands for the range
// of ± .005 around it, a p printed to k decimals for every p that rounds to it.
const Case kCases[] = {
    {"t(28) = 2.10, p = .045",
     "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = 2.10, p = .06",
     "t = 2.10 with 28 df: N = 30; reported p = .06, computed .0449: decision inconsistent"},
    {"t(28)=2.10,p=.045",
     "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t (28) = 2.10 , p = .045",
     "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = -2.10, p = .045",
     "t = -2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = −2.10, p = .045",
     "t = -2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = –2.10, p = .045",
     "t = -2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = 2.10, p < .05",
     "t = 2.10 with 28 df: N = 30; reported p < .05, computed .0449: consistent"},
    {"t(28) = 2.10, p ≤ .05",
     "t = 2.10 with 28 df: N = 30; reported p <= .05, computed .0449: consistent"},
    {"t(28) = 2.10, p <= .05",
     "t = 2.10 with 28 df: N = 30; reported p <= .05, computed .0449: consistent"},
    {"t(28) = 2.10, p < .01",
     "t = 2.10 with 28 df: N = 30; reported p < .01, computed .0449: inconsistent"},
    {"t(28) = 2.10, p = .04",
     "t = 2.10 with 28 df: N = 30; reported p = .04, computed .0449: consistent"},
    {"t(28) = 2.10, p = .05",
     "t = 2.10 with 28 df: N = 30; reported p = .05, computed .0449: consistent"},
    {"t(28) = 2.10, p > .05",
     "t = 2.10 with 28 df: N = 30; reported p > .05, computed .0449: decision inconsistent"},
    {"t(28) = 1.20, p > .05",
     "t = 1.20 with 28 df: N = 30; reported p > .05, computed .24: consistent"},
    {"t(28) = 1.20, p ≥ .10",
     "t = 1.20 with 28 df: N = 30; reported p >= .1, computed .24: consistent"},
    {"t(28) = 1.20, p = .24",
     "t = 1.20 with 28 df: N = 30; reported p = .24, computed .24: consistent"},
    {"t(28) = 1.20, p = .02",
     "t = 1.20 with 28 df: N = 30; reported p = .02, computed .24: decision inconsistent"},
    {"t(28) = 1.20, p < .05",
     "t = 1.20 with 28 df: N = 30; reported p < .05, computed .24: decision inconsistent"},
    {"t(28) = 0.50, p = .62",
     "t = 0.50 with 28 df: N = 30; reported p = .62, computed .621: consistent"},
    {"t(28) = .50, p = .62",
     "t = 0.50 with 28 df: N = 30; reported p = .62, computed .621: consistent"},
    {"t(120) = 3.45, p < .001",
     "t = 3.45 with 120 df: N = 122; reported p < .001, computed .00077: consistent"},
    {"t(120) = 3.45, p = .001",
     "t = 3.45 with 120 df: N = 122; reported p = .001, computed .00077: consistent"},
    {"t(120) = 3.45, p = .0008",
     "t = 3.45 with 120 df: N = 122; reported p = .0008, computed .00077: consistent"},
    {"t(27.3) = 2.10, p = .045",
     "t = 2.10 with 27.3 df: N = 29.3; reported p = .045, computed .0451: consistent"},
    {"t = 2.10, df = 28, p = .045",
     "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent"},
    {"t(28) = 2.10", "t = 2.10 with 28 df: N = 30; no p reported, computed .0449"},
    {"F(1, 48) = 5.20, p = .027",
     "F = 5.20 with 1 and 48 df: N = 50; reported p = .027, computed .0271: consistent"},
    {"F(1,48)=5.20,p=.027",
     "F = 5.20 with 1 and 48 df: N = 50; reported p = .027, computed .0271: consistent"},
    {"F(1, 48) = 5.20, p = .27",
     "F = 5.20 with 1 and 48 df: N = 50; reported p = .27, computed .0271: decision inconsistent"},
    {"F(1, 48) = 5.20, p < .05",
     "F = 5.20 with 1 and 48 df: N = 50; reported p < .05, computed .0271: consistent"},
    {"F(1, 48) = 0.80, p = .38",
     "F = 0.80 with 1 and 48 df: N = 50; reported p = .38, computed .376: consistent"},
    {"F(2, 57) = 3.10, p = .05",
     "F = 3.10 with 2 and 57 df: N unknown; reported p = .05, computed .0527: consistent (not "
     "convertible in this table)"},
    {"F(3, 100) = 2.70, p = .049",
     "F = 2.70 with 3 and 100 df: N unknown; reported p = .049, computed .0497: consistent (not "
     "convertible in this table)"},
    {"F(0, 10) = 3",
     "F = 3 with 0 and 10 df: N unknown; no p reported: refused, df must be at least 1"},
    {"r(98) = .31, p = .002",
     "r = 0.31 with 98 df: N = 100; reported p = .002, computed .0017: consistent"},
    {"r(98) = -.31, p = .002",
     "r = -0.31 with 98 df: N = 100; reported p = .002, computed .0017: consistent"},
    {"r(98) = 0.31, p = .02",
     "r = 0.31 with 98 df: N = 100; reported p = .02, computed .0017: inconsistent"},
    {"r(98) = .31", "r = 0.31 with 98 df: N = 100; no p reported, computed .0017"},
    {"r = .31, N = 100, p = .002",
     "r = 0.31: N = 100; reported p = .002, computed .0017: consistent"},
    {"r = .31, n = 100", "r = 0.31: N = 100; no p reported, computed .0017"},
    {"r(50) = 1.2, p < .001",
     "r = 1.2 with 50 df: N = 52; reported p < .001: refused, r must lie between -1 and 1"},
    {"r(50) = -1.2",
     "r = -1.2 with 50 df: N = 52; no p reported: refused, r must lie between -1 and 1"},
    {"χ²(1, N = 120) = 4.30, p = .038",
     "X² = 4.30 with 1 df: N = 120; reported p = .038, computed .0381: consistent"},
    {"χ2(1, N = 120) = 4.30, p = .038",
     "X² = 4.30 with 1 df: N = 120; reported p = .038, computed .0381: consistent"},
    {"chi2(1, N = 120) = 4.30, p < .05",
     "X² = 4.30 with 1 df: N = 120; reported p < .05, computed .0381: consistent"},
    {"X2(1, N = 120) = 4.30, p = .038",
     "X² = 4.30 with 1 df: N = 120; reported p = .038, computed .0381: consistent"},
    {"X²(1, N = 120) = 4.30, p = .038",
     "X² = 4.30 with 1 df: N = 120; reported p = .038, computed .0381: consistent"},
    {"χ²(1, N = 120) = 4.30, p = .38",
     "X² = 4.30 with 1 df: N = 120; reported p = .38, computed .0381: decision inconsistent"},
    {"χ²(2, N = 120) = 6.10, p = .047",
     "X² = 6.10 with 2 df: N = 120; reported p = .047, computed .0474: consistent (not convertible "
     "in this table)"},
    {"χ²(1) = 4.30, p = .04",
     "X² = 4.30 with 1 df: N unknown; reported p = .04, computed .0381: consistent"},
    {"χ²(1, N = 2) = 4.30, p = .04",
     "X² = 4.30 with 1 df: N = 2; reported p = .04, computed .0381: consistent (N must be at least "
     "3)"},
    {"z = 2.33, p = .02", "z = 2.33: N unknown; reported p = .02, computed .0198: consistent"},
    {"z = -2.33, p = .02", "z = -2.33: N unknown; reported p = .02, computed .0198: consistent"},
    {"z = 2.33, p = .2",
     "z = 2.33: N unknown; reported p = .2, computed .0198: decision inconsistent"},
    {"z=2.33,p=.02", "z = 2.33: N unknown; reported p = .02, computed .0198: consistent"},
    {"z = 1.50, p < .05",
     "z = 1.50: N unknown; reported p < .05, computed .134: decision inconsistent"},
    {"d = 0.45, n = 80", "d = 0.45: N = 80; no p reported, computed .0504"},
    {"d = 0.45", "d = 0.45: N unknown; no p reported"},
    {"N = 40, d = 0.5, p = .11", "d = 0.5: N = 40; reported p = .11, computed .132: consistent"},
    {"p = .03, N = 40", "p = .03 alone: N = 40: not checked"},
    {"p = .03", "p = .03 alone: N unknown: not checked"},
    {"p < .05, N = 40", "p < .05 alone: N = 40: not checked (an exact p is needed)"},
    {"p = 0, N = 40", "p = 0 alone: N = 40: not checked (p cannot be equal to zero)"},
    {"p = 1.5", "p = 1.5 alone: N unknown: refused, p must lie between 0 and 1"},
    {"p = -.2", "p = -0.2 alone: N unknown: refused, p must lie between 0 and 1"},
    {"t(28) = ∞", "t = inf with 28 df: N = 30; no p reported: refused, not a finite number"},
    {"t(0) = 5, p = .01",
     "t = 5 with 0 df: N = 2; reported p = .01: refused, df must be at least 1"},
    {"t(28) = 2.1.3, p = .045",
     "t = 2.1 with 28 df: N = 30; reported p = .045: refused, not a number"},
    {"t(28) = 2.10, p = 1.5",
     "t = 2.10 with 28 df: N = 30; reported p = 1.5: refused, p must lie between 0 and 1"},
    {"P = .03, n = 12", "p = .03 alone: N = 12: not checked"},
    // An N too small to leave any df: no p can be computed, nothing is thrown.
    {"t = 2.10, N = 1.10, p = .045",
     "t = 2.10: N = 1.1; reported p = .045: not checked (N must be at least 3)"},
    {"t = 2.10, N = 2, p = .045",
     "t = 2.10: N = 2; reported p = .045: not checked (N must be at least 3)"},
};

// The whole summary is compared as one string, so each row fixes the statistic as printed, its df,
// the N derived from them, the p and the verdict together. For t(28) the N is 28 + 2 = 30, for
// F(1, 48) it is 1 + 48 + 1 = 50, and F with 2 numerator df leaves N unknown.
TEST(ReportedReader, ReadsEachFormAndGivesItsVerdict) {
  for (const Case& c : kCases) {
    const std::vector<ReportedResult> found = ReadResults(c.sentence);
    // ASSERT leaves the test at the first sentence that gives no result or several, because
    // found[0] below needs exactly one; the rows after it are then not run.
    ASSERT_EQ(found.size(), 1u) << c.sentence;
    // EXPECT lets the loop go on, so one run lists each reading that differs.
    EXPECT_EQ(Summary(found[0]), c.reading) << c.sentence;
  }
}

// Lines and columns both start at 1, and a result's place is that of its first character. In the
// first line "Study 1 found an effect, " takes 25 characters, so the t stands in column 26.
TEST(ReportedReader, FindsEveryResultOfAParagraphWithItsPlace) {
  const std::string text =
      "Study 1 found an effect, t(28) = 2.10, p = .045.\n"
      "  Study 2 did not, F(1, 48) = 0.80, p = .38. The correlation was\n"
      "r(98) = .31, p < .01, and \xCF\x87\xC2\xB2(1, N = 120) = 4.30, p = .038.\n";
  const std::vector<ReportedResult> found = ReadResults(text);
  // Guards the fixed indices 0 to 3 used below.
  ASSERT_EQ(found.size(), 4u);
  // The text runs from the statistic to the last digit of its p; the full stop that ends the
  // sentence is left out, though a point could also belong to a number.
  EXPECT_EQ(found[0].text, "t(28) = 2.10, p = .045");
  EXPECT_EQ(found[0].line, 1u);
  EXPECT_EQ(found[0].column, 26u);
  EXPECT_EQ(found[1].line, 2u);
  // The two leading spaces of the line count: "  Study 2 did not, " is 19 characters, so F is in
  // column 20.
  EXPECT_EQ(found[1].column, 20u);
  EXPECT_EQ(found[2].line, 3u);
  // The column starts over after each newline, so a result that opens a line is in column 1.
  EXPECT_EQ(found[2].column, 1u);
  // The relation is kept apart from the value: "p < .01" must not be taken for an exact .01, since
  // the verdict depends on which it is.
  EXPECT_EQ(found[2].p->relation, Relation::kLess);
  // Columns count characters: χ² is two of them, however many bytes.
  EXPECT_EQ(found[3].statistic, Statistic::kChi2);
  EXPECT_EQ(found[3].column, 27u);
  // The text is given back in the input's own UTF-8 bytes, although Summary writes this statistic
  // as X².
  EXPECT_EQ(found[3].text, "\xCF\x87\xC2\xB2(1, N = 120) = 4.30, p = .038");
}

// Each damage sits inside or next to a number, where a wrong repair changes the value: "2-", line
// end, "8" must give 28 df, and ".0", soft hyphen, "45" must give .045. The string literals are
// split because a hex escape takes in every hex digit that follows, so a digit right after one
// would be swallowed by it.
TEST(ReportedReader, ReadsTextAsPdfExtractionLeavesIt) {
  // A number split by a hyphen at a line end, a non-breaking space, a thin space, a soft
  // hyphen, a minus sign, a ligature in the words around, CR LF line ends.
  const std::string text =
      "The \xEF\xAC\x81rst effect was large, t(2-\r\n"
      "8) =\xC2\xA0\xE2\x80\x89"
      "2.10, p = .0\xC2\xAD"
      "45; the second, z = \xE2\x88\x92"
      "2.33, p = .02.";
  const std::vector<ReportedResult> found = ReadResults(text);
  ASSERT_EQ(found.size(), 2u);
  // The same summary as for the undamaged sentence in kCases, so the repairs leave no trace in the
  // df or the p.
  EXPECT_EQ(Summary(found[0]),
            "t = 2.10 with 28 df: N = 30; reported p = .045, computed .0449: consistent");
  // The result begins before the broken line end and finishes after it; the line reported is the
  // one where it begins.
  EXPECT_EQ(found[0].line, 1u);
  EXPECT_EQ(Summary(found[1]),
            "z = -2.33: N unknown; reported p = .02, computed .0198: consistent");
  EXPECT_EQ(found[1].line, 2u);
}

// Neither r nor z carries df here, so the sample size can come only from an N or n found elsewhere
// in the sentence.
TEST(ReportedReader, AnNOrDfBelongsWithinItsSentence) {
  // Before or after the p, in the same sentence; not across a sentence's end.
  std::vector<ReportedResult> found = ReadResults("With N = 52 in all, r = .30, p = .03.");
  ASSERT_EQ(found.size(), 1u);
  // SampleSize gives an optional, which compares equal to 52.0 only if it holds that value; an
  // empty one fails the check without being dereferenced.
  EXPECT_EQ(SampleSize(found[0]), 52.0);
  found = ReadResults("z = 2.10, p = .036, in a sample of n = 64 children.");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(SampleSize(found[0]), 64.0);
  found = ReadResults("We asked N = 52 people. Later, r = .30, p = .03.");
  ASSERT_EQ(found.size(), 1u);
  // The full stop after "people" cuts the N off from the r that follows, so the size stays unknown
  // instead of being borrowed from another sentence.
  EXPECT_FALSE(SampleSize(found[0]).has_value());
  // The filler puts 10 + 320 + 1 = 331 characters before the p, beyond the 300 within which a p is
  // still joined to its statistic. No full stop followed by a space occurs in between, so distance
  // alone separates the two.
  const std::string far = "z = 2.10, " + std::string(320, 'x') + " p = .036";
  found = ReadResults(far);
  ASSERT_EQ(found.size(), 2u) << "a p beyond 300 characters stands alone";
  // The z keeps its place in the results without a p, and the p becomes a result of its own, so
  // neither is lost.
  EXPECT_EQ(found[0].verdict, Verdict::kNoP);
  EXPECT_EQ(found[1].statistic, Statistic::kP);
}

// Three kinds of near miss: letters that end a longer word, as the t in "cat(2) = 4" or the x2 in
// "2x2 = 4"; a statistic lacking what it needs, as F without df; and a name with no number after
// it, as "N = people". Each must give no result at all, not a refused one.
TEST(ReportedReader, WordsThatOnlyLookLikeStatisticsAreNotRead) {
  for (const char* text :
       {"at = 5", "the t-test", "p. 23", "cat(2) = 4", "2x2 = 4", "F = 3", "Fig. 2 shows",
        "d.f. = 12", "r2 = .4", "eta = .2", "t(28) is large", "pp = .3", "p = ", "N = people"}) {
    // Streaming the text into the failure names the phrase that was read by mistake.
    EXPECT_TRUE(ReadResults(text).empty()) << text;
  }
}

// Compares a Reader fed in pieces with ReadResults on the whole text, so that results do not
// depend on where a buffer happens to end.
TEST(ReportedReader, StreamsInAnySplitWithTheSameResults) {
  std::string text;
  // Each line gives two results, a t with its p and a χ² without one, and holds characters of two
  // and three bytes for the cuts to fall into.
  for (int i = 0; i < 200; ++i) {
    text += "Line " + std::to_string(i) +
            ": t(28) = \xE2\x88\x92"
            "2.10, p = .045, and \xCF\x87\xC2\xB2(1, N = 120) = 4.30.\n";
  }
  // Each E2 announces a three-byte character, but an ordinary byte follows. Only the broken lead
  // byte may be dropped: the "." and the "5" after it must survive and join into .5.
  text +=
      "z = \xE2.\xE2"
      "5";  // sequences cut short by the next byte, up to the end of the text
  const std::vector<ReportedResult> whole = ReadResults(text);
  // 200 lines with two results each, and the closing z: 401.
  ASSERT_EQ(whole.size(), 401u);
  // Shows that both bytes after the broken sequences were kept: losing the point would give 5,
  // losing the digit no number.
  EXPECT_EQ(whole.back().value.value, 0.5);
  // A piece of 1 byte cuts through every multi-byte character. A line is 64 to 66 bytes long, so
  // cuts every 64 bytes drift slowly through it, while 1000 bytes hold about fifteen lines.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u, 1000u}) {
    // A new Reader for each size, since it carries unfinished text and the line and column count
    // from one Feed to the next.
    Reader reader;
    std::vector<ReportedResult> parts;
    for (std::size_t i = 0; i < text.size(); i += piece) {
      // substr shortens the last piece to what is left, so the text's length need not be a
      // multiple of the piece.
      reader.Feed(std::string_view(text).substr(i, piece));
      // Taking after each Feed also checks that results are handed over once and in order; a
      // repeated one would make the count differ below.
      for (ReportedResult& r : reader.Take()) parts.push_back(std::move(r));
    }
    // The text ends in a number that more digits could still extend, so only Finish can tell the
    // reader that it is complete. The Take after it collects such late results.
    reader.Finish();
    for (ReportedResult& r : reader.Take()) parts.push_back(std::move(r));
    ASSERT_EQ(parts.size(), whole.size()) << piece;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Text, line and column are compared, not the verdicts: a cut that upset the decoding or the
      // counting would show in one of these.
      EXPECT_EQ(parts[i].text, whole[i].text);
      EXPECT_EQ(parts[i].line, whole[i].line);
      EXPECT_EQ(parts[i].column, whole[i].column);
    }
  }
}

// Covers two bytes that never occur in UTF-8, a control byte inside the statistic, a stray
// continuation byte before the p and a character cut off by the end of the text. Skipping them
// must leave t(28) = 2.10, p = .045 readable as one result.
TEST(ReportedReader, InvalidUtf8AndControlBytesAreSkipped) {
  const std::string text = "\xFF\xFEt(28)\x01 = 2.10,\x80 p = .045 \xE2\x82";
  const std::vector<ReportedResult> found = ReadResults(text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].verdict, Verdict::kConsistent);
  // The cast matters where char is signed: a byte above 0x7F would otherwise be negative and fail
  // the comparison with 0x20.
  for (char c : found[0].text) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}

// The sign in the table comes from the direction the caller gives, not from the printed one: t =
// -2.10 in the expected direction is stored as 2.1, and t = 2.10 against it as -2.1.
TEST(ReportedCells, EachStatisticGoesIntoItsColumnWithTheDirectionsSign) {
  // One sentence, the direction assigned to it and the cells it must yield, in the order
  // TableCells returns them.
  struct Entry {
    const char* sentence;
    Direction direction;
    // N comes first when it is known. An empty list means that nothing may be entered in the
    // table.
    std::vector<TableCell> cells;
  };
  using spreadma::kD, spreadma::kF, spreadma::kN, spreadma::kP, spreadma::kR, spreadma::kT,
      spreadma::kX2, spreadma::kZ;
  // A p that stands alone is halved to one tail before it gets its sign: .03 becomes 0.015 or
  // -0.015. The last four rows yield no cell, not even the N that could be derived: F with 2
  // numerator df, a p that is not exact, an r beyond 1 and a t with 0 df.
  const Entry entries[] = {
      {"t(28) = 2.10, p = .045", Direction::kExpected, {{kN, 30}, {kT, 2.1f}}},
      {"t(28) = -2.10, p = .045", Direction::kExpected, {{kN, 30}, {kT, 2.1f}}},
      {"t(28) = 2.10, p = .045", Direction::kAgainst, {{kN, 30}, {kT, -2.1f}}},
      {"F(1, 48) = 5.20", Direction::kAgainst, {{kN, 50}, {kF, -5.2f}}},
      {"r(98) = .31", Direction::kExpected, {{kN, 100}, {kR, 0.31f}}},
      {"\xCF\x87\xC2\xB2(1, N = 120) = 4.30", Direction::kExpected, {{kN, 120}, {kX2, 4.3f}}},
      {"z = 2.33", Direction::kExpected, {{kZ, 2.33f}}},
      {"d = 0.45, n = 80", Direction::kAgainst, {{kN, 80}, {kD, -0.45f}}},
      {"p = .03, N = 40", Direction::kExpected, {{kN, 40}, {kP, 0.015f}}},
      {"p = .03, N = 40", Direction::kAgainst, {{kN, 40}, {kP, -0.015f}}},
      {"F(2, 57) = 3.10", Direction::kExpected, {}},
      {"p < .05, N = 40", Direction::kExpected, {}},
      {"r(50) = 1.2", Direction::kExpected, {}},
      {"t(0) = 5", Direction::kExpected, {}},
  };
  for (const Entry& e : entries) {
    const std::vector<ReportedResult> found = ReadResults(e.sentence);
    ASSERT_EQ(found.size(), 1u) << e.sentence;
    const std::vector<TableCell> cells = TableCells(found[0], e.direction);
    // Must hold before the loop, which indexes both lists by the same i.
    ASSERT_EQ(cells.size(), e.cells.size()) << e.sentence;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(cells[i].column, e.cells[i].column) << e.sentence;
      // Compared within a few units in the last place, since cells are floats and a value may have
      // been halved or negated on the way.
      EXPECT_FLOAT_EQ(cells[i].value, e.cells[i].value) << e.sentence;
    }
  }
}

// References from the regularised incomplete beta function at 30 digits (python3-mpmath):
// t: I_{df/(df+t²)}(df/2, 1/2); F: I_{df2/(df2+df1 F)}(df2/2, df1/2).
TEST(ReportedCheck, ComputedPFollowsTheDistributions) {
  // One result is reused for the t and F checks, so each step sets the df it needs and overwrites
  // those left by the step before.
  ReportedResult r;
  r.df = 28;
  EXPECT_NEAR(*TwoTailedP(Statistic::kT, 2.1, r), 0.0448632241289171633, 1e-12);
  // For F, df1 is the numerator's df and df the denominator's; t uses df alone.
  r.df1 = 1;
  r.df = 48;
  EXPECT_NEAR(*TwoTailedP(Statistic::kF, 5.2, r), 0.0270684921511716724, 1e-12);
  r.df1 = 3;
  r.df = 100;
  EXPECT_NEAR(*TwoTailedP(Statistic::kF, 2.7, r), 0.0497216526584825717, 1e-12);
  ReportedResult chi;
  // Chi-square reads its df from df1, not from df as t does.
  chi.df1 = 1;
  // The critical value is rounded to six decimals, which by itself moves p by up to about 1.5e-8;
  // hence 1e-7 here instead of the 1e-12 used with exact arguments.
  EXPECT_NEAR(*TwoTailedP(Statistic::kChi2, 3.841459, chi), 0.05, 1e-7);
  // 1.959964 squared is 3.841459, so z must give the same p as the chi-square with 1 df above.
  EXPECT_NEAR(*TwoTailedP(Statistic::kZ, 1.959964, chi), 0.05, 1e-7);
  // An empty optional, not a zero or an exception, says that no p can be computed.
  EXPECT_FALSE(TwoTailedP(Statistic::kD, 0.5, ReportedResult{}).has_value()) << "d needs N";
}

}  // namespace
}  // namespace reported
