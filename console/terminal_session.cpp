#include "console/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace console {
namespace {

// Each mode the program sets, with what gives it back; set in this order, undone in reverse.
struct ModePair {
  std::string enable;
  std::string restore;
};

// The modes the terminal's description allows, each with a word on why it is set.
std::vector<ModePair> ModeList(const TerminalModes& m) {
  std::vector<ModePair> list;
  // The alternate screen: the user's screen comes back intact. Without one, the program's
  // screen is cleared when the terminal is given back (last, in the terminal's own colours).
  if (!m.altScreenOn.empty()) {
    list.push_back({m.altScreenOn, m.altScreenOff});
  } else {
    list.push_back({"", "\x1b[2J\x1b[H"});
  }
  // No autowrap: the last cell of row 25 never scrolls.
  if (m.noAutowrap) list.push_back({"\x1b[?7l", "\x1b[?7h"});
  if (m.mouse == MouseMode::kClicks) {
    list.push_back({"\x1b[?1000h", "\x1b[?1000l"});  // mouse presses and releases
  } else if (m.mouse == MouseMode::kButtons) {
    list.push_back({"\x1b[?1002h", "\x1b[?1002l"});  // ... and motion with a button down
    list.push_back({"\x1b[?1006h", "\x1b[?1006l"});  // in the SGR form (no 223-column limit)
  }
  // Alt+key as ESC and the key, not as an 8-bit character.
  if (m.altAsEscape) list.push_back({"\x1b[?1036h", "\x1b[?1036l"});
  // Bracketed paste: pasted text is marked as such.
  if (m.bracketedPaste) list.push_back({"\x1b[?2004h", "\x1b[?2004l"});
  // The cursor the program may have hidden shows again.
  if (!m.cursorShow.empty()) list.push_back({"", m.cursorShow});
  list.push_back({"", "\x1b[0m"});  // colours and attributes back to the terminal's own
  if (!m.charsetRestore.empty()) list.push_back({"", m.charsetRestore});
  return list;
}

constexpr const char* kCursorShapeRestore = "\x1b[0 q";  // the user's own cursor shape

// Signals whose usual action ends the program at once: the terminal is restored and the signal
// raised again. With the real-time signals (SIGRTMIN..SIGRTMAX) these are all the catchable
// signals that end a program, except the two the event loop handles (SIGTERM, SIGHUP).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGTRAP,  SIGSYS,
                                 SIGINT,  SIGQUIT,   SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2,  SIGALRM,
                                 SIGPIPE, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
// The fatal signals a fault raises in the instruction that caused it.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};
// Signals the event loop handles (through the self-pipe), and the stop signal.
constexpr int kLoopSignals[] = {SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP};

constexpr std::size_t kMaxSequence = 1024;

// What the signal handlers need, in one place a handler can reach. It is the only state
// outside an object here, because a signal handler has no other way to find the session; the
// session object fills it when it opens and clears it when it closes.
struct HandlerState {
  int inFd = -1;
  int outFd = -1;
  int wakeWrite = -1;
  termios original{};
  termios raw{};
  char restore[kMaxSequence] = {};
  std::size_t restoreLength = 0;
  volatile std::sig_atomic_t taken = 0;        // the terminal is in the program's modes
  volatile std::sig_atomic_t outside = 0;      // another program runs in the terminal
  volatile std::sig_atomic_t quitPending = 0;  // a termination signal awaits the loop
  struct sigaction previous[NSIG] = {};
};
HandlerState g_state;
std::atomic<bool> g_open{false};

// write() until everything is out; async-signal-safe.
bool WriteFully(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Gives the terminal back from inside a signal handler (async-signal-safe calls only).
void RestoreFromHandler() {
  if (!g_state.taken) return;
  g_state.taken = 0;
  WriteFully(g_state.outFd, g_state.restore, g_state.restoreLength);
  tcsetattr(g_state.inFd, TCSANOW, &g_state.original);
}

void Notify(int sig) {
  const int saved = errno;
  const char c = static_cast<char>(sig);
  [[maybe_unused]] ssize_t n = ::write(g_state.wakeWrite, &c, 1);  // a full pipe already wakes
  errno = saved;
}

void SetDefault(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void OnFatal(int sig) {
  // Interrupt and quit typed while another program runs are that program's.
  if ((sig == SIGINT || sig == SIGQUIT) && g_state.outside) return;
  RestoreFromHandler();
  SetDefault(sig);
  raise(sig);  // delivered with its default action when this handler returns
}

void OnQuit(int sig) {
  // A second termination signal before the loop took the first: the program does not answer,
  // so it ends at once (with the terminal restored).
  if (g_state.quitPending) {
    OnFatal(sig);
    return;
  }
  g_state.quitPending = 1;
  Notify(sig);
}

void OnStop(int sig) {
  const int saved = errno;
  RestoreFromHandler();
  SetDefault(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stops here; SIGCONT then tells the loop to take the terminal again
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  errno = saved;
}

void OnWake(int sig) {
  Notify(sig);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);  // handlers never interrupt one another
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, &g_state.previous[sig]);
}

// A signal that ends the program gets the restoring handler, unless whoever started the program
// had it ignored: then it cannot end the program and stays ignored.
void InstallFatal(int sig) {
  Install(sig, OnFatal);
  if (g_state.previous[sig].sa_handler == SIG_IGN) sigaction(sig, &g_state.previous[sig], nullptr);
}

void InstallHandlers() {
  for (int sig : kFatalSignals) InstallFatal(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) InstallFatal(sig);
  Install(SIGTERM, OnQuit);
  Install(SIGHUP, OnQuit);
  Install(SIGWINCH, OnWake);
  Install(SIGCONT, OnWake);
  Install(SIGTSTP, OnStop);
}

void RemoveHandlers() {
  for (int sig : kFatalSignals) sigaction(sig, &g_state.previous[sig], nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaction(sig, &g_state.previous[sig], nullptr);
  for (int sig : kLoopSignals) sigaction(sig, &g_state.previous[sig], nullptr);
}

// Holds off the signals whose handlers write to the terminal, for the life of the object: all
// but those a fault raises while it happens (they cannot wait).
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kLoopSignals) sigaddset(&set, sig);
    for (int sig : kFatalSignals) sigaddset(&set, sig);
    for (int sig : kFaultSignals) sigdelset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

// The original modes with input unprocessed and unechoed, bytes as they come, no signals from
// keys (Ctrl+C, Ctrl+Z, Ctrl+S are keys of the program) and output as it is written.
termios RawModes(const termios& original) {
  termios t = original;
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

int SetModes(int fd, const termios& t) {
  int r;
  do r = tcsetattr(fd, TCSADRAIN, &t);
  while (r < 0 && errno == EINTR);
  return r;
}

}  // namespace

std::string TerminalSession::EnableSequence(const TerminalModes& modes) {
  std::string s;
  for (const ModePair& m : ModeList(modes)) s += m.enable;
  return s;
}

std::string TerminalSession::RestoreSequence(const TerminalModes& modes) {
  std::string s = modes.cursorShape ? kCursorShapeRestore : "";
  const std::vector<ModePair> list = ModeList(modes);
  for (auto it = list.rbegin(); it != list.rend(); ++it) s += it->restore;
  return s;
}

std::unique_ptr<TerminalSession> TerminalSession::Open(int inFd, int outFd,
                                                       const TerminalModes& modes,
                                                       std::string& error) {
  if (!isatty(inFd) || !isatty(outFd)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const std::string restore = RestoreSequence(modes);
  if (restore.size() > kMaxSequence) {
    error = "the terminal description's restoring strings are too long";
    return nullptr;
  }
  if (g_open.exchange(true)) {
    error = "the terminal is already taken";
    return nullptr;
  }
  int pipeFds[2];
  termios original{};
  if (tcgetattr(inFd, &original) < 0 || pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) < 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    g_open = false;
    return nullptr;
  }
  // From here on the session's destructor undoes whatever was done.
  std::unique_ptr<TerminalSession> s(new TerminalSession);
  s->inFd_ = inFd, s->outFd_ = outFd;
  s->wakeRead_ = pipeFds[0], s->wakeWrite_ = pipeFds[1];
  const cc_t erase = original.c_cc[VERASE];
  s->eraseChar_ = erase == _POSIX_VDISABLE ? 8 : erase;

  s->enable_ = EnableSequence(modes);
  g_state.inFd = inFd, g_state.outFd = outFd, g_state.wakeWrite = pipeFds[1];
  g_state.original = original;
  g_state.raw = RawModes(original);
  std::memcpy(g_state.restore, restore.data(), restore.size());
  g_state.restoreLength = restore.size();
  g_state.taken = 0;
  g_state.outside = 0;
  g_state.quitPending = 0;
  InstallHandlers();
  s->Take();
  if (!s->Taken()) {
    error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    return nullptr;  // the destructor puts the handlers back
  }
  return s;
}

TerminalSession::~TerminalSession() {
  Release();
  RemoveHandlers();
  g_state.wakeWrite = -1;
  ::close(wakeRead_);
  ::close(wakeWrite_);
  g_open = false;
}

void TerminalSession::Take() {
  {
    SignalHold hold;
    if (SetModes(inFd_, g_state.raw) < 0) return;
    g_state.taken = 1;
    g_state.outside = 0;
  }
  Write(enable_);
}

void TerminalSession::Release(bool forOtherProgram) {
  SignalHold hold;
  if (g_state.taken) {
    g_state.taken = 0;
    WriteFully(outFd_, g_state.restore, g_state.restoreLength);
    SetModes(inFd_, g_state.original);
  }
  g_state.outside = forOtherProgram ? 1 : 0;
}

bool TerminalSession::Taken() const {
  return g_state.taken != 0;
}

std::vector<int> TerminalSession::TakeSignals() {
  std::vector<int> signals;
  char buf[64];
  for (;;) {
    const ssize_t n = ::read(wakeRead_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) signals.push_back(static_cast<unsigned char>(buf[i]));
  }
  g_state.quitPending = 0;
  return signals;
}

bool TerminalSession::Write(std::string_view bytes) const {
  SignalHold hold;
  return WriteFully(outFd_, bytes.data(), bytes.size());
}

bool TerminalSession::Size(int& rows, int& cols) const {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) < 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    rows = 25, cols = 80;
    return false;
  }
  rows = ws.ws_row, cols = ws.ws_col;
  return true;
}

}  // namespace console
