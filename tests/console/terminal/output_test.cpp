// The frame writer: what it sends, replayed into a terminal model, must show the cell screen.
#include <gtest/gtest.h>

#include <random>
#include <string_view>

#include "console/cp437.h"
#include "console/terminal_output.h"
#include "vt_model.h"

namespace console {
namespace {

CellGrid Filled(std::uint8_t ch, std::uint8_t attr) {
  CellGrid g;
  g.fill(Cell{ch, attr});
  return g;
}

// Rows and columns count from 1, as on the terminal, while the grid is one flat array, row after
// row. With 80 columns, At(g, 12, 40) is element 11 * 80 + 39 = 919. Nothing here checks the
// range, so callers must stay on the screen.
Cell& At(CellGrid& g, int row, int col) {
  return g[(row - 1) * kColumns + (col - 1)];
}

OutputOptions Options(ColourMode mode, bool cursorShape) {
  OutputOptions o;
  o.colours = mode;
  o.cursorShape = cursorShape;
  return o;
}

Cursor Hidden() {
  Cursor c;
  c.visible = false;
  return c;
}

// A line-drawing set as most terminals describe it: every VT100 character as itself, switched
// by SO and SI after designating it as G1.
LineDrawing Vt100LineDrawing() {
  LineDrawing d;
  d.enable = "\x1b)0";
  d.on = "\x0e";
  d.off = "\x0f";
  // The model can draw more than these, for example the full block for "0" and the arrows for
  // "+,-.". Those have no entry set here.
  for (char c : std::string_view("jklmnqtuvwxa`fg~yz{|}")) d.map[static_cast<unsigned char>(c)] = c;
  return d;
}

// What a terminal shows for a byte in the ASCII character set with that line-drawing set.
std::string AsciiGlyph(std::uint8_t ch) {
  std::string s;
  const char vt100 = LineDrawingOf(ch);
  const char32_t g = vt100 ? testvt::TerminalModel::LineDrawingGlyph(vt100) : 0;
  // A line glyph is expected only when the model knows the VT100 character and the set also has an
  // entry for it; in any other case the writer has to send the ASCII replacement.
  if (g && Vt100LineDrawing().map[static_cast<unsigned char>(vt100)])
    AppendUtf8(s, g);
  else
    s = std::string(1, Cp437ToAscii(ch));
  return s;
}

// The model shows every cell of the grid as the writer promises.
void ExpectShows(const testvt::TerminalModel& m, const CellGrid& g, ColourMode mode,
                 std::string (*glyphOf)(std::uint8_t) = GlyphUtf8) {
  // Problems come first, because after a sequence the model did not understand the cells mean
  // little. The message is built only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(m.Problems().empty()) << m.Problems().front();
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const Cell& cell = g[(r - 1) * kColumns + (c - 1)];
      const testvt::ModelCell& got = m.At(r, c);
      std::string glyph;
      AppendUtf8(glyph, got.glyph);
      ASSERT_EQ(glyph, glyphOf(cell.ch)) << "row " << r << " col " << c;
      const Rendition want = RenditionOf(cell.attr, mode);
      // The foreground of a blank cannot be seen, so the writer may leave an old one there and
      // only the background is compared. In monochrome underline and reverse show on a blank too,
      // so there the whole rendition must match.
      if (got.glyph == U' ' && mode != ColourMode::Monochrome)
        ASSERT_EQ(got.rendition.bg, want.bg) << "row " << r << " col " << c;
      else
        ASSERT_EQ(got.rendition, want) << "row " << r << " col " << c;
    }
  }
}

TEST(Output, PcColoursMapToTheTerminals) {
  struct Case {
    std::uint8_t attr;
    ColourMode mode;
    Rendition want;
  };
  // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blinking. 0x9C
  // splits into blink, background 1 and foreground 12, giving 44 and 91. The PC counts blue as 1
  // and red as 4, SGR the other way round, so the digits do not carry over. The flags are bold,
  // underline, reverse and blink, in that order.
  const Case cases[] = {
      {0x1F, ColourMode::Colours16, {97, 44, false, false, false, false}},  // bright white on blue
      {0x07, ColourMode::Colours16, {37, 40, false, false, false, false}},
      {0x4E, ColourMode::Colours16, {93, 41, false, false, false, false}},  // yellow on red
      {0x31, ColourMode::Colours16, {34, 46, false, false, false, false}},  // blue on cyan
      {0x66, ColourMode::Colours16, {33, 43, false, false, false, false}},  // brown on brown
      {0x08, ColourMode::Colours16, {90, 40, false, false, false, false}},  // dark grey
      {0x9C, ColourMode::Colours16, {91, 44, false, false, false, true}},   // blinking
      {0x1F, ColourMode::Colours8, {37, 44, true, false, false, false}},    // bright as bold
      {0x0C, ColourMode::Colours8, {31, 40, true, false, false, false}},
      {0x07, ColourMode::Monochrome, {-1, -1, false, false, false, false}},
      {0x0F, ColourMode::Monochrome, {-1, -1, true, false, false, false}},
      {0x70, ColourMode::Monochrome, {-1, -1, false, false, true, false}},
      {0x01, ColourMode::Monochrome, {-1, -1, false, true, false, false}},
      {0x89, ColourMode::Monochrome, {-1, -1, true, true, false, true}},
  };
  // The attribute is printed in decimal, so a failure for 0x1F reads 31.
  for (const Case& c : cases) EXPECT_EQ(RenditionOf(c.attr, c.mode), c.want) << int(c.attr);
}

TEST(Output, SgrChangesAreDeltas) {
  const Rendition grey{37, 40}, white{97, 40}, whiteOnBlue{97, 44};
  Rendition fancy{-1, -1, true, true, true, true};
  struct Case {
    // No value means that the terminal's rendition is unknown; the change must then begin with a
    // reset and name everything that is wanted.
    std::optional<Rendition> from;
    Rendition to;
    std::string want;
  };
  // The shortest way depends on what must survive. Dropping bold from 97;44 takes "22", since a
  // reset would lose both colours; with default colours nothing is lost and "0" is one byte
  // shorter.
  const Case cases[] = {
      {std::nullopt, whiteOnBlue, "\x1b[0;97;44m"},
      {grey, white, "\x1b[97m"},
      {white, whiteOnBlue, "\x1b[44m"},
      {grey, grey, ""},
      {fancy, Rendition{}, "\x1b[0m"},  // a reset is shorter than four offs
      {Rendition{97, 44, true}, whiteOnBlue, "\x1b[22m"},
      {Rendition{-1, -1, true}, Rendition{}, "\x1b[0m"},
  };
  for (const Case& c : cases) EXPECT_EQ(SgrChange(c.from, c.to), c.want);
}

TEST(Output, GlyphsNeverSendControlCharacters) {
  EXPECT_EQ(GlyphUtf8(1), "\u263A");
  EXPECT_EQ(GlyphUtf8(0), " ");
  EXPECT_EQ(GlyphUtf8(196), "\u2500");
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int ch = 0; ch < 256; ++ch) {
    const std::string g = GlyphUtf8(static_cast<std::uint8_t>(ch));
    ASSERT_FALSE(g.empty());
    // Without the cast, the lead byte of a UTF-8 glyph is negative where char is signed and would
    // fail the comparison.
    ASSERT_GE(static_cast<unsigned char>(g[0]), 0x20) << ch;
    ASSERT_NE(g[0], '\x7f') << ch;
  }
}

// The 2000 cells run through the 256 characters more than seven times. As 7 is odd, i * 7 modulo
// 256 also reaches each attribute, so one frame holds them all, though a character keeps the same
// attribute throughout: 10 comes with 70.
TEST(Output, FullRepaintShowsEveryCharacterAndAttribute) {
  for (ColourMode mode : {ColourMode::Colours16, ColourMode::Colours8, ColourMode::Monochrome}) {
    CellGrid g;
    for (int i = 0; i < kRows * kColumns; ++i)
      g[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)};
    // Writer and model are both new for each mode, so the first Update has no earlier frame to
    // build on and must send whatever differs from an empty terminal.
    FrameWriter w(Options(mode, true));
    testvt::TerminalModel m;
    m.Feed(w.Update(g, Hidden()));
    ExpectShows(m, g, mode);
    EXPECT_FALSE(m.CursorVisible());
  }
}

TEST(Output, OneCellChangeCostsAFewBytes) {
  CellGrid g = Filled(' ', 0x17);
  FrameWriter w;
  testvt::TerminalModel m;
  Cursor cur;
  cur.row = 25, cur.col = 1;
  m.Feed(w.Update(g, cur));
  // The writer compares with the frame it sent last, so the first Update above is needed before
  // silence can be expected.
  EXPECT_EQ(w.Update(g, cur), "") << "an unchanged frame sends nothing";

  At(g, 12, 40) = Cell{'X', 0x1E};
  const std::string out = w.Update(g, cur);
  m.Feed(out);
  ExpectShows(m, g, ColourMode::Colours16);
  // After the repaint the pen is still 37 on 44. 0x1E is 93 on 44, so only the foreground is sent.
  // The cursor then goes back to row 25, and its column is left out because a missing one means 1.
  EXPECT_EQ(out, "\x1b[12;40H\x1b[93mX\x1b[25H");
  EXPECT_EQ(m.CursorRow(), 25);
  EXPECT_EQ(m.CursorCol(), 1);
}

TEST(Output, BlankWithAnotherForegroundIsNotRewritten) {
  CellGrid g = Filled(' ', 0x17);
  FrameWriter w;
  // This call only gives the writer a frame to compare with; its bytes are not needed.
  w.Update(g, Hidden());
  At(g, 3, 3).attr = 0x1F;  // same blue background: looks the same
  EXPECT_EQ(w.Update(g, Hidden()), "");
  At(g, 3, 3).attr = 0x2F;  // green background: must show
  EXPECT_NE(w.Update(g, Hidden()), "");
}

TEST(Output, CursorStateIsSentOnlyWhenItChanges) {
  CellGrid g = Filled(' ', 0x07);
  FrameWriter w;
  testvt::TerminalModel m;
  m.Feed(w.Update(g, Hidden()));
  EXPECT_FALSE(m.CursorVisible());
  EXPECT_EQ(w.Update(g, Hidden()), "");

  Cursor insert;
  insert.row = 5, insert.col = 10, insert.startLine = 3, insert.endLine = 7;
  const std::string out = w.Update(g, insert);
  m.Feed(out);
  EXPECT_TRUE(m.CursorVisible());
  EXPECT_EQ(m.CursorRow(), 5);
  EXPECT_EQ(m.CursorCol(), 10);
  EXPECT_EQ(m.CursorShape(), 1) << "insert mode is a block";
  EXPECT_EQ(w.Update(g, insert), "");

  Cursor overwrite = insert;
  overwrite.startLine = 6;
  m.Feed(w.Update(g, overwrite));
  EXPECT_EQ(m.CursorShape(), 3) << "overwrite is an underline";

  FrameWriter noShape(Options(ColourMode::Colours16, false));
  // A new writer sends its full state, so a shape sequence would have to appear here. It ends in a
  // blank and "q", and the blank grid has no text that could match by chance.
  EXPECT_EQ(noShape.Update(g, insert).find(" q"), std::string::npos);
}

TEST(Output, InvalidateRepaintsEverything) {
  CellGrid g = Filled('A', 0x07);
  FrameWriter w;
  w.Update(g, Hidden());
  w.Invalidate();
  const std::string out = w.Update(g, Hidden());
  // The reset must precede the erase, because erased cells take the current rendition and would
  // otherwise keep the last background.
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J"));
  // The bytes go to a model that saw none of the earlier output, so anything the writer wrongly
  // took as already shown would be missing.
  testvt::TerminalModel m;
  m.Feed(out);
  ExpectShows(m, g, ColourMode::Colours16);
}

// Random edits of cells and cursor, each frame replayed: the cheap moves, rewrites and
// colour deltas must always leave the terminal showing the grid.
TEST(Output, RandomFramesAlwaysShowTheGrid) {
  // The fixed seed gives the same frames in each run, so a failure can be repeated.
  std::mt19937 rng(77);
  for (ColourMode mode : {ColourMode::Colours16, ColourMode::Colours8, ColourMode::Monochrome}) {
    CellGrid g = Filled(' ', 0x07);
    // One writer and one model live through all 300 frames of a mode. A wrong idea of the pen or
    // cursor in one frame therefore shows up in a later one.
    FrameWriter w(Options(mode, true));
    testvt::TerminalModel m;
    const std::uint8_t attrs[] = {0x07, 0x17, 0x1F, 0x70, 0x4E, 0x87, 0x01, 0x0F};
    for (int frame = 0; frame < 300; ++frame) {
      // Every tenth frame changes up to 400 runs of cells, the others 1 to 12, so both heavy and
      // sparse repaints occur.
      const int edits = frame % 10 == 0 ? 400 : 1 + static_cast<int>(rng() % 12);
      for (int e = 0; e < edits; ++e) {
        const int row = 1 + static_cast<int>(rng() % kRows);
        const int col = 1 + static_cast<int>(rng() % kColumns);
        const int len = 1 + static_cast<int>(rng() % 6);
        const std::uint8_t attr = attrs[rng() % 8];
        // A run is cut at the right edge; going on would spill into the next row, as the grid is
        // flat.
        for (int k = 0; k < len && col + k <= kColumns; ++k)
          At(g, row, col + k) =
              Cell{static_cast<std::uint8_t>(rng() % 4 ? 'a' + rng() % 26 : ' '), attr};
      }
      Cursor cur;
      cur.visible = rng() % 3 != 0;
      cur.row = 1 + static_cast<int>(rng() % kRows);
      cur.col = 1 + static_cast<int>(rng() % kColumns);
      m.Feed(w.Update(g, cur));
      ExpectShows(m, g, mode);
      ASSERT_EQ(m.CursorVisible(), cur.visible);
      // The place of a hidden cursor is not promised, so it is compared only while the cursor
      // shows.
      if (cur.visible) {
        ASSERT_EQ(m.CursorRow(), cur.row);
        ASSERT_EQ(m.CursorCol(), cur.col);
      }
    }
  }
}

TEST(Output, EnlargeRequestIsCentredAndFitsAnySize) {
  testvt::TerminalModel m(20, 60);
  m.Feed(EnlargeRequest(20, 60));
  ASSERT_TRUE(m.Problems().empty());
  bool found = false;
  for (int r = 1; r <= 20; ++r) {
    const std::string row = m.Text(r, 1, 60);
    const auto at = row.find("Please enlarge");
    if (at == std::string::npos) continue;
    found = true;
    // The middle of 20 rows is 10, and one row either way leaves room for the request taking more
    // than one line.
    EXPECT_GE(r, 9);
    EXPECT_LE(r, 11);
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(m.CursorVisible());
  for (auto [rows, cols] :
       {std::pair{1, 1}, std::pair{3, 12}, std::pair{0, 0}, std::pair{24, 80}}) {
    // A terminal without rows cannot be modelled, so for 0 x 0 the test asks only that some bytes
    // come back. For the other sizes it asks that the model understands them, not that the text
    // fits.
    if (rows < 1) {
      EXPECT_FALSE(EnlargeRequest(rows, cols).empty());
      continue;
    }
    testvt::TerminalModel tiny(rows, cols);
    tiny.Feed(EnlargeRequest(rows, cols));
    EXPECT_TRUE(tiny.Problems().empty()) << rows << "x" << cols;
  }
}

TEST(Output, AsciiCharsetSendsNothingAbove127AndDrawsFramesInTheLineDrawingSet) {
  OutputOptions o = Options(ColourMode::Colours16, true);
  o.charset = Charset::kAscii;
  o.lineDrawing = Vt100LineDrawing();
  CellGrid g;
  for (int i = 0; i < kRows * kColumns; ++i)
    g[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 5) % 256)};
  FrameWriter w(o);
  testvt::TerminalModel m;
  m.Feed(w.Update(g, Hidden()));
  // The model counts raw bytes with the top bit set before it decodes them, so even a single one
  // within a valid character would be seen.
  EXPECT_EQ(m.HighBytes(), 0);
  ExpectShows(m, g, ColourMode::Colours16, AsciiGlyph);
  EXPECT_TRUE(m.OrdinaryCharset() || m.Text(kRows, kColumns, kColumns) != "?");

  // Frames, single and double, become the same lines; letters their base letters.
  CellGrid box = Filled(' ', 0x07);
  const std::string row = Cp437("╔═╤─┐║│ É ü ²");
  // Cp437 turns the UTF-8 literal into one byte for each character, so the index is also the
  // column: 13 characters fill columns 1 to 13.
  for (std::size_t i = 0; i < row.size(); ++i) At(box, 1, 1 + static_cast<int>(i)).ch = row[i];
  testvt::TerminalModel b;
  FrameWriter bw(o);
  b.Feed(bw.Update(box, Hidden()));
  EXPECT_EQ(b.Text(1, 1, 13), "┌─┬─┐││ E u 2");
  EXPECT_EQ(b.HighBytes(), 0);

  // Without a line-drawing set the frames are ASCII too.
  o.lineDrawing = {};
  FrameWriter plain(o);
  testvt::TerminalModel p;
  p.Feed(plain.Update(box, Hidden()));
  // In plain ASCII corners and junctions become "+" and the double horizontal line "=", while the
  // single one is "-". Single and double verticals both become "|".
  EXPECT_EQ(p.Text(1, 1, 13), "+=+-+|| E u 2");
  EXPECT_EQ(p.HighBytes(), 0);
}

// The same random edits as above, with frame characters among the letters, in the ASCII set:
// the switches in and out of the line-drawing set never leave a wrong glyph behind.
TEST(Output, AsciiRandomFramesAlwaysShowTheGrid) {
  std::mt19937 rng(5);
  OutputOptions o = Options(ColourMode::Colours8, true);
  o.charset = Charset::kAscii;
  o.lineDrawing = Vt100LineDrawing();
  CellGrid g = Filled(' ', 0x07);
  FrameWriter w(o);
  // The model remembers between frames which character set is switched in. A frame that ended in
  // line drawing would thus turn letters of the next one into lines if the writer lost track.
  testvt::TerminalModel m;
  const std::string chars = Cp437("ab ─│┌┐└┘═║░▒é²");
  for (int frame = 0; frame < 200; ++frame) {
    for (int e = 0; e < 1 + static_cast<int>(rng() % 20); ++e) {
      const int row = 1 + static_cast<int>(rng() % kRows);
      const int col = 1 + static_cast<int>(rng() % kColumns);
      // In eight colours 0x07 and 0x1F differ in background and in bold, so colour changes mix
      // with the changes of character set.
      At(g, row, col) = Cell{static_cast<std::uint8_t>(chars[rng() % chars.size()]),
                             static_cast<std::uint8_t>(rng() % 2 ? 0x07 : 0x1F)};
    }
    m.Feed(w.Update(g, Hidden()));
    ExpectShows(m, g, ColourMode::Colours8, AsciiGlyph);
  }
  EXPECT_EQ(m.HighBytes(), 0);
}

TEST(Output, WithoutSingleOffCodesAttributesAreResetAndSetAgain) {
  OutputOptions o = Options(ColourMode::Monochrome, false);
  o.sgrOffCodes = false;
  CellGrid g = Filled(' ', 0x07);
  // The four neighbours each drop what the one before had switched on: bold, then nothing, then
  // reverse. Without single off codes each drop needs a reset, followed by whatever the next cell
  // wants.
  At(g, 1, 1) = Cell{'A', 0x0F};  // bold
  At(g, 1, 2) = Cell{'B', 0x07};  // not bold
  At(g, 1, 3) = Cell{'C', 0x70};  // reverse
  At(g, 1, 4) = Cell{'D', 0x01};  // underline
  FrameWriter w(o);
  testvt::TerminalModel m;
  const std::string out = w.Update(g, Hidden());
  m.Feed(out);
  ExpectShows(m, g, ColourMode::Monochrome);
  // The two searches cover an off code as the last of several parameters, as in ";22m", and as the
  // only one, as in "[22m".
  for (const char* off : {"22", "24", "25", "27"}) {
    EXPECT_EQ(out.find(std::string(";") + off + "m"), std::string::npos) << off;
    EXPECT_EQ(out.find(std::string("[") + off + "m"), std::string::npos) << off;
  }
  EXPECT_EQ(SgrChange(Rendition{-1, -1, true}, Rendition{}, false), "\x1b[0m");
  // Switching an attribute on needs no off code, so no reset comes before it.
  EXPECT_EQ(SgrChange(Rendition{}, Rendition{-1, -1, true}, false), "\x1b[1m");
}

TEST(Output, WithoutCursorControlTheCursorIsOnlyPlaced) {
  OutputOptions o = Options(ColourMode::Monochrome, false);
  o.cursorHide.clear();
  o.cursorShow.clear();
  FrameWriter w(o);
  Cursor c;
  c.row = 3, c.col = 4;
  // C++ does not fix which of the two Update calls runs first. The check holds in either order,
  // since neither a hidden nor a visible cursor may bring out a "?25" sequence.
  const std::string out = w.Update(Filled(' ', 0x07), Hidden()) + w.Update(Filled(' ', 7), c);
  EXPECT_EQ(out.find("?25"), std::string::npos);
}

TEST(Output, ALargerTerminalShowsTheScreenCentred) {
  FrameWriter w;
  w.SetTerminalSize(31, 101);
  // The margins are half of what is left over, rounded down: (31 - 25) / 2 = 3 rows and (101 - 80)
  // / 2 = 10 columns. Screen cell 1,1 thus lands on 4,11, cell 25,80 on 28,90 and the cursor from
  // 2,3 on 5,13.
  EXPECT_EQ(w.Top(), 3);
  EXPECT_EQ(w.Left(), 10);
  CellGrid g = Filled(' ', 0x07);
  At(g, 1, 1) = Cell{'T', 0x1F};
  At(g, 25, 80) = Cell{'Z', 0x1F};
  Cursor c;
  c.row = 2, c.col = 3;
  testvt::TerminalModel m(31, 101);
  m.Feed(w.Update(g, c));
  ASSERT_TRUE(m.Problems().empty()) << m.Problems().front();
  EXPECT_EQ(m.Text(4, 11, 11), "T");
  EXPECT_EQ(m.Text(28, 90, 90), "Z");
  EXPECT_EQ(m.Text(4, 1, 10), std::string(10, ' '));
  EXPECT_EQ(m.CursorRow(), 5);
  EXPECT_EQ(m.CursorCol(), 13);
  // A change of size that moves the screen repaints it all.
  w.SetTerminalSize(25, 80);
  // The new model starts empty, so "T" and "Z" can be there only if the writer sent the unchanged
  // cells again.
  testvt::TerminalModel again;
  again.Feed(w.Update(g, c));
  EXPECT_EQ(again.Text(1, 1, 1), "T");
  EXPECT_EQ(again.Text(25, 80, 80), "Z");
}

TEST(Output, TheLastCellIsLeftAloneWhereWritingItWouldScroll) {
  OutputOptions o;
  o.protectLastCell = true;
  CellGrid g = Filled('x', 0x07);
  FrameWriter exact(o);
  exact.SetTerminalSize(25, 80);
  testvt::TerminalModel m;
  m.Feed(exact.Update(g, Hidden()));
  // Cell 25,80 is the terminal's own last cell, so its "x" is held back and the model's blank
  // stays.
  EXPECT_EQ(m.Text(25, 79, 80), "x ");
  FrameWriter larger(o);
  larger.SetTerminalSize(26, 80);  // the screen's last cell is not the terminal's
  testvt::TerminalModel l(26, 80);
  l.Feed(larger.Update(g, Hidden()));
  EXPECT_EQ(l.Text(25, 79, 80), "xx");
}

TEST(Output, EnlargeRequestSaysHowToQuitInTheCharset) {
  OutputOptions o;
  o.charset = Charset::kAscii;
  // With 23 rows the terminal is one short of the 24 asked for, and the text gives columns before
  // rows.
  testvt::TerminalModel m(23, 80);
  m.Feed(EnlargeRequest(23, 80, o));
  EXPECT_EQ(m.HighBytes(), 0);
  std::string all;  // the words of all lines, one blank between them
  for (int r = 1; r <= 23; ++r) {
    // The request may break anywhere between words. Runs of blanks shrink to one and a blank is
    // added after each row, so the phrase is found wherever the lines end.
    for (char c : m.Text(r, 1, 80) + " ")
      if (c != ' ' || (!all.empty() && all.back() != ' ')) all += c;
  }
  EXPECT_NE(all.find("80 x 24 (it is 80 x 23) or press Ctrl+Q to quit"), std::string::npos) << all;
}

}  // namespace
}  // namespace console
