#include "console/terminal_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/terminal_info.h"

namespace console {
namespace {

constexpr int kDefaultEscapeDelayMs = 50;
// A partial sequence longer than ESC and one byte can only come from the terminal, which sends
// a sequence at once: its rest is given this long (at least) before the bytes are dropped.
constexpr int kLongPartialMs = 250;

int MillisUntil(std::chrono::steady_clock::time_point t) {
  const auto left = t - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up, so that a wake-up never comes just before the moment and spins.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool NoColourWanted() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

constexpr char kCtrlQ = 0x11;

// How the frame writer speaks to this terminal (colours are set by the caller).
OutputOptions OutputFor(const TerminalInfo& info, Charset charset) {
  OutputOptions o;
  o.cursorShape = info.modes.cursorShape;
  o.cursorShow = info.modes.cursorShow;
  o.cursorHide = info.modes.cursorShow.empty() ? "" : info.cursorHide;
  o.sgrOffCodes = info.sgrOffCodes;
  o.protectLastCell = info.protectLastCell;
  o.charset = charset;
  if (charset == Charset::kAscii) o.lineDrawing = info.lineDrawing;
  o.scroll = info.scroll;
  return o;
}

}  // namespace

int EscapeDelayFrom(int option, const char* environment) {
  if (option >= 0) return option;
  if (environment && *environment) {
    char* end = nullptr;
    const long v = std::strtol(environment, &end, 10);
    if (*end == '\0' && v >= 0 && v <= 10000) return static_cast<int>(v);
  }
  return kDefaultEscapeDelayMs;
}

std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options, std::string& error) {
  return OpenTerminalBackendOn(STDIN_FILENO, STDOUT_FILENO, options, error);
}

std::unique_ptr<TerminalBackend> OpenTerminalBackendOn(int inFd, int outFd,
                                                       const TerminalOptions& options,
                                                       std::string& error) {
  if (!isatty(inFd) || !isatty(outFd)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const TerminalInfo info = LoadTerminalInfo(outFd);
  if (!info.canPosition) {
    std::string name;
    for (char c : info.name) name.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    error = "this terminal cannot place the cursor (TERM=" + name + ")";
    return nullptr;
  }
  OutputOptions output = OutputFor(info, CharsetFromEnvironment());
  TerminalModes modes = info.modes;
  if (output.charset == Charset::kAscii && output.lineDrawing.Usable())
    modes.charsetRestore = output.lineDrawing.off;
  std::unique_ptr<TerminalSession> session = TerminalSession::Open(inFd, outFd, modes, error);
  if (!session) return nullptr;

  const bool colours = info.colours >= 8 && !options.monochrome && !NoColourWanted();
  output.colours = !colours             ? ColourMode::Monochrome
                   : info.colours >= 16 ? ColourMode::Colours16
                                        : ColourMode::Colours8;
  DecoderSettings decoder;
  decoder.eraseChar = session->EraseChar();
  decoder.terminfoKeys = info.keys;
  decoder.latin1Text = Latin1KeyboardFromEnvironment();
  const int delay = EscapeDelayFrom(options.escapeDelayMs, std::getenv("ESCDELAY"));

  std::unique_ptr<TerminalBackend> b(
      new TerminalBackend(std::move(session), std::move(decoder), output, delay));
  b->colours_ = colours;
  b->mouse_ = modes.mouse != MouseMode::kNone;
  b->notice_ = TerminalNotice(info);
  b->CheckSize();
  b->ready_.clear();  // the first size is no resize
  return b;
}

TerminalBackend::TerminalBackend(std::unique_ptr<TerminalSession> session, DecoderSettings decoder,
                                 OutputOptions output, int escapeDelayMs)
    : session_(std::move(session)),
      decoder_(std::move(decoder)),
      writer_(output),
      escapeDelayMs_(escapeDelayMs) {}

TerminalBackend::~TerminalBackend() {
  session_.reset();  // the terminal is given back first, so the notice stays on the screen
  if (!notice_.empty()) {
    const std::string line = notice_ + "\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
  }
}

void TerminalBackend::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  bytesWritten_ += bytes.size();
  session_->Write(bytes);
}

void TerminalBackend::Present(const Screen& screen) {
  last_ = Frame{screen.Cells(), screen.CursorState()};
  if (!tooSmall_) Write(writer_.Update(last_->cells, last_->cursor));
}

void TerminalBackend::Bell() {
  Write("\a");
}

// Keys and mouse events are not taken while the program's screen cannot be seen, except Ctrl+Q,
// which then asks the program to end in order.
void TerminalBackend::Enqueue(Event e) {
  if (tooSmall_ && e.type == Event::Type::Key && e.key.text == std::string(1, kCtrlQ)) {
    ready_.push_back(Event::Quit(0));
    return;
  }
  if (tooSmall_ && e.type != Event::Type::Resize && e.type != Event::Type::Quit) return;
  if (e.type == Event::Type::Mouse && !PlaceMouse(e.mouse)) return;
  ready_.push_back(std::move(e));
}

// Makes a mouse position on the terminal one on the screen shown centred in it; false when the
// event is dropped: a press outside the screen, with its release, and motion outside it with no
// button down. Motion or a release outside the screen with a button down is taken at its edge.
bool TerminalBackend::PlaceMouse(MouseEvent& m) {
  m.row -= writer_.Top();
  m.col -= writer_.Left();
  if (writer_.ShortTerminal() && m.row >= kRowLeftOut) m.row += 1;  // its last row is row 25
  const bool inside = m.row >= 1 && m.row <= kRows && m.col >= 1 && m.col <= kColumns;
  const int bit = m.button >= 1 && m.button <= 3 ? 1 << m.button : 0;
  if (m.action == MouseAction::Press) {
    if (!inside) return false;
    buttonsInside_ |= bit;
  } else if (m.action == MouseAction::Release) {
    const int held = bit ? buttonsInside_ & bit : buttonsInside_;
    buttonsInside_ &= bit ? ~bit : 0;
    if (!held) return false;
  } else if (!inside && buttonsInside_ == 0) {
    return false;
  }
  m.row = std::clamp(m.row, 1, kRows);
  m.col = std::clamp(m.col, 1, kColumns);
  return true;
}

int TerminalBackend::PartialWaitMs() const {
  return pending_.size() <= 2 ? escapeDelayMs_ : std::max(escapeDelayMs_, kLongPartialMs);
}

// Reads what the terminal sent and decodes the complete events; the end of input (the
// terminal went away) is a hang-up.
void TerminalBackend::ReadInput() {
  char buf[4096];
  const ssize_t n = ::read(session_->InFd(), buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    inputClosed_ = true;
    pending_.clear();
    Enqueue(Event::Quit(SIGHUP));
    return;
  }
  pending_.append(buf, static_cast<std::size_t>(n));
  for (Event& e : DecodeAvailable(decoder_, pending_)) Enqueue(std::move(e));
  pendingSince_ = std::chrono::steady_clock::now();
}

void TerminalBackend::HandleSignals() {
  for (int sig : session_->TakeSignals()) {
    if (sig == SIGTERM || sig == SIGHUP) {
      Enqueue(Event::Quit(sig));
    } else if (sig == SIGWINCH) {
      CheckSize();
    } else if (sig == SIGCONT && !outside_) {
      // Back from a stop: whatever ran meanwhile may have changed the terminal.
      session_->Take();
      writer_.Invalidate();
      rows_ = cols_ = 0;
      CheckSize();
    }
  }
}

// Learns the terminal's size: too small shows the request to enlarge it; large enough again,
// or of another size, repaints the program's screen and reports a resize.
void TerminalBackend::CheckSize() {
  int rows = 0, cols = 0;
  session_->Size(rows, cols);
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows, cols_ = cols;
  writer_.Invalidate();
  if (rows < kRows - 1 || cols < kColumns) {
    tooSmall_ = true;
    buttonsInside_ = 0;
    Write(EnlargeRequest(rows, cols, writer_.options()));
    return;
  }
  tooSmall_ = false;
  writer_.SetTerminalSize(rows, cols);
  Repaint();
  Enqueue(Event::Resize());
}

void TerminalBackend::Repaint() {
  if (last_ && !tooSmall_) Write(writer_.Update(last_->cells, last_->cursor));
}

std::optional<Event> TerminalBackend::NextEvent(std::optional<int> timeoutMs) {
  using Clock = std::chrono::steady_clock;
  std::optional<TimePoint> deadline;
  if (timeoutMs) deadline = Clock::now() + std::chrono::milliseconds(std::max(0, *timeoutMs));
  for (;;) {
    if (!ready_.empty()) {
      Event e = std::move(ready_.front());
      ready_.pop_front();
      return e;
    }
    int wait = deadline ? MillisUntil(*deadline) : -1;
    const TimePoint escapeAt = pendingSince_ + std::chrono::milliseconds(PartialWaitMs());
    if (!pending_.empty())
      wait = wait < 0 ? MillisUntil(escapeAt) : std::min(wait, MillisUntil(escapeAt));
    pollfd fds[2] = {{session_->WakeFd(), POLLIN, 0}, {session_->InFd(), POLLIN, 0}};
    const int n = ::poll(fds, inputClosed_ ? 1 : 2, wait);
    if (n < 0 && errno != EINTR) {
      inputClosed_ = true;  // nothing to wait on any more: end as on a hang-up
      Enqueue(Event::Quit(SIGHUP));
      continue;
    }
    if (n > 0 && fds[0].revents != 0) HandleSignals();
    if (n > 0 && !inputClosed_ && fds[1].revents != 0) ReadInput();
    if (!pending_.empty() &&
        Clock::now() >= pendingSince_ + std::chrono::milliseconds(PartialWaitMs())) {
      // The escape timer ran out: a lone ESC is the Escape key, a cut sequence is dropped.
      for (Event& e : DecodeAvailable(decoder_, pending_, true)) Enqueue(std::move(e));
    }
    if (ready_.empty() && deadline && Clock::now() >= *deadline) return std::nullopt;
  }
}

int TerminalBackend::RunOutside(const std::function<int()>& fn) {
  // Gives the terminal to the other program and takes it back however fn ends.
  struct Retake {
    TerminalBackend& b;
    ~Retake() {
      b.session_->Take();
      b.outside_ = false;
      b.writer_.Invalidate();
      b.rows_ = b.cols_ = 0;
      b.CheckSize();
    }
  };
  outside_ = true;
  session_->Release(true);
  decoder_.Reset();
  pending_.clear();
  Retake retake{*this};
  return fn();
}

}  // namespace console
