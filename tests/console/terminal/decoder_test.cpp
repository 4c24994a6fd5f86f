// The input decoder: byte strings in, events out, whole and one byte at a time.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "console/terminal_decoder.h"

namespace console {
namespace {

Event K(std::string text) {
  return Event::Key(std::move(text));
}
// ExtendedKey gives a two-character text, NUL and then the scan code, so X(72) cannot be confused
// with K("H"), whose single character is also 72.
Event X(int scanCode, bool alt = false) {
  return Event::Key(ExtendedKey(scanCode), alt);
}
Event A(std::string text) {
  return Event::Key(std::move(text), true);
}
// Row comes before column here, while the byte strings in the tables carry the column first.
Event Press(int b, int row, int col) {
  return Event::Mouse(MouseAction::Press, b, row, col);
}
Event Release(int b, int row, int col) {
  return Event::Mouse(MouseAction::Release, b, row, col);
}
Event Move(int b, int row, int col) {
  return Event::Mouse(MouseAction::Move, b, row, col);
}

// Comparing text instead of events makes a failed case readable even when keys hold control bytes.
// K("\x82") becomes "key[130 ]" and X(33, true) becomes "key[0 33 alt]".
std::string Describe(const std::vector<Event>& events) {
  std::ostringstream s;
  for (const Event& e : events) {
    if (e.type == Event::Type::Key) {
      s << "key[";
      // Going through unsigned char prints code page bytes from 0x80 up as 128 to 255 and not as
      // negative numbers.
      for (unsigned char c : e.key.text) s << static_cast<int>(c) << ' ';
      s << (e.key.alt ? "alt" : "") << "] ";
    } else if (e.type == Event::Type::Mouse) {
      s << "mouse[" << static_cast<int>(e.mouse.action) << " b" << e.mouse.button << " r"
        << e.mouse.row << " c" << e.mouse.col << "] ";
    } else {
      s << "other ";
    }
  }
  return s.str();
}

// Decodes the bytes as one read, then (with a fresh decoder) one byte per read; both end with
// the escape timer running out.
std::vector<Event> Whole(std::string_view bytes, DecoderSettings settings = {}) {
  InputDecoder d(std::move(settings));
  std::string pending(bytes);
  // DecodeAvailable takes finished sequences off the front of pending and leaves an unfinished
  // tail there for the next call.
  std::vector<Event> out = DecodeAvailable(d, pending);
  // The last argument says that no more bytes are coming, so a tail that was still waiting must
  // now be settled as keys or dropped.
  for (Event& e : DecodeAvailable(d, pending, true)) out.push_back(std::move(e));
  EXPECT_TRUE(pending.empty());
  return out;
}
std::vector<Event> ByteByByte(std::string_view bytes, DecoderSettings settings = {}) {
  InputDecoder d(std::move(settings));
  std::string pending;
  std::vector<Event> out;
  // Decoding after each byte shows the decoder every prefix of every sequence. It has to wait on
  // ESC and on ESC [ before A makes them an arrow, and must not give Escape or Alt+[ too early.
  for (char c : bytes) {
    pending.push_back(c);
    for (Event& e : DecodeAvailable(d, pending)) out.push_back(std::move(e));
  }
  for (Event& e : DecodeAvailable(d, pending, true)) out.push_back(std::move(e));
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Event> want;
};

// Both ways of reading must give the same list. A sequence that works only when it arrives in one
// read fails in the second check, and the label tells which of the two it was.
void CheckTable(const std::vector<Case>& cases, const DecoderSettings& settings = {}) {
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(Whole(c.bytes, settings)), Describe(c.want)) << c.name << " (whole)";
    EXPECT_EQ(Describe(ByteByByte(c.bytes, settings)), Describe(c.want)) << c.name << " (bytes)";
  }
}

TEST(Decoder, PlainAndControlKeys) {
  // CR and LF both come out as CR, and DEL and ^H both as backspace, so the program has one code
  // for each key. The NUL case gives its length because a plain literal would end at the first
  // NUL.
  CheckTable({
      {"letters", "aZ9 ", {K("a"), K("Z"), K("9"), K(" ")}},
      {"Enter as CR", "\r", {K("\r")}},
      {"Enter as LF", "\n", {K("\r")}},
      {"Backspace as DEL", "\x7f", {K("\b")}},
      {"Backspace as ^H", "\b", {K("\b")}},
      {"Tab", "\t", {K("\t")}},
      {"Ctrl+A and Ctrl+Z are their codes", "\x01\x1a", {K("\x01"), K("\x1a")}},
      {"NUL is dropped", std::string("\0a", 2), {K("a")}},
  });
}

TEST(Decoder, EraseCharacterOfTheTerminalIsBackspace) {
  DecoderSettings s;
  // Without this setting the byte would be the key Ctrl+U. The setting adds a second backspace and
  // does not take DEL away.
  s.eraseChar = 0x15;  // an unusual stty erase ^U
  CheckTable({{"erase", "\x15", {K("\b")}}, {"DEL still", "\x7f", {K("\b")}}}, s);
}

TEST(Decoder, CursorEditingAndFunctionKeys) {
  // Terminals differ in how they spell a key, and the spellings must meet in one scan code: ESC [
  // A and ESC O A are both 72, and Home comes as H, 1~ or 7~. Function key numbers have gaps, F5
  // being 15~ and F6 17~, so they cannot be computed by counting on from F1.
  CheckTable({
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {X(72), X(80), X(77), X(75)}},
      {"Home End CSI",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {X(71), X(79), X(71), X(79), X(71), X(79)}},
      {"Home End SS3", "\x1bOH\x1bOF", {X(71), X(79)}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X(82), X(83), X(73), X(81)}},
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"F1-F5 tilde",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {X(59), X(60), X(61), X(62), X(63)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(64), X(65), X(66), X(67), X(68)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {X(133), X(134)}},
      {"Linux console F1 F5", "\x1b[[A\x1b[[E", {X(59), X(63)}},
      {"Shift+Tab", "\x1b[Z", {X(15)}},
      {"keypad Enter and digits", "\x1bOM\x1bOp\x1bOy\x1bOk", {K("\r"), K("0"), K("9"), K("+")}},
  });
}

TEST(Decoder, ModifiedKeysGiveThePcScanCodes) {
  // The second parameter is 1 plus the modifier bits, with Shift 1, Alt 2 and Ctrl 4. So 5 is Ctrl
  // and 3 is Alt: 1;5D is Ctrl+Left, code 115. Shift changes nothing on an arrow but gives F1 its
  // own code, 84. Alt keys carry both a separate scan code and the alt flag.
  CheckTable({
      {"Ctrl+Left Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {X(115), X(116)}},
      {"Ctrl+Home Ctrl+End", "\x1b[1;5H\x1b[1;5F", {X(119), X(117)}},
      {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {X(132), X(118)}},
      {"Shift+Up is Up", "\x1b[1;2A", {X(72)}},
      {"Alt+Up", "\x1b[1;3A", {X(152, true)}},
      {"Shift+F1 Ctrl+F5 Alt+F10", "\x1b[1;2P\x1b[15;5~\x1b[21;3~", {X(84), X(98), X(113, true)}},
      {"Ctrl+F11 Alt+F12", "\x1b[23;5~\x1b[24;3~", {X(137), X(140, true)}},
      {"rxvt Ctrl+PgUp and Ctrl+Left", "\x1b[5^\x1bOd", {X(132), X(115)}},
      {"ESC before a cursor key is Alt", "\x1b\x1b[A", {X(152, true)}},
  });
}

TEST(Decoder, EscPrefixIsAlt) {
  // Letters and digits with Alt become the scan code of the key, which is why f and F are the
  // same. A character with no such code keeps its text and gets the alt flag. ESC [ and ESC O
  // begin longer sequences, so they count as Alt keys only when the timer runs out.
  CheckTable({
      {"Alt+f",
       "\x1b"
       "f",
       {X(33, true)}},
      {"Alt+F (shifted) is the same key",
       "\x1b"
       "F",
       {X(33, true)}},
      {"Alt+X", "\x1bx", {X(45, true)}},
      {"Alt+1 and Alt+0",
       "\x1b"
       "1\x1b"
       "0",
       {X(120, true), X(129, true)}},
      {"Alt with punctuation keeps the character", "\x1b-", {A("-")}},
      {"Alt+Backspace is the PC's key of its own", "\x1b\x7f", {X(scan::kAltBackspace, false)}},
      {"Alt+Backspace as ^H", "\x1b\x08", {X(scan::kAltBackspace, false)}},
      {"lone ESC when the timer runs out", "\x1b", {K("\x1b")}},
      {"two ESC are two Escapes", "\x1b\x1b", {K("\x1b"), K("\x1b")}},
      {"ESC [ alone is Alt+[", "\x1b[", {A("[")}},
      {"ESC O alone is Alt+O", "\x1bO", {X(24, true)}},
  });
}

TEST(Decoder, Utf8CharactersMapToCodePage437) {
  // The bytes c3 a9 join to (3 << 6) + 0x29 = 0xe9, e acute, which is 0x82 in code page 437.
  // Broken or unmappable input is dropped without taking the next good character along, so a
  // letter follows most such cases. The smiling face is glyph 1 of the code page; passing it on
  // would look like Ctrl+A.
  CheckTable({
      {"e acute", "\xc3\xa9", {K("\x82")}},
      {"light shade", "\xe2\x96\x91", {K("\xb0")}},
      {"superscript two", "\xc2\xb2", {K("\xfd")}},
      {"euro sign has no byte",
       "\xe2\x82\xac"
       "a",
       {K("a")}},
      {"emoji has no byte",
       "\xf0\x9f\x98\x80"
       "b",
       {K("b")}},
      {"glyph of a control code is not a key", "\xe2\x98\xba", {}},
      {"stray continuation and bad lead",
       "\x80\xff"
       "c",
       {K("c")}},
      {"overlong slash",
       "\xc0\xaf"
       "d",
       {K("d")}},
      {"lead without continuation",
       "\xc3"
       "e",
       {K("e")}},
      {"surrogate",
       "\xed\xa0\x80"
       "f",
       {K("f")}},
      {"cut character at the end", "\xe2\x96", {}},
  });
}

TEST(Decoder, PrintedSignsTheCodePageLacksComeAsTheirAsciiStandIns) {
  // These characters have no byte in code page 437 and would be lost like the euro sign; a similar
  // ASCII character is given instead. Chi becomes a capital X and the multiplication sign a small
  // x.
  CheckTable({
      {"minus sign and en dash", "\xe2\x88\x92\xe2\x80\x93", {K("-"), K("-")}},
      {"curly quotes", "\xe2\x80\x9c\xe2\x80\x99", {K("\""), K("'")}},
      {"thin and narrow no-break space", "\xe2\x80\x89\xe2\x80\xaf", {K(" "), K(" ")}},
      {"chi and the multiplication sign", "\xcf\x87\xc3\x97", {K("X"), K("x")}},
  });
  DecoderSettings latin1;
  latin1.latin1Text = true;
  CheckTable({{"multiplication sign in Latin-1", "\xd7", {K("x")}}}, latin1);
  const auto P = [](std::string text) { return Event::Paste(std::move(text)); };
  // The literal is broken before 2.10 because the digit 2 would otherwise be read as part of the
  // \x92 escape.
  CheckTable({{"a paper's sentence pasted",
               "\x1b[200~\xcf\x87\xc2\xb2(1) = 4.30, t = \xe2\x88\x92"
               "2.10\x1b[201~",
               {P("X\xfd(1) = 4.30, t = -2.10")}}});
}

TEST(Decoder, Latin1TextInANonUtf8Locale) {
  DecoderSettings s;
  // In this mode 0xe9 is a character by itself and not the lead byte of a UTF-8 sequence, so it
  // must not wait for more input. Bytes 0x80 to 0x9f are control codes in Latin-1 and give no key.
  s.latin1Text = true;
  CheckTable({{"e acute", "\xe9", {K("\x82")}},
              {"pound and superscript two", "\xa3\xb2", {K("\x9c"), K("\xfd")}},
              {"a C1 control is no key", "\x85x", {K("x")}},
              {"no byte for it",
               "\xbe"
               "y",
               {K("y")}},  // three quarters
              {"escape sequences as ever", "\x1b[A", {K(ExtendedKey(scan::kUp))}}},
             s);
}

// In an SGR report the low two bits are the button: 0 left, 1 middle, 2 right, 3 none. Shift adds
// 4, Ctrl 16, motion 32 and the wheel 64. Thus 80 = 64 + 16 is wheel up with Ctrl, and 69 = 64 + 4
// + 1 is wheel down with Shift. Events number the buttons differently: left 1, right 2, middle 3,
// none 0.
TEST(Decoder, MouseReports) {
  // X10 reports add 32 to each of three bytes. In B+, the values are 66, 43 and 44, that is 34, 11
  // and 12: motion with the right button at column 11, row 12. A release there has code 3 and does
  // not name its button. Coordinates too large for the event are held at 65535 and must not wrap
  // round.
  CheckTable({
      {"SGR left press and release",
       "\x1b[<0;10;5M\x1b[<0;10;5m",
       {Press(1, 5, 10), Release(1, 5, 10)}},
      {"SGR right and middle", "\x1b[<2;1;1M\x1b[<1;80;25M", {Press(2, 1, 1), Press(3, 25, 80)}},
      {"SGR drag then motion", "\x1b[<32;11;5M\x1b[<35;12;6M", {Move(1, 5, 11), Move(0, 6, 12)}},
      {"SGR with Ctrl held", "\x1b[<16;3;4M", {Press(1, 4, 3)}},
      {"SGR wheel notches up and down",
       "\x1b[<64;1;1M\x1b[<65;9;9M",
       {K(ExtendedKey(scan::kWheelUp)), K(ExtendedKey(scan::kWheelDown))}},
      {"SGR wheel with Ctrl or Shift",
       "\x1b[<80;1;1M\x1b[<69;1;1M",
       {K(ExtendedKey(scan::kWheelUp)), K(ExtendedKey(scan::kWheelDown))}},
      {"SGR sideways wheel and wheel releases dropped",
       "\x1b[<66;1;1M\x1b[<67;1;1M\x1b[<64;1;1m",
       {}},
      {"X10 wheel",
       "\x1b[M`!!\x1b[Ma!!",
       {K(ExtendedKey(scan::kWheelUp)), K(ExtendedKey(scan::kWheelDown))}},
      // Positions are the terminal's; the back end places them on the (centred) screen.
      {"SGR press beyond 80 x 25",
       "\x1b[<0;81;5M\x1b[<0;5;26M",
       {Press(1, 5, 81), Press(1, 26, 5)}},
      {"SGR release far out", "\x1b[<0;200;99m", {Release(1, 99, 200)}},
      {"SGR with a wrong field count", "\x1b[<0;10M\x1b[<0;1;2;3M", {}},
      {"SGR huge numbers", "\x1b[<0;99999999999;5m", {Release(1, 5, 65535)}},
      {"X10 press and release", "\x1b[M !!\x1b[M#%\"", {Press(1, 1, 1), Release(1, 2, 5)}},
      {"X10 right press and motion", "\x1b[M\"*+\x1b[MB+,", {Press(2, 11, 10), Move(2, 12, 11)}},
      {"press then key at once", "\x1b[<0;3;4Mq", {Press(1, 4, 3), K("q")}},
  });
}

// Bytes between the markers must not come out as key events: the arrow sequence inside a paste
// gives none, while the same bytes after the end marker are X(72) again. An empty paste gives no
// event, and one cut off inside its end marker still gives its event when the input is declared
// over.
TEST(Decoder, BracketedPasteGivesItsTextAsOneEvent) {
  const auto P = [](std::string text) { return Event::Paste(std::move(text)); };
  CheckTable({
      {"text", "\x1b[200~ab\x1b[201~", {P("ab")}},
      {"tabs stay, each line end is LF", "\x1b[200~1\r2\r\n3\n4\t5\x1b[201~", {P("1\n2\n3\n4\t5")}},
      {"no command keys inside", "\x1b[200~\x1b[A\x03\x1bOPx\x7f\x1b[201~", {P("[AOPx")}},
      {"UTF-8 inside", "\x1b[200~\xc3\xa9\xe2\x82\xac\x1b[201~", {P("\x82")}},
      {"keys work again after the paste", "\x1b[200~a\x1b[201~\x1b[A\r", {P("a"), X(72), K("\r")}},
      {"an empty paste gives nothing", "\x1b[200~\x1b[201~q", {K("q")}},
      {"stray end marker", "\x1b[201~z", {K("z")}},
      {"cut end marker closes the paste", "\x1b[200~a\x1b[20", {P("a")}},
  });
}

// The letter after each sequence shows where the dropping stopped. If only ESC [ of an unknown 99~
// were removed, two nines and a tilde would turn up as typed keys. A control byte inside a
// sequence ends it and still counts as a key, and a hundred digits must not leave their tail
// behind.
TEST(Decoder, UnknownSequencesAreDroppedWhole) {
  CheckTable({
      {"device attributes reply", "\x1b[?1;2ca", {K("a")}},
      {"unknown tilde key", "\x1b[99~b", {K("b")}},
      {"focus reports", "\x1b[I\x1b[Oc", {K("c")}},
      {"many parameters", "\x1b[1;2;3;4;5;6;7Xd", {K("d")}},
      {"intermediate byte", "\x1b[1 qe", {K("e")}},
      {"OSC reply ended by BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "f",
       {K("f")}},
      {"DCS reply ended by ST", "\x1bP1$r0m\x1b\\g", {K("g")}},
      {"control inside CSI ends it", "\x1b[12\x01", {K("\x01")}},
      {"unknown SS3", "\x1bO~h", {K("h")}},
      {"runaway CSI", "\x1b[" + std::string(100, '1') + "~i", {K("i")}},
      {"cut SGR mouse report", "\x1b[<0;10", {}},
  });
}

TEST(Decoder, TerminfoStringsForOtherKeys) {
  DecoderSettings s;
  // ESC X is now the start of a known string, so the decoder waits after it. When z follows
  // instead of y, the two bytes fall back to Alt+X and z is decoded afresh. Strings from this list
  // come after the built-in tables, so they cannot redefine an arrow or backspace.
  s.terminfoKeys = {{"\x1b[195~", ExtendedKey(scan::kF1 + 2)},  // an odd F3
                    {"\x1bXy", ExtendedKey(scan::kDelete)},
                    {"\x7f", ExtendedKey(scan::kF1)}};  // single bytes stay the control table's
  CheckTable({{"CSI string", "\x1b[195~", {X(61)}},
              {"other ESC string", "\x1bXy", {X(83)}},
              {"its prefix followed by more is Alt", "\x1bXz", {X(45, true), K("z")}},
              {"built-in tables win", "\x1b[A\x7f", {X(72), K("\b")}}},
             s);
}

TEST(Decoder, PartialAndFinalAnswers) {
  InputDecoder d;
  struct Step {
    std::string bytes;
    // True when no further bytes will come, as when the escape timer has run out.
    bool final;
    DecodeStatus status;
    std::size_t length;
  };
  // Partial takes nothing, so the caller keeps the bytes and offers them again with more behind
  // them. Complete takes one item only: of the four bytes in the last step three are used, and the
  // second ESC stays. A final call must not answer Partial, so the unfinished ESC [ 1;5 is taken
  // whole, all 5 bytes.
  const Step steps[] = {
      {"", false, DecodeStatus::Partial, 0},
      {"\x1b", false, DecodeStatus::Partial, 0},
      {"\x1b", true, DecodeStatus::Complete, 1},
      {"\x1b[1;5", false, DecodeStatus::Partial, 0},
      {"\x1b[1;5", true, DecodeStatus::Complete, 5},
      {"\x1b[M ", false, DecodeStatus::Partial, 0},
      {"\xe2\x96", false, DecodeStatus::Partial, 0},
      {"\x1b[A\x1b", false, DecodeStatus::Complete, 3},
  };
  for (const Step& s : steps) {
    const DecodeResult r = d.Decode(s.bytes, s.final);
    EXPECT_EQ(r.status, s.status) << "bytes size " << s.bytes.size();
    EXPECT_EQ(r.length, s.length) << "bytes size " << s.bytes.size();
  }
}

// Pieces of input, valid and broken, for the randomized run.
const std::vector<std::string>& Fragments() {
  // Many pieces are incomplete on purpose. Placed side by side they form sequences that none of
  // the tables lists, such as a paste opened and not closed, or a mouse report interrupted by
  // another ESC.
  static const std::vector<std::string> f = {
      "a",
      "\r",
      "\n",
      "\x7f",
      "\x1b",
      "\x1b[",
      "\x1b[A",
      "\x1b[1;5D",
      "\x1bO",
      "\x1bOP",
      "\x1b[200~",
      "\x1b[201~",
      "\x1b[<0;10;5M",
      "\x1b[<0;10;5m",
      "\x1b[<0;1",
      "\x1b[M",
      "\x1b[M !!",
      "\xc3\xa9",
      "\xe2\x96",
      "\xe2\x82\xac",
      "\xff",
      "\x80",
      "\x1b]0;t\x07",
      "\x1bP",
      "\x1b\\",
      "\x1b\x1b",
      "\x1b[?1;2c",
      "\x1b[99999999999999~",
      ";",
      "~",
      "M",
      std::string("\0", 1),
      "\x1b[[",
      "\x1b[[A",
  };
  return f;
}

// Every event the decoder gives is one the program can take: a key text of one character or
// NUL and a scan code, never a raw sequence; a paste of text with no control character but tab
// and line feed; a mouse event at a cell of the terminal.
void ExpectWellFormed(const std::vector<Event>& events) {
  for (const Event& e : events) {
    if (e.type == Event::Type::Key) {
      const std::string& t = e.key.text;
      // A one-character text is a plain key and a two-character text must begin with NUL. A longer
      // text would mean that part of an escape sequence leaked through as typing.
      ASSERT_TRUE(t.size() == 1 || (t.size() == 2 && t[0] == '\0')) << Describe({e});
      if (t.size() == 1) {
        ASSERT_NE(t[0], '\0') << "NUL as a plain key";
      }
    } else if (e.type == Event::Type::Paste) {
      ASSERT_FALSE(e.key.text.empty());
      for (char c : e.key.text) {
        // Code page characters from 0x80 up are negative where char is signed and would wrongly
        // fail the comparison with 0x20.
        const auto u = static_cast<unsigned char>(c);
        ASSERT_TRUE(u >= 0x20 || u == '\t' || u == '\n') << "control " << int(u) << " pasted";
      }
    } else {
      ASSERT_EQ(e.type, Event::Type::Mouse);
      // The upper limit is the value at which the decoder holds oversized coordinates. Cells count
      // from 1, so a 0 in a report must not come through.
      ASSERT_TRUE(e.mouse.row >= 1 && e.mouse.row <= 65535 && e.mouse.col >= 1 &&
                  e.mouse.col <= 65535);
      ASSERT_TRUE(e.mouse.button >= 0 && e.mouse.button <= 3);
    }
  }
}

TEST(Decoder, RandomInputNeverBreaksItAndChunkingDoesNotMatter) {
  // The fixed seed gives the same inputs on each run with the same library, so a failure can be
  // repeated from the round number in its message.
  std::mt19937 rng(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int pieces = std::uniform_int_distribution<int>(1, 24)(rng);
    for (int i = 0; i < pieces; ++i) {
      // About a quarter of the pieces are one arbitrary byte; the others come from the list,
      // because purely random bytes would seldom form a sequence.
      if (rng() % 4 == 0) {
        input.push_back(static_cast<char>(rng() & 0xFF));
      } else {
        input += Fragments()[rng() % Fragments().size()];
      }
    }
    // The result of a single read serves as the reference. It is checked for form first, then
    // compared with the result of the chunked reads.
    const std::vector<Event> whole = Whole(input);
    ExpectWellFormed(whole);
    // Random chunks, as reads of a terminal deliver them.
    InputDecoder d;
    std::string pending;
    std::vector<Event> chunked;
    for (std::size_t pos = 0; pos < input.size();) {
      // Chunks of 1 to 7 bytes cut sequences at arbitrary points, and the last one is limited to
      // what is left.
      const std::size_t n = std::min<std::size_t>(input.size() - pos, 1 + rng() % 7);
      pending += input.substr(pos, n);
      pos += n;
      for (Event& e : DecodeAvailable(d, pending)) chunked.push_back(std::move(e));
      // Bytes held back for an unfinished sequence must stay few, or input that opens one and does
      // not end it would make the buffer grow without limit.
      ASSERT_LE(pending.size(), 600u);
    }
    for (Event& e : DecodeAvailable(d, pending, true)) chunked.push_back(std::move(e));
    // After the final call nothing may stay behind, otherwise old bytes would be joined to the
    // next key.
    ASSERT_TRUE(pending.empty());
    ASSERT_EQ(Describe(chunked), Describe(whole)) << "round " << round;
  }
}

}  // namespace
}  // namespace console
