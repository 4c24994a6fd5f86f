// What the terminal's description and the locale decide: the modes for each common terminal
// type (read from this machine's terminfo), the character set, and the notice for an unknown
// terminal.
#include "console/terminal_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace console {
namespace {

// One row of the table: the TERM value and what must be found for it. The table fills the fields
// by position, so a new field has to be added to each row in the same place.
struct TermCase {
  const char* term;
  bool altScreen;
  MouseMode mouse;
  bool altAsEscape, paste, noAutowrap, cursorControl, cursorShape, sgrOffCodes;
  int colours;
};

TEST(TerminalInfo, ModesFollowEachTerminalsDescription) {
  const TermCase cases[] = {
      {"linux", false, MouseMode::kClicks, false, false, true, true, false, true, 8},
      {"vt100", false, MouseMode::kNone, false, false, true, false, false, false, 0},
      {"screen", true, MouseMode::kClicks, false, false, false, true, false, true, 8},
      {"tmux-256color", true, MouseMode::kButtons, false, true, false, true, true, true, 256},
      {"xterm-256color", true, MouseMode::kButtons, true, true, true, true, true, true, 256},
  };
  for (const TermCase& c : cases) {
    SCOPED_TRACE(c.term);
    // LoadTerminalInfo takes the terminal type from the environment, so TERM must be set before
    // each call; the 1 replaces an earlier value.
    setenv("TERM", c.term, 1);
    const TerminalInfo info = LoadTerminalInfo(STDERR_FILENO);
    // A failed ASSERT ends the whole test, so a machine lacking one description does not get to
    // the types after it.
    ASSERT_TRUE(info.known) << "no terminfo description of " << c.term << " here";
    EXPECT_EQ(!info.modes.altScreenOn.empty(), c.altScreen);
    if (c.altScreen) {
      EXPECT_EQ(info.modes.altScreenOn, "\x1b[?1049h");
    }
    EXPECT_EQ(info.modes.mouse, c.mouse);
    EXPECT_EQ(info.modes.altAsEscape, c.altAsEscape);
    EXPECT_EQ(info.modes.bracketedPaste, c.paste);
    EXPECT_EQ(info.modes.noAutowrap, c.noAutowrap);
    // Showing and hiding are checked against the same flag: a terminal must offer both or neither,
    // since a cursor that was hidden has to be brought back.
    EXPECT_EQ(!info.modes.cursorShow.empty(), c.cursorControl);
    EXPECT_EQ(!info.cursorHide.empty(), c.cursorControl);
    EXPECT_EQ(info.modes.cursorShape, c.cursorShape);
    EXPECT_EQ(info.sgrOffCodes, c.sgrOffCodes);
    EXPECT_EQ(info.colours, c.colours);
    EXPECT_FALSE(info.protectLastCell) << "all of them have xenl or can stop autowrap";
    EXPECT_TRUE(info.lineDrawing.Usable());
    // In the VT100 set "q" is the horizontal line, and each of these terminals must draw it with
    // that same character.
    EXPECT_EQ(info.lineDrawing.map['q'], 'q');
    EXPECT_TRUE(TerminalNotice(info).empty());
  }
}

TEST(TerminalInfo, PaddingIsTakenOutOfTheStrings) {
  // Terminfo writes a delay as $< and a number of milliseconds. Sent as it stands it would appear
  // on the screen as text.
  setenv("TERM", "vt100", 1);  // its rmacs/smacs are plain, its sgr0 and bold carry $<2>
  const TerminalInfo info = LoadTerminalInfo(STDERR_FILENO);
  EXPECT_EQ(info.lineDrawing.on, "\x0e");
  // The two parts designate ASCII as G0 and line drawing as G1, so that the single byte in "on" is
  // enough to switch.
  EXPECT_EQ(info.lineDrawing.enable, "\x1b(B\x1b)0");
  for (const TerminfoKey& k : info.keys) EXPECT_EQ(k.bytes.find("$<"), std::string::npos);
}

TEST(TerminalInfo, UnknownOrMissingTermIsTakenForAnsiAndSaidSo) {
  // The name carries an escape sequence. In the notice the ESC byte must become "?", while the
  // printable "[31m" stays as harmless text.
  setenv("TERM", "no-such-terminal\x1b[31m", 1);
  TerminalInfo info = LoadTerminalInfo(STDERR_FILENO);
  EXPECT_FALSE(info.known);
  EXPECT_EQ(info.colours, 8);
  EXPECT_EQ(info.modes.altScreenOn, "\x1b[?1049h");
  EXPECT_FALSE(info.lineDrawing.Usable());
  const std::string notice = TerminalNotice(info);
  EXPECT_NE(notice.find("\"no-such-terminal?[31m\""), std::string::npos) << notice;
  EXPECT_NE(notice.find("an ANSI terminal with 8 colours was assumed"), std::string::npos);
  EXPECT_EQ(notice.find('\x1b'), std::string::npos) << "nothing from outside goes out raw";

  unsetenv("TERM");
  info = LoadTerminalInfo(STDERR_FILENO);
  EXPECT_FALSE(info.known);
  EXPECT_NE(TerminalNotice(info).find("TERM was not set"), std::string::npos);
  // The environment belongs to the whole process, so tests that run later get a usable TERM again.
  setenv("TERM", "xterm-256color", 1);
}

TEST(TerminalInfo, CharsetComesFromTheOverrideThenTheLocale) {
  struct Case {
    const char* override;
    const char* name;
    const char* codeset;
    Charset want;
  };
  // A recognised override wins, in either case of letters. Next comes the codeset, except that the
  // plain C and POSIX locales count as UTF-8 though they report ASCII. With an empty codeset the
  // ending of the name decides, so "fr_FR" without one gives ASCII.
  const Case cases[] = {
      {"", "C.UTF-8", "UTF-8", Charset::kUtf8},
      {"", "en_US.ISO-8859-1", "ISO-8859-1", Charset::kAscii},
      {"", "de_DE@euro", "ISO-8859-15", Charset::kAscii},
      {"", "C", "ANSI_X3.4-1968", Charset::kUtf8},  // the bare remote session
      {"", "POSIX", "ANSI_X3.4-1968", Charset::kUtf8},
      {"", "", "ANSI_X3.4-1968", Charset::kUtf8},
      {"", "fr_FR.utf8", "", Charset::kUtf8},  // named but not installed: the name decides
      {"", "fr_FR.ISO-8859-1", "", Charset::kAscii},
      {"", "fr_FR", "", Charset::kAscii},
      {"ascii", "C.UTF-8", "UTF-8", Charset::kAscii},
      {"ASCII", "", "", Charset::kAscii},
      {"utf8", "en_US.ISO-8859-1", "ISO-8859-1", Charset::kUtf8},
      {"UTF-8", "en_US.ISO-8859-1", "ISO-8859-1", Charset::kUtf8},
      {"latin1", "en_US.ISO-8859-1", "ISO-8859-1", Charset::kAscii},  // not an override
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.override) + "|" + c.name + "|" + c.codeset);
    EXPECT_EQ(CharsetFor(c.override, c.name, c.codeset), c.want);
  }
}

TEST(TerminalInfo, CharsetFromTheEnvironmentReadsTheLocaleVariablesInOrder) {
  unsetenv("OSTRELAN_CHARSET");
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANG", "xx_XX.ISO-8859-1", 1);
  // LANG names a Latin-1 locale at the same time, so UTF-8 here shows that LC_ALL goes first.
  EXPECT_EQ(CharsetFromEnvironment(), Charset::kUtf8);
  unsetenv("LC_ALL");
  setenv("LC_CTYPE", "", 1);  // empty counts as not set
  EXPECT_EQ(CharsetFromEnvironment(), Charset::kAscii);
  // LANG still says ISO-8859-1, so the result can change only through the override.
  setenv("OSTRELAN_CHARSET", "utf8", 1);
  EXPECT_EQ(CharsetFromEnvironment(), Charset::kUtf8);
  unsetenv("OSTRELAN_CHARSET");
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
  // With no variable left the answer is the one for an empty locale name, UTF-8.
  EXPECT_EQ(CharsetFromEnvironment(), Charset::kUtf8);
}

}  // namespace
}  // namespace console
