// The real terminal back end: presents the cell screen on the terminal and reads its input
// through the program's own decoder, sleeping in poll() until a byte, a signal or a time-out.
//
// A terminal of 24 rows shows rows 1-23 and the status line (row 25) on its last row; mouse
// positions there are taken on the rows shown. A terminal smaller than 80 x 24 shows a centred
// request to enlarge it; the program's screen
// comes back unchanged when it is large enough again (keys and mouse are not taken meanwhile,
// except Ctrl+Q, which asks the program to end: a Quit event with signal 0). A larger terminal
// shows the screen centred, and mouse positions are taken relative to it.
//
// What is sent follows the terminal's description and the locale's character set; a missing or
// unknown TERM is reported on standard error when the back end closes.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/backend.h"
#include "console/terminal_decoder.h"
#include "console/terminal_output.h"
#include "console/terminal_session.h"

namespace console {

struct TerminalOptions {
  int escapeDelayMs = -1;  // -1: $ESCDELAY, or 50
  bool monochrome = false;
};

class TerminalBackend final : public Backend {
 public:
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const Screen& screen) override;
  std::optional<Event> NextEvent(std::optional<int> timeoutMs) override;
  bool ShortTerminal() const override { return !tooSmall_ && writer_.ShortTerminal(); }
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return mouse_; }
  void Bell() override;
  void ForgetShown() override { writer_.Invalidate(); }
  int EraseChar() const override { return session_->EraseChar(); }
  int RunOutside(const std::function<int()>& fn) override;

  // Bytes sent to the terminal so far (for measuring the output).
  std::uint64_t BytesWritten() const { return bytesWritten_; }
  int EscapeDelayMs() const { return escapeDelayMs_; }
  bool TooSmall() const { return tooSmall_; }
  const OutputOptions& Output() const { return writer_.options(); }
  // The line said on standard error when the back end closes ("" for none).
  const std::string& Notice() const { return notice_; }

 private:
  friend std::unique_ptr<TerminalBackend> OpenTerminalBackendOn(int, int, const TerminalOptions&,
                                                                std::string&);
  using TimePoint = std::chrono::steady_clock::time_point;
  struct Frame {
    CellGrid cells;
    Cursor cursor;
  };
  TerminalBackend(std::unique_ptr<TerminalSession> session, DecoderSettings decoder,
                  OutputOptions output, int escapeDelayMs);

  void Write(std::string_view bytes);
  void Enqueue(Event e);
  bool PlaceMouse(MouseEvent& m);
  void ReadInput();
  void HandleSignals();
  void CheckSize();
  void Repaint();
  int PartialWaitMs() const;

  std::unique_ptr<TerminalSession> session_;
  InputDecoder decoder_;
  FrameWriter writer_;
  int escapeDelayMs_;
  bool colours_ = true;
  bool mouse_ = true;
  std::string notice_;
  int buttonsInside_ = 0;  // buttons whose press was on the screen (bit 1 << button)

  std::string pending_;  // bytes read that do not make an event yet
  TimePoint pendingSince_{};
  std::deque<Event> ready_;
  bool inputClosed_ = false;
  bool outside_ = false;

  std::optional<Frame> last_;  // the screen as last presented
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;
  std::uint64_t bytesWritten_ = 0;
};

// Takes the terminal (the session object) and returns the back end, or nullptr with a message
// in error when standard input/output is not a terminal or the terminal cannot be set up.
std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options, std::string& error);
// The same on the given terminal descriptors.
std::unique_ptr<TerminalBackend> OpenTerminalBackendOn(int inFd, int outFd,
                                                       const TerminalOptions& options,
                                                       std::string& error);
// The escape delay: the option when it is 0 or more, else a valid $ESCDELAY (0-10000 ms), else
// 50 ms.
int EscapeDelayFrom(int option, const char* environment);

}  // namespace console
