// The terminal session: takes the terminal for the program (raw mode, alternate screen, mouse
// reporting, Alt as ESC, bracketed paste) and gives it back exactly as it was, in reverse
// order: on normal exit, on a fatal signal (then the signal is raised again), around a stop
// (SIGTSTP / SIGCONT) and around running another program.
//
// Hang-up, termination, resize and continue signals only wake the event loop through a
// self-pipe; nothing is drawn from a signal handler. One session can be open at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// How the terminal reports the mouse, as far as the program asks it to.
enum class MouseMode : unsigned char {
  kNone,     // no reports
  kClicks,   // presses and releases (mode 1000), reports in the X10 form
  kButtons,  // presses, releases and motion with a button down (1002), in the SGR form (1006)
};

// The modes the session sets, as the terminal's description allows; the defaults are those of an
// xterm-like terminal.
struct TerminalModes {
  std::string altScreenOn = "\x1b[?1049h";  // empty: the terminal has no alternate screen
  std::string altScreenOff = "\x1b[?1049l";
  bool noAutowrap = true;  // the terminal can switch autowrap off and on (DECAWM)
  MouseMode mouse = MouseMode::kButtons;
  bool altAsEscape = true;               // Alt+key as ESC and the key (xterm's mode 1036)
  bool bracketedPaste = true;            // mode 2004
  std::string cursorShow = "\x1b[?25h";  // empty: the terminal cannot hide its cursor
  bool cursorShape = false;              // the cursor's shape is reset to the user's (DECSCUSR 0)
  std::string charsetRestore;            // sent last when giving the terminal back (e.g. the
                                         // ordinary character set after the line-drawing one)
};

class TerminalSession {
 public:
  // Takes the terminal on inFd/outFd with the given modes. nullptr with error set when they are
  // not terminals, a session is already open, or the terminal's modes cannot be read or set.
  static std::unique_ptr<TerminalSession> Open(int inFd, int outFd, const TerminalModes& modes,
                                               std::string& error);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back as it was found. forOtherProgram: until Take, interrupt and quit
  // signals are left to the program that runs in the terminal. Does nothing when not taken.
  void Release(bool forOtherProgram = false);
  // Takes the terminal (again): the program's modes, set afresh even when already taken, since
  // whatever ran or stopped us may have changed them.
  void Take();
  bool Taken() const;

  // Readable when a signal for the event loop arrived.
  int WakeFd() const { return wakeRead_; }
  // The signals that arrived since the last call, in order (SIGTERM, SIGHUP, SIGWINCH, SIGCONT).
  std::vector<int> TakeSignals();

  // Writes all the bytes (stop and termination signals are held off meanwhile, so the terminal
  // is never restored in the middle of a sequence). False when the terminal is gone.
  bool Write(std::string_view bytes) const;
  // The terminal's size; false (and 25 x 80) when it cannot be learnt.
  bool Size(int& rows, int& cols) const;
  // The terminal's erase character, 8 when it has none.
  int EraseChar() const { return eraseChar_; }
  int InFd() const { return inFd_; }
  int OutFd() const { return outFd_; }

  // The bytes that set the program's modes and those that undo them.
  static std::string EnableSequence(const TerminalModes& modes);
  static std::string RestoreSequence(const TerminalModes& modes);

 private:
  TerminalSession() = default;
  std::string enable_;
  int inFd_ = -1, outFd_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  int eraseChar_ = 8;
};

}  // namespace console
