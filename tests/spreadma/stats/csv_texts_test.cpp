// The CSV files researchers have: labels and further columns kept through an import and a
// save, other programs' column names, decimal commas, texts a spreadsheet would run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadma/data/csv.h"
#include "spreadma/stats/csv_import.h"

namespace {

using spreadma::BlankValue;
using spreadma::kN;
using spreadma::kR;
using spreadma::kT;
using spreadma::TableData;

// Flattens each note to "line: column: message", with " (refused)" after the ones that are
// refusals, so one comparison of vectors checks the order, the wording and the refusals together.
// A note about a whole line has an empty column and reads "5: : ...".
std::vector<std::string> Notes(const stats::ImportResult& r) {
  std::vector<std::string> texts;
  for (const auto& n : r.notes) {
    texts.push_back(std::to_string(n.line) + ": " + n.column + ": " + n.message +
                    (n.refused ? " (refused)" : ""));
  }
  return texts;
}

// The fields of each line of a CSV text (simple: no quotes with separators inside).
std::vector<std::vector<std::string>> Fields(const std::string& text) {
  std::vector<std::vector<std::string>> lines(1);
  std::string field;
  for (const char c : text) {
    // Skipping the carriage return makes the CRLF of an export count as one line end and keeps it
    // out of the last field.
    if (c == '\r') continue;
    if (c == ',' || c == '\n') {
      lines.back().push_back(field);
      field.clear();
      if (c == '\n') lines.emplace_back();
    } else {
      field += c;
    }
  }
  // The last line feed has already opened another, empty line, which is no line of the text.
  lines.pop_back();
  return lines;
}

TEST(CsvTexts, AResearchersFileKeepsEveryColumnThroughASave) {
  TableData data;
  // The line of bare commas takes no row: Ng stands on the fifth line of the file but becomes row
  // 3, right after Lee in row 2.
  const auto r = stats::ImportStudiesCsv(
      "study,year,r,N,quality\n"
      "Smith 2001,2001,.3,40,high\n"
      "\"Lee, K.\",1999,.1,,low\n"
      ",,,,\n"
      "Ng,2010,.5,25,\n",
      data);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(data.extra_names, (std::vector<std::string>{"year", "quality"}));
  EXPECT_EQ(data.LabelOf(2), "Lee, K.");
  EXPECT_EQ(data.TextOf(3)->Extra(0), "2010");
  const std::string saved = spreadma::StudiesCsvText(data);
  EXPECT_EQ(saved.substr(0, saved.find('\r')),
            "row,study,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,r_origin,F_origin,X2_origin,"
            "z_origin,N_origin,year,quality");
  // Lee has r = .1 and no N, so the one figure that follows is d = 2(.1) / √(1 - .01) = .2010076,
  // flagged computed beside the typed r. The label is quoted because it holds the separator, and
  // the further columns come after the flags.
  EXPECT_NE(saved.find("\r\n2,\"Lee, K.\",,.2010076,,.1,,,,,,computed,,typed,,,,,1999,low\r\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find(",high\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\n3,Ng,"), std::string::npos);
  // The export reads back to the same table, and writes the same text again.
  TableData again;
  ASSERT_TRUE(stats::ImportStudiesCsv(saved, again).ok());
  EXPECT_EQ(again.extra_names, data.extra_names);
  EXPECT_EQ(again.origins, data.origins);
  EXPECT_EQ(spreadma::StudiesCsvText(again), saved);
}

// With neither a study column nor further columns no texts are stored, and the export then has no
// study column either.
TEST(CsvTexts, ATableWithoutTextsWritesWhatItAlwaysWrote) {
  TableData data;
  ASSERT_TRUE(stats::ImportStudiesCsv("t,N\n2,22\n", data).ok());
  EXPECT_TRUE(data.texts.empty());
  // By hand, with df = 22 - 2 = 20: d = 2(2) / √20 = .8944272, r = 2 / √(4 + 20) = .4082483, F =
  // 2² = 4, and X2 is the square of z.
  EXPECT_EQ(spreadma::StudiesCsvText(data),
            "row,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,r_origin,F_origin,X2_origin,"
            "z_origin,N_origin\r\n"
            "1,2.963277E-02,.8944272,2,.4082483,4,3.565948,1.888372,22,computed,computed,typed,"
            "computed,computed,computed,computed,typed\r\n");
}

TEST(CsvTexts, OtherProgramsNamesAndDf) {
  TableData data;
  // RI and Ni are taken as r and N whatever their case. The columns yi and vi are kept with one
  // note each, on the header's line, and count as no refusal.
  auto r = stats::ImportStudiesCsv("Study,RI,Ni,yi,vi\nA,.5,30,.55,.037\n", data);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(data.values[1][kR], .5f);
  EXPECT_EQ(data.values[1][kN], 30.0f);
  EXPECT_EQ(data.extra_names, (std::vector<std::string>{"yi", "vi"}));
  EXPECT_EQ(r.refused, 0);
  ASSERT_EQ(Notes(r).size(), 2u);
  EXPECT_EQ(Notes(r)[0],
            "1: yi: an effect size or its variance, not a statistic of this table: kept as a "
            "further column");
  // df gives N = df + 2 on lines with t, r or F and no N, entered where df stands.
  r = stats::ImportStudiesCsv("t,df\n2,20\n,20\n", data);
  ASSERT_TRUE(r.ok());
  // 20 + 2 = 22, flagged as typed although the file gave only df.
  EXPECT_EQ(data.values[1][kN], 22.0f);
  EXPECT_EQ(data.origins[1][kN], spreadma::kTyped);
  EXPECT_NE(data.values[1][spreadma::kP], BlankValue);  // the row converted
  EXPECT_EQ(data.values[2][kN], BlankValue);            // no t, r or F: df alone gives nothing
  // The df column is also kept as a further column, with its text unchanged.
  EXPECT_EQ(data.TextOf(1)->Extra(0), "20");
  // Beside an N the N holds, with a note where they disagree.
  r = stats::ImportStudiesCsv("r,N,df\n.5,30,28\n.5,30,20\n", data);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(data.values[2][kN], 30.0f);
  EXPECT_EQ(Notes(r), (std::vector<std::string>{"3: N: N is not df + 2: the N given holds"}));
}

TEST(CsvTexts, SemicolonFilesWithDecimalCommas) {
  TableData data;
  // The file starts with a UTF-8 byte order mark, which must not become part of the name "study",
  // or the label would not be found.
  const auto r = stats::ImportStudiesCsv(
      "\xEF\xBB\xBFstudy;r;N;weight\r\n\"M\xC3\xBCller\";0,25;40;1,5\r\n", data);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(data.values[1][kR], .25f);
  EXPECT_EQ(data.LabelOf(1), "M\xC3\xBCller");
  EXPECT_EQ(data.TextOf(1)->Extra(0), "1,5");  // a further column keeps its text as written
  // A save writes the file as it came: semicolons, decimal commas; and it reads back the same.
  const std::string saved = spreadma::StudiesCsvText(data);
  EXPECT_EQ(saved.substr(0, 20), "row;study;p;d;t;r;F;");
  EXPECT_NE(saved.find("\r\n1;M\xC3\xBCller;"), std::string::npos) << saved;
  // The number is written without its leading zero and with a decimal comma. It needs no quotes,
  // as the separator is the semicolon.
  EXPECT_NE(saved.find(";,25;"), std::string::npos) << saved;
  EXPECT_NE(saved.find(";typed;"), std::string::npos) << saved;
  EXPECT_EQ(saved.substr(saved.size() - 8), ";\"1,5\"\r\n");
  TableData again;
  ASSERT_TRUE(stats::ImportStudiesCsv(saved, again).ok());
  EXPECT_EQ(again.csv_separator, ';');
  EXPECT_EQ(again.values[1][kR], .25f);
  EXPECT_EQ(spreadma::StudiesCsvText(again), saved);
}

// Labels, further column names and further texts that begin with =, +, - or @ get an apostrophe in
// front, unless they are numbers. The import takes it off again, so the table gets its own texts
// back.
TEST(CsvTexts, TextsASpreadsheetWouldRunAreWrittenAsText) {
  TableData data = TableData::Fresh(15);
  data.extra_names = {"=cmd", "note"};
  const char* texts[][2] = {{"=1+2", "+x"}, {"-0.5", "@SUM(A1)"}, {"-", "plain"}};
  for (int r = 1; r <= 3; ++r) {
    data.MutableText(r).SetLabel(texts[r - 1][0]);
    data.MutableText(r).SetExtra(1, texts[r - 1][1]);
  }
  data.values[1][kT] = 1;
  const std::string saved = spreadma::StudiesCsvText(data);
  const auto lines = Fields(saved);
  // The header and three rows: rows 2 and 3 hold no number, and their texts alone are enough to
  // have them written.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].back(), "note");
  EXPECT_EQ(lines[0][lines[0].size() - 2], "'=cmd");
  EXPECT_EQ(lines[1][1], "'=1+2");
  EXPECT_EQ(lines[1].back(), "'+x");
  EXPECT_EQ(lines[2][1], "-0.5");  // a number stays as it is
  EXPECT_EQ(lines[2].back(), "'@SUM(A1)");
  // A lone minus sign is no number, unlike -0.5 above, so it gets the apostrophe.
  EXPECT_EQ(lines[3][1], "'-");
  EXPECT_EQ(lines[3].back(), "plain");
  TableData again;
  ASSERT_TRUE(stats::ImportStudiesCsv(saved, again).ok());
  EXPECT_EQ(again.extra_names, data.extra_names);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(again.LabelOf(r), texts[r - 1][0]);
    EXPECT_EQ(again.TextOf(r)->Extra(1), texts[r - 1][1]);
  }
}

TEST(CsvTexts, BadTexts) {
  TableData data;
  std::string file = "study,t,x\n\"" + std::string(10000, 'L') + "\",1\n";
  file += "\"a\x1b[2Jb\",2,\"q\"\"\r\nz\"\n";
  // The header names three columns, so the fourth field here is ignored with a note of its own.
  file += "\"\xFF\",3,,extra\n";
  file += ",4\n";
  auto r = stats::ImportStudiesCsv(file, data);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(data.LabelOf(1), std::string(200, 'L'));
  EXPECT_EQ(data.LabelOf(2), "a?[2Jb");
  EXPECT_EQ(data.TextOf(2)->Extra(0), "q\" z");
  EXPECT_EQ(data.LabelOf(3), "?");
  // Once a table keeps texts, a row without any still has its entry, an empty one rather than
  // null.
  EXPECT_EQ(data.TextOf(4), &data.texts[4]);
  EXPECT_TRUE(data.TextOf(4)->Empty());
  EXPECT_EQ(Notes(r), (std::vector<std::string>{
                          "2: study: longer than 200 bytes: cut",
                          "3: study: control characters or bytes that are not UTF-8: they are "
                          "read as ? (refused)",
                          "3: x: tabs and line ends are read as blanks",
                          "5: study: control characters or bytes that are not UTF-8: they are "
                          "read as ? (refused)",
                          "5: : more fields than the header names: the fields after the 3th are "
                          "ignored (refused)",
                      }));
  // A column named study twice makes the file unusable; the table is left as it was.
  const std::vector<spreadma::ValueRow> before = data.values;
  // Study matches study whatever the case. The message gives the later spelling and counts fields
  // from 1.
  r = stats::ImportStudiesCsv("study,t,Study\nA,1,B\n", data);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message, "column Study is named twice (fields 1 and 3)");
  EXPECT_EQ(data.values, before);
}

TEST(CsvTexts, AThousandFurtherColumnsOnlySomeLinesFill) {
  std::string file = "t";
  for (int i = 0; i < 1000; ++i) file += ",c" + std::to_string(i);
  file += "\n1\n2";
  for (int i = 0; i < 1000; ++i) file += "," + std::to_string(i);
  file += "\n";
  TableData data;
  ASSERT_TRUE(stats::ImportStudiesCsv(file, data).ok());
  EXPECT_EQ(data.extra_names.size(), 1000u);
  // The first row ends after its t, and the fields it lacks count as empty without any extras
  // being stored for it.
  EXPECT_FALSE(data.TextOf(1)->HasExtras());
  EXPECT_EQ(data.TextOf(2)->Extra(999), "999");
  const std::string saved = spreadma::StudiesCsvText(data);
  TableData again;
  ASSERT_TRUE(stats::ImportStudiesCsv(saved, again).ok());
  EXPECT_EQ(spreadma::StudiesCsvText(again), saved);
}

TEST(CsvTexts, AnImportCanBeStoppedAndLeavesTheTableAsItWas) {
  std::string file(100000, '\n');
  file += "t\n";
  for (int i = 0; i < 20000; ++i) file += "1\n";
  TableData data = TableData::Fresh(15);
  data.values[1][kT] = 5;
  int calls = 0;
  stats::ImportOptions options;
  // Returning false asks the import to stop. The third call does so, and a count of exactly 3
  // shows that no call follows it.
  options.progress = [&calls](int lines) {
    EXPECT_GT(lines, 0);
    return ++calls < 3;
  };
  const auto r = stats::ImportStudiesCsv(file, data, options);
  EXPECT_EQ(r.error, spreadma::kCsvErrorStopped);
  EXPECT_EQ(calls, 3);
  // The old value and the 15 rows are still there, so nothing read before the stop reached the
  // table.
  EXPECT_EQ(data.values[1][kT], 5.0f);
  EXPECT_EQ(data.MaxRows(), 15);
}

}  // namespace
