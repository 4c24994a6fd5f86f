// The real back end and its session on a pseudo-terminal inside the test process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>

#include "console/screen.h"
#include "console/terminal_backend.h"
#include "vt_model.h"

namespace console {
namespace {

// A pseudo-terminal: the test holds the master side, the back end gets the slave.
class Pty {
 public:
  // The default size is exactly the 25 x 80 screen, so the picture fills the terminal and nothing
  // is centred or refused. Tests of other layouts pass their own size.
  explicit Pty(int rows = 25, int cols = 80) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process. The kernel then sends it no SIGHUP or SIGWINCH for this terminal, and the tests
    // raise those signals themselves.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    // The slave can be opened only after grantpt and unlockpt; while it is still locked, open
    // fails.
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    Resize(rows, cols);
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  int slave() const { return slave_; }
  // Changing the size does not by itself tell the back end anything here, because the terminal
  // controls no process. A test that resizes a running session must follow this with
  // raise(SIGWINCH).
  void Resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // A short write counts as a failure, since half an escape sequence would be decoded as something
  // else. The assertion leaves this helper only, and the calling test goes on.
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the back end wrote until `done` holds for all of it (or 5 s pass).
  std::string ReadUntil(const std::function<bool(const std::string&)>& done) {
    // The deadline is fixed once for the whole wait, so output that trickles in cannot extend it.
    // On a time-out the text read so far is returned and the caller's own checks fail on it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done(out_) && std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      // Waiting at most 50 ms at a time lets the loop look at the deadline again even when the
      // back end writes nothing.
      if (poll(&p, 1, 50) > 0) {
        char buf[8192];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) out_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return out_;
  }
  std::string ReadUntilContains(std::string_view s) {
    return ReadUntil([&](const std::string& o) { return o.find(s) != std::string::npos; });
  }
  void CloseMaster() {
    close(master_);
    // The number is forgotten so that the destructor does not close it a second time, when it
    // might already belong to another descriptor.
    master_ = -1;
  }
  termios Modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  int master_ = -1, slave_ = -1;
  // Everything read since construction, not cleared between calls. A later ReadUntil therefore
  // also sees earlier output, and a wait for text that was already sent returns at once.
  std::string out_;
};

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment belongs to the whole process and some tests change these variables, so each
    // test starts by putting them back.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
  }
  std::unique_ptr<TerminalBackend> Open(Pty& pty, TerminalOptions options = {}) {
    // A negative delay means the test chose none. 30 ms keeps a lone Escape quick, and setting it
    // here keeps the result independent of the environment.
    if (options.escapeDelayMs < 0) options.escapeDelayMs = 30;
    std::string error;
    auto b = OpenTerminalBackendOn(pty.slave(), pty.slave(), options, error);
    EXPECT_TRUE(b) << error;
    return b;
  }
  // Two seconds is an upper limit for a slow machine; a test that expects no event calls NextEvent
  // itself with a short time.
  static std::optional<Event> Next(TerminalBackend& b, int ms = 2000) { return b.NextEvent(ms); }
};

TEST_F(BackendTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_EQ(OpenTerminalBackendOn(fds[0], fds[1], {}, error), nullptr);
  EXPECT_NE(error.find("terminal"), std::string::npos);
  close(fds[0]);
  close(fds[1]);
}

// The second terminal is a good one of its own, so the refusal can come only from the first
// session, which must stay alive until the end of the test.
TEST_F(BackendTest, OnlyOneSessionAtATime) {
  Pty a, b;
  auto first = Open(a);
  std::string error;
  EXPECT_EQ(OpenTerminalBackendOn(b.slave(), b.slave(), {}, error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(BackendTest, TakesTheTerminalAndGivesItBackAsItWas) {
  Pty pty;
  const termios before = pty.Modes();
  // The comparison at the end means something only if the terminal starts in line mode, which the
  // session has to switch off.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    // The inner scope destroys the back end, and with it the session, before the restored state is
    // looked at.
    auto b = Open(pty);
    pty.ReadUntilContains(TerminalSession::EnableSequence(TerminalModes{}));
    const termios raw = pty.Modes();
    // With ISIG off Ctrl+C arrives as a byte instead of a signal. With ICRNL off Enter stays CR,
    // and with IXON off Ctrl+Q reaches the program instead of restarting output.
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(raw.c_iflag & (ICRNL | IXON));
  }
  // Leaving the alternate screen is the last step of the restore sequence, so once it has been
  // read the rest has been too. The model then replays the whole session, enabling included, and
  // must end with the modes off.
  const std::string out = pty.ReadUntilContains("\x1b[?1049l");
  testvt::TerminalModel m;
  m.Feed(out);
  for (int mode : {1049, 1002, 1006, 1036, 2004}) EXPECT_FALSE(m.Mode(mode)) << mode;
  EXPECT_TRUE(m.Mode(7)) << "autowrap back on";
  EXPECT_TRUE(m.CursorVisible());
  const termios after = pty.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(BackendTest, DecodesWhatTheTerminalSends) {
  Pty pty;
  auto b = Open(pty);
  // A mouse report gives the column first and the event gives the row first: 10;5 becomes row 5,
  // column 10. The screen fills this terminal, so the position is not shifted.
  pty.Type("\x1b[Aa\x1b[<0;10;5M\x1b[<0;10;5m\r");
  const std::vector<Event> want = {Event::Key(ExtendedKey(scan::kUp)), Event::Key("a"),
                                   Event::Mouse(MouseAction::Press, 1, 5, 10),
                                   Event::Mouse(MouseAction::Release, 1, 5, 10), Event::Key("\r")};
  for (const Event& w : want) {
    auto e = Next(*b);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, w);
  }
  EXPECT_FALSE(b->NextEvent(20)) << "nothing more: a time-out";
}

TEST_F(BackendTest, EscapeTimerMakesEscapeOrAlt) {
  Pty pty;
  TerminalOptions o;
  o.escapeDelayMs = 40;
  auto b = Open(pty, o);
  EXPECT_EQ(b->EscapeDelayMs(), 40);
  // The clock starts before the byte is typed, so the measured time cannot come out shorter than
  // the real wait. A lone ESC may begin a longer sequence, hence the back end must hold it for the
  // full delay.
  const auto start = std::chrono::steady_clock::now();
  pty.Type("\x1b");
  auto e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, Event::Key("\x1b"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));

  // Both bytes go in one write, so f follows ESC within the delay and the pair is Alt+f. The
  // literal is split because f is a hex digit and would be read as part of the \x escape.
  pty.Type(
      "\x1b"
      "f");
  e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, Event::Key(ExtendedKey(AltScanCode('f')), true));
}

// An option of 0 or more wins over the environment; -1 lets the environment decide. A missing,
// non-numeric, negative or too large value falls back to 50.
TEST_F(BackendTest, EscapeDelayComesFromOptionEnvironmentOrDefault) {
  EXPECT_EQ(EscapeDelayFrom(10, "200"), 10);
  EXPECT_EQ(EscapeDelayFrom(-1, "200"), 200);
  EXPECT_EQ(EscapeDelayFrom(-1, nullptr), 50);
  EXPECT_EQ(EscapeDelayFrom(-1, "fast"), 50);
  EXPECT_EQ(EscapeDelayFrom(-1, "-5"), 50);
  EXPECT_EQ(EscapeDelayFrom(-1, "99999"), 50);
}

TEST_F(BackendTest, PresentSendsOnlyWhatChanged) {
  Pty pty;
  auto b = Open(pty);
  Screen s;
  s.Clear();
  s.WriteTextAt("Ostrelan", 12, 36, 0x1F);
  s.ShowCursor(false);
  b->Present(s);
  const std::uint64_t full = b->BytesWritten();
  s.WriteTextAt("X", 1, 1, 0x1F);
  b->Present(s);
  // Only one cell differs from the first picture, so a cursor move, a colour change and one
  // character have to fit in 40 bytes; a full repaint would not.
  EXPECT_LT(b->BytesWritten() - full, 40u);
  const std::string out = pty.ReadUntilContains("X");
  testvt::TerminalModel m;
  m.Feed(out);
  EXPECT_EQ(m.Text(12, 36, 43), "Ostrelan");
  EXPECT_EQ(m.At(12, 36).rendition, RenditionOf(0x1F, ColourMode::Colours16));
  EXPECT_EQ(m.Text(1, 1, 1), "X");
}

TEST_F(BackendTest, ColoursFollowNoColourAndTheOption) {
  Pty pty;
  {
    auto b = Open(pty);
    EXPECT_TRUE(b->HasColours());
    EXPECT_TRUE(b->HasMouse());
  }
  {
    TerminalOptions o;
    o.monochrome = true;
    // This back end is a temporary and ends with the statement. That frees the single session slot
    // for the next Open.
    EXPECT_FALSE(Open(pty, o)->HasColours());
  }
  setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(Open(pty)->HasColours());
  setenv("NO_COLOR", "", 1);
  EXPECT_TRUE(Open(pty)->HasColours()) << "an empty NO_COLOR does not count";
  unsetenv("NO_COLOR");
}

TEST_F(BackendTest, TerminalDescriptionDecidesWhatIsSent) {
  Pty pty;
  std::string error;
  // This description lacks cursor addressing, without which no picture can be drawn, so opening
  // fails with a reason instead of guessing.
  setenv("TERM", "dumb", 1);
  EXPECT_EQ(OpenTerminalBackendOn(pty.slave(), pty.slave(), {}, error), nullptr);
  EXPECT_NE(error.find("cannot place the cursor"), std::string::npos);

  // An unknown terminal is taken for an ANSI one with 8 colours: bright is bold.
  setenv("TERM", "no-such-terminal-here", 1);
  auto b = Open(pty);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->HasColours());
  Screen s;
  s.Clear();
  s.WriteTextAt("B", 1, 1, 0x1F);
  b->Present(s);
  testvt::TerminalModel m;
  m.Feed(pty.ReadUntilContains("B"));
  EXPECT_EQ(m.At(1, 1).rendition, RenditionOf(0x1F, ColourMode::Colours8));
  EXPECT_TRUE(m.At(1, 1).rendition.bold);
}

TEST_F(BackendTest, EraseCharacterIsBackspace) {
  Pty pty;
  termios t = pty.Modes();
  t.c_cc[VERASE] = 0x15;
  // The erase character has to be changed before Open, so that the session finds 0x15 in the
  // settings it takes over.
  tcsetattr(pty.slave(), TCSANOW, &t);
  auto b = Open(pty);
  EXPECT_EQ(b->EraseChar(), 0x15);
  pty.Type("\x15");
  auto e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, Event::Key("\b"));
}

TEST_F(BackendTest, TerminationSignalBecomesQuit) {
  Pty pty;
  auto b = Open(pty);
  for (int sig : {SIGTERM, SIGHUP}) {
    // raise returns after the handler has run, so the signal is already noted when Next is called.
    // Without the session's handler either signal would end the test process. The second round
    // shows that one Quit does not use up the mechanism.
    raise(sig);
    auto e = Next(*b);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, Event::Quit(sig));
  }
}

TEST_F(BackendTest, TooSmallTerminalAsksToEnlargeAndResumesUnchanged) {
  Pty pty(20, 60);
  auto b = Open(pty);
  EXPECT_TRUE(b->TooSmall());
  pty.ReadUntilContains("Please enlarge");
  Screen s;
  s.Clear();
  s.WriteTextAt("kept", 5, 5, 0x1F);
  b->Present(s);  // not shown while too small
  pty.Type("q");
  EXPECT_FALSE(b->NextEvent(100)) << "keys are not taken while the screen cannot be seen";

  pty.Resize(25, 80);
  raise(SIGWINCH);
  auto e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, Event::Type::Resize);
  EXPECT_FALSE(b->TooSmall());
  const std::string out = pty.ReadUntilContains("kept");
  testvt::TerminalModel m;
  // Output before the last clear belongs to the request to enlarge. Starting the model at that
  // clear shows that the repaint alone brings back the picture presented while the terminal was
  // too small.
  m.Feed(out.substr(out.rfind("\x1b[2J")));
  EXPECT_EQ(m.Text(5, 5, 8), "kept");
}

TEST_F(BackendTest, RunOutsideGivesTheTerminalBackAndTakesItAgain) {
  Pty pty;
  auto b = Open(pty);
  Screen s;
  s.Clear();
  s.WriteTextAt("again", 2, 2, 0x07);
  b->Present(s);
  tcflag_t insideLflag = 0;
  const int r = b->RunOutside([&] {
    insideLflag = pty.Modes().c_lflag;
    return 7;
  });
  EXPECT_EQ(r, 7);
  EXPECT_TRUE(insideLflag & ICANON);
  EXPECT_TRUE(insideLflag & ECHO);
  EXPECT_FALSE(pty.Modes().c_lflag & ICANON);
  const std::string out = pty.ReadUntil([](const std::string& o) {
    // The word was already painted before RunOutside, so finding it anywhere proves nothing. It
    // must come after the last switch to the alternate screen, which marks the return.
    const auto back = o.rfind("\x1b[?1049h");
    return back != std::string::npos && o.find("again", back) != std::string::npos;
  });
  EXPECT_NE(out.find("again", out.rfind("\x1b[?1049h")), std::string::npos) << "repainted";
}

TEST_F(BackendTest, TerminalGoneIsAHangUpOnceAndNoBusyWait) {
  Pty pty;
  auto b = Open(pty);
  // No signal is sent for this terminal, so the Quit that follows must come from the back end
  // noticing the hang-up on its descriptor.
  pty.CloseMaster();
  auto e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, Event::Quit(SIGHUP));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(b->NextEvent(30));
  // A hung-up descriptor polls as ready at once. Waiting the full 30 ms shows that the back end no
  // longer watches it and does not spin.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(BackendTest, CtrlQWhileTooSmallAsksToEndInOrder) {
  Pty pty(20, 60);
  auto b = Open(pty);
  ASSERT_TRUE(b->TooSmall());
  EXPECT_NE(pty.ReadUntilContains("to quit").find("or press Ctrl+Q to quit"), std::string::npos);
  pty.Type("\x11");
  auto e = Next(*b);
  ASSERT_TRUE(e);
  // Quit carries 0 here because no signal caused it; SIGTERM and SIGHUP carry their own numbers.
  EXPECT_EQ(*e, Event::Quit(0));

  pty.Resize(25, 80);
  raise(SIGWINCH);
  e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->type, Event::Type::Resize);
  pty.Type("\x11");
  e = Next(*b);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, Event::Key("\x11")) << "with the screen shown, Ctrl+Q is the program's key";
}

TEST_F(BackendTest, MouseOnACentredScreenIsTakenRelativeToIt) {
  Pty pty(31, 100);  // the screen is 3 rows down and 10 columns in
  auto b = Open(pty);
  struct Case {
    const char* bytes;
    std::optional<Event> want;
  };
  // The offsets are (31 - 25) / 2 = 3 rows and (100 - 80) / 2 = 10 columns, so column 11, row 4 is
  // cell 1, 1. A drag begun on the screen is held at its edge: column 99, row 30 gives 89 and 27,
  // limited to 80 and 25. The order matters, since a release or motion depends on the press before
  // it.
  const Case cases[] = {
      {"\x1b[<0;11;4M", Event::Mouse(MouseAction::Press, 1, 1, 1)},
      {"\x1b[<0;11;4m", Event::Mouse(MouseAction::Release, 1, 1, 1)},
      {"\x1b[<0;5;2M", std::nullopt},   // a press beside the screen is dropped ...
      {"\x1b[<0;6;2m", std::nullopt},   // ... with its release
      {"\x1b[<35;3;3M", std::nullopt},  // motion outside with no button down
      {"\x1b[<0;90;28M", Event::Mouse(MouseAction::Press, 1, 25, 80)},
      {"\x1b[<32;99;30M", Event::Mouse(MouseAction::Move, 1, 25, 80)},  // dragged beyond
      {"\x1b[<0;100;31m", Event::Mouse(MouseAction::Release, 1, 25, 80)},
  };
  for (const Case& c : cases) {
    // Skipping the ESC byte keeps the trace from sending a live mouse sequence to the terminal
    // that shows the test output.
    SCOPED_TRACE(c.bytes + 1);
    pty.Type(c.bytes);
    auto e = b->NextEvent(c.want ? 2000 : 100);
    ASSERT_EQ(e.has_value(), c.want.has_value());
    if (e) {
      EXPECT_EQ(e->type, Event::Type::Mouse);
      EXPECT_EQ(e->mouse.action, c.want->mouse.action);
      EXPECT_EQ(e->mouse.button, c.want->mouse.button);
      EXPECT_EQ(e->mouse.row, c.want->mouse.row);
      EXPECT_EQ(e->mouse.col, c.want->mouse.col);
    }
  }
}

TEST(TerminalSessionModes, OnlyTheDescribedModesAreSetAndAllAreUndoneInReverse) {
  struct Case {
    const char* what;
    TerminalModes modes;
    std::string enable, restore;
  };
  TerminalModes linuxConsole;  // the Linux console: no alternate screen, clicks only
  // Without an alternate screen there is no old picture to return to, so the restore sequence ends
  // by clearing the screen and homing the cursor.
  linuxConsole.altScreenOn = linuxConsole.altScreenOff = "";
  linuxConsole.mouse = MouseMode::kClicks;
  linuxConsole.altAsEscape = linuxConsole.bracketedPaste = false;
  linuxConsole.charsetRestore = "\x0f";
  TerminalModes vt100 = linuxConsole;  // no mouse, no cursor control either
  vt100.mouse = MouseMode::kNone;
  vt100.cursorShow = "";
  vt100.charsetRestore = "";
  TerminalModes xterm;
  xterm.cursorShape = true;
  // Restoring runs backwards through the enabled modes: paste is switched on last and off first,
  // the alternate screen the other way round. Colours, cursor and character set are reset before
  // that, although enabling did not touch them.
  const Case cases[] = {
      {"xterm", xterm, "\x1b[?1049h\x1b[?7l\x1b[?1002h\x1b[?1006h\x1b[?1036h\x1b[?2004h",
       "\x1b[0 q\x1b[0m\x1b[?25h\x1b[?2004l\x1b[?1036l\x1b[?1006l\x1b[?1002l\x1b[?7h"
       "\x1b[?1049l"},
      {"linux", linuxConsole, "\x1b[?7l\x1b[?1000h",
       "\x0f\x1b[0m\x1b[?25h\x1b[?1000l\x1b[?7h\x1b[2J\x1b[H"},
      {"vt100", vt100, "\x1b[?7l", "\x1b[0m\x1b[?7h\x1b[2J\x1b[H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TerminalSession::EnableSequence(c.modes), c.enable);
    EXPECT_EQ(TerminalSession::RestoreSequence(c.modes), c.restore);
  }
}

}  // namespace
}  // namespace console
