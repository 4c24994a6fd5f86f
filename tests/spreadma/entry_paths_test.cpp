// Every way a value reaches a cell ends in stats::EnterValue: typing, an F2 edit, a paste, the
// insert dialogs and a CSV import of the same values leave the same rows as EnterValue itself
// with the options each of them names.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "spreadma/data/csv.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/table_data.h"
#include "spreadma/stats/csv_import.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/table_entry.h"
#include "table_fixture.h"

namespace table_test {
namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kP;
using spreadma::kT;
using spreadma::kX2;

// One study's entries, in the order they are made: (column, number text).
struct EntryCase {
  const char* name;
  std::vector<std::pair<int, std::string>> entries;
  bool refused;  // the entry rules refuse one of the entries
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.name;
}

const EntryCase kCases[] = {
    {"t without N", {{kT, "2.5"}}, false},
    {"N then t", {{kN, "22"}, {kT, "2"}}, false},
    {"N then p above .5", {{kN, "22"}, {kP, ".7"}}, false},
    {"p above .5 alone", {{kP, ".9"}}, false},
    {"p of 0", {{kP, "0"}}, false},
    {"p then d estimates N", {{kP, ".025"}, {spreadma::kD, ".6"}}, false},
    {"N then r near -1", {{kN, "40"}, {spreadma::kR, "-.999"}}, false},
    {"r above 1 refused", {{spreadma::kR, "1.5"}}, true},
    {"N below 3 refused", {{kT, "2"}, {kN, "2"}}, true},
    {"p below -1 refused after N", {{kN, "30"}, {kP, "-1.5"}}, true},
    {"p above 1 refused", {{kP, "2"}}, true},
};

struct Row {
  spreadma::ValueRow values = spreadma::BlankRow();
  spreadma::OriginRow origins{};
  bool operator==(const Row&) const = default;
};

// The row EnterValue itself leaves for the case's entries with the given options.
Row Expected(const EntryCase& c, const stats::EntryOptions& options) {
  spreadma::ValueTable values(2, spreadma::BlankRow());
  spreadma::OriginTable origins(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  for (const auto& [column, text] : c.entries) {
    stats::EnterValue(values, origins, 1, column, spreadma::ReadSingle(text), options, quiet);
  }
  return {values[1], origins[1]};
}

stats::EntryOptions Pasted() {
  stats::EntryOptions o;
  o.check = false;
  o.origin = spreadma::kTyped;
  return o;
}

class EntryPaths : public TableTest {
 protected:
  Row RowOne() { return {table.Model().values()[1], table.Model().origins()[1]}; }

  // Moves the cursor along row 1 from column `from` to column `to`.
  void MoveTo(int from, int to) {
    for (; from < to; ++from) be.Ext(scan::kRight);
    for (; from > to; --from) be.Ext(scan::kLeft);
  }

  // Types each entry into its cell of row 1, closing it with Enter.
  Row Typed(const EntryCase& c) {
    int column = kP;
    for (const auto& [to, text] : c.entries) {
      MoveTo(column, to);
      column = to;
      be.Type(text).Key("\r").Key("\r").Key("\r");  // Enter, then any boxes closed
    }
    be.Key("\x1b");
    EXPECT_TRUE(Run());
    return RowOne();
  }

  // Pastes each entry into its cell of row 1 from the cell clipboard (Insert), one run of the
  // table per entry with the clipboard loaded beforehand.
  Row PastedByKey(const EntryCase& c) {
    int column = kP;
    for (const auto& [to, text] : c.entries) {
      table.Model().cell_clipboard() = spreadma::CellClip{spreadma::ReadSingle(text), 0};
      MoveTo(column, to);
      column = to;
      be.Ext(scan::kInsert).Key("\r").Key("\r").Key("\x1b");
      EXPECT_TRUE(Run());
    }
    return RowOne();
  }
};

class EachCase : public EntryPaths, public ::testing::WithParamInterface<EntryCase> {};

// Typing goes through the entry rules and the conversion: the row EnterValue gives with the
// defaults, refused values included (they stay in their cells, unconverted).
TEST_P(EachCase, TypingIsEnterValueWithTheDefaults) {
  EXPECT_EQ(Typed(GetParam()), Expected(GetParam(), {}));
}

// A CSV import enters its cells as typed, in the file's column order.
TEST(EntryPathsImport, ImportIsEnterValueWithTheDefaults) {
  for (const EntryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string header, line;
    for (const auto& [column, text] : c.entries) {
      header += (header.empty() ? "" : ",") + std::string(spreadma::CsvColumnName(column));
      line += (line.empty() ? "" : ",") + text;
    }
    spreadma::TableData data;
    const stats::ImportResult r = stats::ImportStudiesCsv(header + "\n" + line + "\n", data);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.refused > 0, c.refused);
    EXPECT_EQ((Row{data.values[1], data.origins[1]}), Expected(c, {}));
  }
}

// A paste converts the row unchecked and flags the cell as typed; for a value the rules accept
// that is exactly the typed row.
TEST_P(EachCase, PasteIsEnterValueUncheckedAndTyped) {
  const EntryCase& c = GetParam();
  const Row pasted = PastedByKey(c);
  EXPECT_EQ(pasted, Expected(c, Pasted()));
  if (!c.refused) {
    EXPECT_EQ(pasted, Expected(c, {}));
  } else {
    EXPECT_NE(pasted, Expected(c, {}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EachCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The cell keeps the entered value, not what the conversion computed for it: a p above .5
// converts as 1 - p.
TEST(EntryPathsKept, TheCellKeepsTheEnteredValue) {
  spreadma::ValueTable values(2, spreadma::BlankRow());
  spreadma::OriginTable origins(2, spreadma::OriginRow{});
  stats::RecordingReporter rec;
  EXPECT_TRUE(stats::EnterValue(values, origins, 1, kN, 22, {}, rec).converted);
  const stats::EntryResult p = stats::EnterValue(values, origins, 1, kP, .7f, {}, rec);
  EXPECT_TRUE(p.stored && p.accepted && p.converted);
  EXPECT_EQ(values[1][kP], .7f);
  // Converted as the p of .3 the conversion stores first.
  spreadma::ValueTable other(2, spreadma::BlankRow());
  spreadma::OriginTable other_flags(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  stats::EnterValue(other, other_flags, 1, kN, 22, {}, quiet);
  stats::EnterValue(other, other_flags, 1, kP, .3f, {}, quiet);
  EXPECT_EQ(values[1][spreadma::kR], other[1][spreadma::kR]);
  EXPECT_EQ(other[1][kP], .3f);
  // Refused: stored, not converted, flag untouched.
  const stats::EntryResult r = stats::EnterValue(values, origins, 1, kN, 1, {}, rec);
  EXPECT_TRUE(r.stored);
  EXPECT_FALSE(r.accepted || r.converted);
  EXPECT_EQ(values[1][kN], 1.0f);
  // kept and origin: what the cell ends with.
  stats::EntryOptions o;
  o.kept = BlankValue;
  o.origin = spreadma::kDerived;
  EXPECT_TRUE(stats::EnterValue(values, origins, 1, kT, 0, o, rec).converted);
  EXPECT_EQ(values[1][kT], BlankValue);
  EXPECT_EQ(origins[1][kT], spreadma::kDerived);
  // Outside the tables: nothing.
  const stats::EntryResult out = stats::EnterValue(values, origins, 2, kT, 1, {}, rec);
  EXPECT_FALSE(out.stored || out.accepted || out.converted);
  EXPECT_FALSE(stats::EnterValue(values, origins, 1, 0, 1, {}, rec).stored);
}

// An F2 edit stores the edited number unchecked and unconverted; the rest of the row stays.
TEST_F(EntryPaths, F2EditIsEnterValueWithoutCheckOrConversion) {
  const EntryCase c{"edit", {{kN, "22"}, {kT, "2"}}, false};
  Typed(c);
  Row expected = RowOne();
  be.Ext(scan::kF2).Ext(scan::kDelete).Type("5").Key("\r").Key("\x1b");
  stats::EntryOptions edit;
  edit.check = false;
  edit.convert = false;
  spreadma::ValueTable values{expected.values, expected.values};
  spreadma::OriginTable origins{expected.origins, expected.origins};
  stats::NullReporter quiet;
  stats::EnterValue(values, origins, 1, kT, 5, edit, quiet);
  ASSERT_TRUE(Run());
  EXPECT_EQ(RowOne(), (Row{values[1], origins[1]}));
  EXPECT_EQ(Value(1, kT), 5.0f);
  EXPECT_NE(Value(1, spreadma::kF), 25.0f);  // not converted
}

// The insert dialogs enter their result unchecked with flag 2; a t stores its N first.
TEST_F(EntryPaths, InsertChiSquareIsEnterValueDerived) {
  shared.TableCommand = spreadma::command::kInsertChiSquare;
  be.Type("30\t20\r").Key("\x1b");
  ASSERT_TRUE(Run());
  stats::EntryOptions derived;
  derived.check = false;
  derived.origin = spreadma::kDerived;
  EXPECT_EQ(RowOne(), Expected({"X2", {{kX2, "10"}}, false}, derived));
}

TEST_F(EntryPaths, InsertTIsEnterValueDerivedAfterItsN) {
  stats::EntryOptions derived;
  derived.check = false;
  derived.origin = spreadma::kDerived;
  shared.TableCommand = spreadma::command::kInsertT;
  be.Ext(scan::kUp).Key("\r").Type("-1.5\t2\t17\r").Key("\x1b");
  ASSERT_TRUE(Run());
  spreadma::ValueTable values(2, spreadma::BlankRow());
  spreadma::OriginTable origins(2, spreadma::OriginRow{});
  stats::NullReporter quiet;
  stats::EntryOptions n_only;
  n_only.check = false;
  n_only.convert = false;
  stats::EnterValue(values, origins, 1, kN, 18, n_only, quiet);
  stats::EnterValue(values, origins, 1, kT, Value(1, kT), derived, quiet);
  EXPECT_EQ(RowOne(), (Row{values[1], origins[1]}));
}

}  // namespace
}  // namespace table_test
