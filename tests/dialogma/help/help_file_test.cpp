// The help file's reader: scrambling, the topic search within 425 lines, damaged files, and the
// print-out layout.
#include "dialogma/help_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "help_test_util.h"

namespace {

using dialogma::HelpTopicLines;
using help_test::Filler;
using help_test::HelpFileOf;
using help_test::Join;
using help_test::Read;
using help_test::Topic;

TEST(HelpScramble, EveryTextCharacterSurvivesTheRoundTrip) {
  std::string all;
  // The counter is an int because an unsigned char could never exceed 255 and the loop would not
  // end.
  for (int c = 32; c <= 255; ++c) all.push_back(static_cast<char>(c));
  std::string stored = dialogma::ScrambleHelpLine(all);
  for (char c : stored) {
    // Stored text can never be taken for a line end or an end-of-file mark.
    ASSERT_GT(static_cast<unsigned char>(c), dialogma::kScrambleThreshold);
  }
  // A pair of functions that both change nothing would pass the round trip below; this check rules
  // that out.
  EXPECT_NE(stored, all);
  dialogma::UnscrambleHelpLine(stored);
  EXPECT_EQ(stored, all);
}

TEST(HelpScramble, CodesUpToTheThresholdAreLeftAlone) {
  std::string low;
  for (unsigned c = 0; c <= dialogma::kScrambleThreshold; ++c) low.push_back(static_cast<char>(c));
  std::string line = low;
  dialogma::UnscrambleHelpLine(line);
  EXPECT_EQ(line, low);
}

TEST(HelpTopicSearch, NameLineIsFoundUpToLine425) {
  struct Case {
    int fillerLines;  // lines before the name line
    bool found;
  };
  for (const Case c : {Case{0, true}, Case{424, true}, Case{425, false}, Case{600, false}}) {
    SCOPED_TRACE(c.fillerLines);
    const std::string file = HelpFileOf(Join(Filler(c.fillerLines), Topic("Scope")));
    const auto topic = Read(file, "Scope");
    ASSERT_EQ(topic.has_value(), c.found);
    if (c.found) {
      // Index 0 is the line after the name; the name line is not part of the result.
      EXPECT_EQ((*topic)[0], "Scope 1");
      EXPECT_EQ((*topic)[15], "Scope 16");
    }
  }
}

TEST(HelpTopicSearch, NamesAreComparedWholeAndWithLetterCase) {
  struct Case {
    std::string nameLine;
    std::string asked;
    bool found;
  };
  // Blanks before or after the name count as part of it, and neither a longer nor a shorter line
  // matches.
  const Case cases[] = {
      {"KeyHelp", "KeyHelp", true},   {"Why Do It?", "Why Do It?", true},
      {"KeyHelp", "keyhelp", false},  {"keyhelp", "KeyHelp", false},
      {"KeyHelp ", "KeyHelp", false}, {" KeyHelp", "KeyHelp", false},
      {"KeyHelp2", "KeyHelp", false}, {"Key", "KeyHelp", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLine + " / " + c.asked);
    // The display lines read "x 1" to "x 16", so only the replaced first line can match the name
    // asked for.
    std::vector<std::string> lines = Topic("x");
    lines[0] = c.nameLine;
    EXPECT_EQ(Read(HelpFileOf(lines), c.asked).has_value(), c.found);
  }
}

TEST(HelpTopicSearch, TheFirstMatchingLineWinsAndLinesEndingInLfAloneAreRead) {
  const std::string file =
      HelpFileOf(Join(Topic("About"), Topic("About"))) + "no line end after this";
  const auto topic = Read(file, "About");
  ASSERT_TRUE(topic);
  EXPECT_EQ((*topic)[0], "About 1");

  // Without a CR before the LF the reader must still keep the last character of each line, both to
  // match the name and to return "Insert 16" whole.
  std::string lfOnly;
  for (const std::string& l : Topic("Insert")) lfOnly += dialogma::ScrambleHelpLine(l) + "\n";
  const auto fromLf = Read(lfOnly, "Insert");
  ASSERT_TRUE(fromLf);
  EXPECT_EQ((*fromLf)[15], "Insert 16");
}

TEST(HelpTopicSearch, ATopicCutShortKeepsBlankLines) {
  std::vector<std::string> lines = Topic("NBox");
  lines.resize(1 + 5);  // the name and five display lines, then the end of the file
  const auto topic = Read(HelpFileOf(lines), "NBox");
  ASSERT_TRUE(topic);
  EXPECT_EQ((*topic)[4], "NBox 5");
  // Lines the file no longer holds come back as a single blank, not as empty strings: here indexes
  // 5 to 15.
  for (int i = 5; i < dialogma::kHelpTopicLines; ++i) EXPECT_EQ((*topic)[i], " ") << i;
}

TEST(HelpTopicSearch, EmptyOrUnscrambledFilesFindNothing) {
  EXPECT_FALSE(Read("", "About"));
  EXPECT_FALSE(Read("About\r\n", "About"));  // stored as plain text: not the stored name
}

TEST(HelpDisplayLines, DamagedLinesAreMadeSafeForTheBox) {
  struct Case {
    std::string stored;  // the line as the file holds it after unscrambling
    std::string shown;
  };
  const std::string longLine(200, 'x');
  // Control codes turn into blanks one for one, and a line that starts like a control gets a blank
  // in front. That blank counts towards the width of 50: the last case keeps the blank, the "<"
  // and 48 of the 200 x's. Strings with a NUL inside need their length given, or they would end at
  // it.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"a\rb", "a b"},
      {longLine, std::string(50, 'x')},
      {std::string("a\tb\x1b[31mc\x07\x7f", 11), "a b [31mc  "},
      {std::string("\0zero", 5), " zero"},
      {"< OK >", " < OK >"},
      {"[ ] box", " [ ] box"},
      {"(x) option", " (x) option"},
      {"{10} field", " {10} field"},
      {"|305| list", " |305| list"},
      {"<" + longLine, " <" + std::string(48, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Text characters are stored scrambled; control bytes stand in the file as they are.
    std::string stored;
    for (char ch : c.stored) {
      // The byte 0x7F counts as text here and goes in scrambled, so the reader can only recognise
      // it as a control code after unscrambling.
      const bool text = static_cast<unsigned char>(ch) >= 32;
      stored += text ? dialogma::ScrambleHelpLine(std::string(1, ch)) : std::string(1, ch);
    }
    std::string file = HelpFileOf(Topic("T"));
    const std::string line3 = dialogma::ScrambleHelpLine("T 3");
    // Only the text of the third display line is replaced and its CR LF stays, so "T 4" must still
    // follow at index 3.
    file.replace(file.find(line3), line3.size(), stored);
    const auto topic = Read(file, "T");
    ASSERT_TRUE(topic);
    EXPECT_EQ((*topic)[2], c.shown);
    EXPECT_EQ((*topic)[3], "T 4");
  }
}

TEST(HelpTopicSearch, AHugeLineWithoutLineEndsIsReadWithoutKeepingIt) {
  // A binary file of 4 MB without a line end: one line, cut when kept, never matching.
  const std::string file(4 << 20, 'A');
  // The name asked for is as long as the part of the line that is kept, and is made of 'A' moved
  // by the scramble shift. A search that compared the cut text without regard to the cut could
  // take it for a match.
  EXPECT_FALSE(Read(file, std::string(4096, 'A' + dialogma::kScrambleShift)));
  std::istringstream in(file);
  std::string line;
  bool whole = true;
  ASSERT_TRUE(dialogma::ReadHelpFileLine(in, line, whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ(line.size(), 4096u);
  // The first call must have consumed the rest of the long line too; otherwise the remainder would
  // come back here as further lines.
  EXPECT_FALSE(dialogma::ReadHelpFileLine(in, line, whole));
}

// Entries not given stay a single blank, as the reader leaves them. At most kHelpTopicLines
// strings may be passed, since the index is not checked.
HelpTopicLines LinesOf(std::initializer_list<std::string> first) {
  HelpTopicLines lines;
  lines.fill(" ");
  std::size_t i = 0;
  for (const std::string& l : first) lines[i++] = l;
  return lines;
}

TEST(HelpPrintout, LayoutHasTheDateTimeTitleAndCentredLines) {
  const HelpTopicLines lines = LinesOf({"twenty characters...", "odd", ""});
  const std::string out = dialogma::HelpPrintout(lines, {2024, 3, 7}, 9 * 3600 + 5 * 60 + 4.4);
  // Display lines are centred by putting 39 minus half their length in front, with the half
  // rounded down: 20 characters get 29 blanks, "odd" gets 39 - 1 = 38.
  std::string expected = "03-07-2024\r\n09:05:04\r\n" + std::string(34, ' ') + "Help\r\n" +
                         "\r\r\r\r\r\r" + std::string(29, ' ') + "twenty characters...\r\n" +
                         std::string(38, ' ') + "odd\r\n";
  // The empty third line and the single-blank lines after it print alike, as 39 blanks and a line
  // end.
  for (int i = 2; i < dialogma::kHelpTopicLines; ++i) expected += std::string(39, ' ') + "\r\n";
  expected += "\f\r\n";
  EXPECT_EQ(out, expected);
}

TEST(HelpPrintout, TimeIsRoundedToTheSecond) {
  struct Case {
    double seconds;
    const char* shown;
  };
  // A half second rounds up, and 86399.6 rounds to 86400, which must wrap to 00:00:00 and not show
  // as 24:00:00. The date stays the one passed in.
  const Case cases[] = {{0.0, "00:00:00"},     {36000.49, "10:00:00"}, {36000.5, "10:00:01"},
                        {86399.4, "23:59:59"}, {86399.6, "00:00:00"},  {45296.0, "12:34:56"}};
  for (const Case& c : cases) {
    const std::string out = dialogma::HelpPrintout(LinesOf({}), {1999, 12, 31}, c.seconds);
    // The first 22 characters are the date (10), CR LF, the time (8) and CR LF.
    EXPECT_EQ(out.substr(0, 22), std::string("12-31-1999\r\n") + c.shown + "\r\n") << c.seconds;
  }
}

}  // namespace
