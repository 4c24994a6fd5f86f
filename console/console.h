// The console: the PC-like machine the program runs on. It owns the cell screen, the keyboard
// buffer, the mouse state and the printer and tone services, and it reads input through a
// back end (terminal or headless) and time through a clock.
//
// The program's loops "read without waiting": InKey and the mouse reads never block. A loop that
// found nothing to do calls WaitForInput, which presents the screen and sleeps until the next
// event (or the given time-out), so an idle program uses no CPU.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/backend.h"
#include "console/clock.h"
#include "console/dos_files.h"
#include "console/event.h"
#include "console/printer.h"
#include "console/scheme.h"
#include "console/screen.h"
#include "console/status_line.h"

namespace console {

// Thrown out of WaitForInput when a hang-up or termination signal arrived; the program saves
// what must not be lost, lets the terminal be restored and ends.
struct QuitRequested {
  int signal = 0;
};

// A record of the rectangle table handed to MouseHitArea.
struct HitRecord {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  int code = 0;  // negative: report the record's own 1-based index
};

// What EditLine remembers between calls so that mode 1 and 2 can resume the same field.
struct EditLineMemory {
  int row = 0, firstCol = 0, lastCol = 0, length = 0, cursorCol = 0;
  bool insert = false;
};

class Console {
 public:
  Console(Backend& backend, Clock& clock, Printer& printer);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Clock& clock() { return clock_; }
  Backend& backend() { return backend_; }
  Printer& printer() { return printer_; }
  EditLineMemory& editLineMemory() { return editLine_; }
  // The file services; a copy started through them discards the keys typed ahead.
  DosFiles& files() { return files_; }
  // The colour scheme in force (the shell sets it at start-up from DisplayKind).
  ColorScheme& scheme() { return scheme_; }
  const ColorScheme& scheme() const { return scheme_; }
  // The status line on row 25, in the scheme's NormalColor.
  void ShowStatus(std::string& text) { status_.ShowStatus(screen_, text, scheme_.NormalColor); }
  void ShowStatus(std::string_view text) {
    std::string t(text);
    ShowStatus(t);
  }
  const std::string& StatusText() const { return status_.StatusText(); }

  // Presents the screen if it changed since the last time.
  void Present();
  // Has the next present send the whole screen to the terminal (Ctrl+L, ReDraw Screen).
  void RepaintTerminal() {
    backend_.ForgetShown();
    presented_ = 0;
  }
  // For long work that does not wait for input (a combination over many rows, an import, a
  // scan to the end of a file, printing): presents the screen when at least kPresentInterval
  // passed on the clock since the last present, so that a "Please Wait" or a counter drawn
  // meanwhile is seen; work shorter than that presents nothing. Cheap enough to call for every
  // step. Returns true when it presented.
  static constexpr std::int64_t kPresentIntervalMicros = 100'000;
  bool PresentIfDue();
  // Presents, ends any print-out, then waits for one event (at most timeoutMs when given) and
  // applies it: a key joins the keyboard buffer, a mouse event updates the mouse state.
  // Returns false on time-out.
  bool WaitForInput(std::optional<int> timeoutMs = std::nullopt);
  // As WaitForInput, but waits no later than the clock reads deadlineMicros (Clock::Micros'
  // scale; see DeadlineIn). For loops that repeat while a button is held: act, then wait until
  // the next repeat is due or something happens. Returns true when an event arrived (and was
  // applied), false once the deadline passed; a deadline already passed still takes an event
  // that is waiting. On the headless back end the script's clock steps move the test clock, so
  // the wait ends exactly when the scripted time reaches the deadline.
  bool WaitForInputUntil(std::int64_t deadlineMicros);
  // The clock's reading ms milliseconds from now, for WaitForInputUntil.
  std::int64_t DeadlineIn(int ms) const { return clock_.Micros() + std::int64_t{ms} * 1000; }

  // Keyboard.
  // The next key text from the buffer, "" when none waits (never blocks).
  //
  // InKey finding nothing, KeysPending giving 0, AltHeld and every mouse read tell the back end
  // they polled (Backend::Polled); a headless test fails fast when a loop polls and never waits.
  std::string InKey();
  // Waits (sleeping) until a key is in the buffer and returns it; mouse events are applied.
  std::string WaitKey();
  int KeysPending() const;
  // Replaces the buffer's contents by the keys of the text (byte 0 + s is extended key s).
  void StuffKeys(std::string_view keys);
  // Puts one key text in front of the keys already waiting, which stay in their order.
  void PushKeyFront(std::string_view keyText);
  // -1 while an Alt+key waits at the head of the buffer, else 0.
  int AltHeld() const;
  // Marks the Alt+key at the head of the buffer as still held: it ended a table hand-over and
  // stays for the menu bar however many hand-overs follow, so a discard of the keys typed
  // ahead (FlushKeys, as a file copy does) keeps it. Nothing happens when no Alt+key waits.
  void HoldAltKey();
  // Pastes: while the taker is on (the table, waiting for its next key), a pasted text holding
  // tabs or line ends waits here as one block, announced by the key of scan::kPastedBlock in
  // the buffer; any other paste, and every paste while it is off, arrives as typed characters
  // (tabs and line ends as blanks).
  void TakeBlockPastes(bool on) { blockPastes_ = on; }
  // The block the last kPastedBlock key announced ("" once taken, or when none came).
  std::string TakePastedBlock() { return std::exchange(pastedBlock_, std::string()); }
  // Discards every key waiting, except an Alt+key marked held (HoldAltKey).
  void FlushKeys();

  // Mouse services (do nothing, or give zeros, until MouseInit found a mouse).
  int MouseInit();
  bool MousePresent() const { return mousePresent_; }
  void MouseShow();
  void MouseHide();
  int MouseShowCount() const { return mouseShowCount_; }
  void MouseSetPointer(int foreground, int background);
  int MousePointerForeground() const { return pointerFg_; }
  int MousePointerBackground() const { return pointerBg_; }
  void MouseMoveTo(int x, int y);
  void MouseConfine(int r1, int c1, int r2, int c2);
  void MouseReadPixels(int& x, int& y, int& buttons) const;
  void MouseReadCell(int& col, int& row, int& buttons) const;
  void MousePresses(int button, int& state, int& presses, int& x, int& y);
  void MouseHitArea(std::span<const HitRecord> table, int count, int& row, int& col, int& button,
                    int& record) const;

  // Display.
  // 7 (colour VGA) when the back end shows colours, 6 (monochrome) otherwise; fixed once read.
  int DisplayKind();
  void VideoModeInfo(int& mode, int& page, int& pageSize, int& rows, int& columns);

  // A tone rings the terminal bell, at most once every 100 ms.
  void Tone(int frequency, int ticks);

  // Printer 1 (any other number does not respond).
  // Sends the screen's characters row by row, each row ended by CR LF; on failure sets
  // printerNumber to -1.
  void CopyScreenToPrinter(int& printerNumber);
  void CopyPageToPrinter(int& printerNumber, int page) {
    (void)page;
    CopyScreenToPrinter(printerNumber);
  }
  // result -1 when every character went out, else the count sent before the failure.
  void SendToPrinter(int printerNumber, std::string_view text, int& result);

 private:
  struct QueuedKey {
    std::string text;
    bool alt = false;
    bool held = false;  // see HoldAltKey
  };
  void Apply(const Event& e);
  void ApplyPaste(const std::string& text);

  Backend& backend_;
  Clock& clock_;
  Printer& printer_;
  Screen screen_;
  std::uint64_t presented_ = 0;
  std::int64_t presentedMicros_ = 0;  // the clock's reading at the last present
  std::deque<QueuedKey> keys_;
  EditLineMemory editLine_;
  bool blockPastes_ = false;
  std::string pastedBlock_;
  ColorScheme scheme_;
  StatusLine status_;
  DosFiles files_;

  bool mousePresent_ = false;
  int mouseShowCount_ = -1;  // shown when >= 0, as the mouse driver counts
  int pointerFg_ = -1, pointerBg_ = -1;
  int mouseRow_ = 1, mouseCol_ = 1;
  int buttons_ = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int presses_[3] = {0, 0, 0};
  int lastPressRow_[3] = {0, 0, 0}, lastPressCol_[3] = {0, 0, 0};
  int confine_[4] = {1, 1, kRows, kColumns};

  int displayKind_ = 0;
  std::int64_t lastBellMicros_ = -1'000'000'000;
};

}  // namespace console
