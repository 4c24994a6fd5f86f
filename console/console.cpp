/*
 * Sits between the program and its back end: events go into a key queue and mouse state, which the
 * program then reads without waiting. Input enters through WaitForInput, which presents the
 * screen, ends the print job, waits and hands the event to Apply; InKey, KeysPending and the mouse
 * reads only look at what is already stored. A loop over those reads therefore sees nothing new
 * until something waits. Long work calls PresentIfDue to keep the display current without taking
 * input.
 */
#include "console/console.h"

#include <algorithm>

#include "console/cp437.h"

namespace console {
namespace {

constexpr std::size_t kMaxQueuedKeys = 4096;  // a huge paste is cut here, never grows without end
constexpr int kCell = 8;                      // mouse units per cell in 80 x 25 text mode

bool Inside(const HitRecord& r, int row, int col) {
  return row >= r.r1 && row <= r.r2 && col >= r.c1 && col <= r.c2;
}

// The bytes a printer receives for screen characters: controls as they are (CR, LF, FF end
// lines and pages), the PC's other characters in UTF-8 so that a print file reads anywhere.
std::string PrinterBytes(char ch) {
  const auto u = static_cast<unsigned char>(ch);
  if (u < 128) return std::string(1, ch);
  std::string s;
  AppendUtf8(s, Cp437ToUnicode(u));
  return s;
}

}  // namespace

Console::Console(Backend& backend, Clock& clock, Printer& printer)
    : backend_(backend), clock_(clock), printer_(printer) {
  // The callback captures this, so the console must stay at one address while files_ can call it.
  files_.SetKeyDiscarder([this] { FlushKeys(); });
  screen_.SetShortTerminal(backend_.ShortTerminal());
}

void Console::Present() {
  // Stamped even when the screen is unchanged, so PresentIfDue counts its interval from the last
  // check, not the last repaint.
  presentedMicros_ = clock_.Micros();
  if (screen_.Version() == presented_) return;
  backend_.Present(screen_);
  presented_ = screen_.Version();
}

bool Console::PresentIfDue() {
  // Called for every step of long work: the coarse clock is cheap, and its lag is taken off
  // the interval so that a present is never later than the interval.
  const std::int64_t early = kPresentIntervalMicros - clock_.CoarseLagMicros();
  if (clock_.CoarseMicros() - presentedMicros_ < early) return false;
  // Read before Present, which makes the two versions equal.
  const bool changed = screen_.Version() != presented_;
  Present();
  return changed;
}

// True means that some event was applied, not that a key is queued: a mouse move or a resize
// returns true as well.
bool Console::WaitForInput(std::optional<int> timeoutMs) {
  Present();
  printer_.EndJob();
  std::optional<Event> e = backend_.NextEvent(timeoutMs);
  if (!e) return false;
  Apply(*e);
  return true;
}

// A back end may end a timed wait early (a signal, a resize handled inside it, a test clock
// step shorter than the rest), so the wait is repeated with what is left.
bool Console::WaitForInputUntil(std::int64_t deadlineMicros) {
  while (true) {
    const std::int64_t left = deadlineMicros - clock_.Micros();
    // Rounded up, so that 1 microsecond left waits 1 ms instead of spinning on waits of 0. The cap
    // keeps the value within an int; a longer wait goes round the loop again. A deadline already
    // past still gives the back end one chance to deliver an event.
    const std::int64_t ms = left <= 0 ? 0 : std::min<std::int64_t>((left + 999) / 1000, 1 << 30);
    if (WaitForInput(static_cast<int>(ms))) return true;
    if (clock_.Micros() >= deadlineMicros) return false;
  }
}

void Console::ApplyPaste(const std::string& text) {
  // With block pastes on, text holding a tab or line feed is stored whole and announced by a
  // single key. Other pastes are queued character by character, with tabs and line feeds turned
  // into spaces.
  if (blockPastes_ && text.find_first_of("\t\n") != std::string::npos) {
    pastedBlock_ = text;
    if (keys_.size() < kMaxQueuedKeys) keys_.push_back({ExtendedKey(scan::kPastedBlock), false});
    return;
  }
  for (char c : text) {
    if (keys_.size() >= kMaxQueuedKeys) break;
    keys_.push_back({std::string(1, c == '\t' || c == '\n' ? ' ' : c), false});
  }
}

void Console::Apply(const Event& e) {
  switch (e.type) {
    case Event::Type::Key:
      if (keys_.size() < kMaxQueuedKeys && !e.key.text.empty())
        keys_.push_back({e.key.text, e.key.alt});
      break;
    case Event::Type::Mouse: {
      const MouseEvent& m = e.mouse;
      // Clamped before the button is looked at, so a recorded press position lies inside the
      // confining area too.
      mouseRow_ = std::clamp(m.row, confine_[0], confine_[2]);
      mouseCol_ = std::clamp(m.col, confine_[1], confine_[3]);
      if (m.button >= 1 && m.button <= 3) {
        // Buttons 1, 2 and 3 become bits 1, 2 and 4, so buttons_ can hold several at once.
        const int bit = m.button == 1 ? 1 : m.button == 2 ? 2 : 4;
        if (m.action == MouseAction::Press) {
          buttons_ |= bit;
          ++presses_[m.button - 1];
          lastPressRow_[m.button - 1] = mouseRow_;
          lastPressCol_[m.button - 1] = mouseCol_;
        } else if (m.action == MouseAction::Release) {
          buttons_ &= ~bit;
        }
      } else if (m.action == MouseAction::Release) {
        buttons_ = 0;  // a release that does not say which button ends them all
      }
      break;
    }
    case Event::Type::Paste:
      ApplyPaste(e.key.text);
      break;
    case Event::Type::Resize:
      presented_ = 0;  // the back end repaints in full on the next present
      screen_.SetShortTerminal(backend_.ShortTerminal());
      break;
    case Event::Type::Quit:
      // Leaves through WaitForInput and whatever is waiting on it, so callers must be ready to
      // unwind from any wait.
      throw QuitRequested{e.signal};
  }
}

std::string Console::InKey() {
  if (keys_.empty()) {
    backend_.Polled();
    return {};
  }
  std::string k = std::move(keys_.front().text);
  keys_.pop_front();
  return k;
}

std::string Console::WaitKey() {
  while (keys_.empty()) WaitForInput();
  return InKey();
}

// Replaces whatever is queued, a held key included. A zero byte and the byte after it form one
// extended key: the three bytes 0, 'H', 'a' queue two keys. A zero at the very end is dropped.
void Console::StuffKeys(std::string_view keys) {
  keys_.clear();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      keys_.push_back({std::string{'\0', keys[i + 1]}, false});
      ++i;
    } else if (keys[i] != '\0') {
      keys_.push_back({std::string(1, keys[i]), false});
    }
  }
}

void Console::PushKeyFront(std::string_view keyText) {
  if (!keyText.empty()) keys_.push_front({std::string(keyText), false});
}

int Console::KeysPending() const {
  if (keys_.empty()) backend_.Polled();
  return static_cast<int>(keys_.size());
}

// Judged by the key at the front of the queue, not by the keyboard's present state; with no key
// queued the answer is 0.
int Console::AltHeld() const {
  backend_.Polled();
  return !keys_.empty() && keys_.front().alt ? -1 : 0;
}

// Marks the front key so that FlushKeys spares it; the mark goes when the key is read.
void Console::HoldAltKey() {
  if (!keys_.empty() && keys_.front().alt) keys_.front().held = true;
}

void Console::FlushKeys() {
  const bool keep = !keys_.empty() && keys_.front().held;
  if (keep) {
    keys_.erase(keys_.begin() + 1, keys_.end());
  } else {
    keys_.clear();
  }
}

int Console::MouseInit() {
  mousePresent_ = backend_.HasMouse();
  mouseShowCount_ = -1;
  buttons_ = 0;
  std::fill(std::begin(presses_), std::end(presses_), 0);
  // Kept as top row, left column, bottom row, right column, all 1-based and inclusive.
  confine_[0] = 1;
  confine_[1] = 1;
  confine_[2] = kRows;
  confine_[3] = kColumns;
  return mousePresent_ ? -1 : 0;
}

void Console::MouseShow() {
  // The count stops at 0, so extra shows are not saved up, while each hide needs its own show: two
  // hides from 0 give -2 and take two shows to undo.
  if (mousePresent_ && mouseShowCount_ < 0) ++mouseShowCount_;
}

void Console::MouseHide() {
  if (mousePresent_) --mouseShowCount_;
}

void Console::MouseSetPointer(int foreground, int background) {
  if (!mousePresent_) return;
  pointerFg_ = foreground;
  pointerBg_ = background;
}

void Console::MouseMoveTo(int x, int y) {
  if (!mousePresent_) return;
  // Mouse units start at 0 and cells at 1: x from 0 to 7 is column 1, and 632 is column 80.
  mouseRow_ = std::clamp(y / kCell + 1, confine_[0], confine_[2]);
  mouseCol_ = std::clamp(x / kCell + 1, confine_[1], confine_[3]);
}

// The corners may come in either order. The stored position is not moved here; the next mouse
// event or MouseMoveTo clamps it.
void Console::MouseConfine(int r1, int c1, int r2, int c2) {
  if (!mousePresent_) return;
  confine_[0] = std::clamp(std::min(r1, r2), 1, kRows);
  confine_[1] = std::clamp(std::min(c1, c2), 1, kColumns);
  confine_[2] = std::clamp(std::max(r1, r2), 1, kRows);
  confine_[3] = std::clamp(std::max(c1, c2), 1, kColumns);
}

void Console::MouseReadPixels(int& x, int& y, int& buttons) const {
  backend_.Polled();
  if (!mousePresent_) {
    x = y = buttons = 0;
    return;
  }
  x = (mouseCol_ - 1) * kCell;
  y = (mouseRow_ - 1) * kCell;
  buttons = buttons_;
}

void Console::MouseReadCell(int& col, int& row, int& buttons) const {
  backend_.Polled();
  if (!mousePresent_) {
    col = row = buttons = 0;
    return;
  }
  col = mouseCol_;
  row = mouseRow_;
  buttons = buttons_;
}

void Console::MousePresses(int button, int& state, int& presses, int& x, int& y) {
  backend_.Polled();
  if (!mousePresent_ || button < 1 || button > 3) {
    state = presses = x = y = 0;
    return;
  }
  state = buttons_;
  presses = presses_[button - 1];
  // Reading a button's count clears it, so each call reports the presses since the one before.
  presses_[button - 1] = 0;
  x = (lastPressCol_[button - 1] - 1) * kCell;
  y = (lastPressRow_[button - 1] - 1) * kCell;
  // Row 0 means the button has no recorded press, which would otherwise come out as -8. After a
  // real press its position is still reported when the count is 0.
  if (presses == 0 && lastPressRow_[button - 1] == 0) x = y = 0;
}

void Console::MouseHitArea(std::span<const HitRecord> table, int count, int& row, int& col,
                           int& button, int& record) const {
  backend_.Polled();
  if (!mousePresent_) return;
  row = mouseRow_;
  col = mouseCol_;
  int state = 0;
  if (buttons_ & 1) {
    state = 1;
  } else if (buttons_ & 2) {
    state = 2;
  } else {
    // With neither button 1 nor 2 down, button and record keep the caller's values, though row and
    // col are already updated.
    return;
  }
  count = std::clamp(count, 0, static_cast<int>(table.size()));
  record = 0;
  // Searched from the end, so where areas overlap the later record wins.
  for (int i = count - 1; i >= 0; --i) {
    if (Inside(table[i], row, col)) {
      // A negative code stands for the record's own 1-based number: table[2] reports 3. A record
      // of 0 is also what a miss leaves.
      record = table[i].code < 0 ? i + 1 : table[i].code;
      break;
    }
  }
  button = state;
}

int Console::DisplayKind() {
  // 0 means not yet determined; the back end is asked once and the answer kept.
  if (displayKind_ == 0) displayKind_ = backend_.HasColours() ? 7 : 6;
  return displayKind_;
}

void Console::VideoModeInfo(int& mode, int& page, int& pageSize, int& rows, int& columns) {
  mode = ColorScheme::IsColourKind(DisplayKind()) ? 3 : 7;
  page = 0;
  pageSize = 4096;
  rows = kRows;
  columns = kColumns;
}

void Console::Tone(int frequency, int ticks) {
  (void)frequency;
  (void)ticks;
  const std::int64_t now = clock_.Micros();
  // At most one bell in 100 ms. A skipped tone does not move lastBellMicros_, so a steady stream
  // of tones still rings.
  if (now - lastBellMicros_ < 100'000) return;
  lastBellMicros_ = now;
  backend_.Bell();
}

void Console::CopyScreenToPrinter(int& printerNumber) {
  if (printerNumber != 1) {
    printerNumber = -1;
    return;
  }
  std::string page;
  page.reserve(kRows * (kColumns + 2) * 2);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      const auto ch = static_cast<char>(screen_.At(r, c).ch);
      // Control codes become spaces here, since a printer would act on them instead of printing
      // them.
      page += static_cast<unsigned char>(ch) < 32 ? std::string(" ") : PrinterBytes(ch);
    }
    page += "\r\n";
  }
  if (!printer_.Write(page)) printerNumber = -1;
}

// Sets result to -1 when everything was sent, otherwise to the 0-based index of the first
// character that failed; those before it have already gone out. Each character gets a second try,
// and any printer but 1 fails at index 0.
void Console::SendToPrinter(int printerNumber, std::string_view text, int& result) {
  result = -1;
  if (text.empty()) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string bytes = PrinterBytes(text[i]);
    const bool sent = printerNumber == 1 && (printer_.Write(bytes) || printer_.Write(bytes));
    if (!sent) {
      result = static_cast<int>(i);
      return;
    }
  }
}

}  // namespace console
