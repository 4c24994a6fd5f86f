#include "console/terminal_decoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/screen.h"

namespace console {
namespace {

constexpr char kEsc = '\x1b';
// A CSI sequence longer than this is garbage: it is dropped, so the buffer never grows.
constexpr std::size_t kMaxSequence = 64;
constexpr int kMaxParam = 65535;
constexpr std::size_t kMaxString = 512;
constexpr std::string_view kPasteEnd = "\x1b[201~";

DecodeResult Partial() {
  return {DecodeStatus::Partial, 0, std::nullopt};
}
DecodeResult NotMine() {
  return {};
}
DecodeResult Used(std::size_t n) {
  return {DecodeStatus::Complete, n, std::nullopt};
}
DecodeResult Give(std::size_t n, Event e) {
  return {DecodeStatus::Complete, n, std::move(e)};
}
DecodeResult GiveKey(std::size_t n, std::string text, bool alt = false) {
  return Give(n, Event::Key(std::move(text), alt));
}
unsigned char U(char c) {
  return static_cast<unsigned char>(c);
}

// The PC's scan codes of an extended key held with Shift, Ctrl or Alt.
struct ModifiedScan {
  int base, shift, ctrl, alt;
};
constexpr std::array<ModifiedScan, 12> kModifiedKeys = {{
    {scan::kHome, scan::kHome, scan::kCtrlHome, 151},
    {scan::kUp, scan::kUp, 141, 152},
    {scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, 153},
    {scan::kLeft, scan::kLeft, scan::kCtrlLeft, 155},
    {scan::kRight, scan::kRight, scan::kCtrlRight, 157},
    {scan::kEnd, scan::kEnd, scan::kCtrlEnd, 159},
    {scan::kDown, scan::kDown, 145, 160},
    {scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, 161},
    {scan::kInsert, scan::kInsert, 146, 162},
    {scan::kDelete, scan::kDelete, 147, 163},
    {scan::kF11, 135, 137, 139},
    {scan::kF12, 136, 138, 140},
}};

// The scan code of an extended key with the modifiers of an xterm modifier parameter
// (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta); Alt outranks Ctrl, Ctrl outranks Shift.
Event ModifiedKey(int base, int modifier) {
  const int bits = modifier >= 2 ? modifier - 1 : 0;
  const bool alt = (bits & (2 | 8)) != 0;
  const bool ctrl = (bits & 4) != 0;
  const bool shift = (bits & 1) != 0;
  int code = base;
  if (base >= scan::kF1 && base <= scan::kF10) {
    const int i = base - scan::kF1;
    code = alt ? 104 + i : ctrl ? 94 + i : shift ? 84 + i : base;
  } else {
    for (const ModifiedScan& m : kModifiedKeys)
      if (m.base == base) code = alt ? m.alt : ctrl ? m.ctrl : shift ? m.shift : base;
  }
  return Event::Key(ExtendedKey(code), alt);
}

// The same key typed with Alt: letters and digits become the PC's Alt scan codes, extended
// keys their Alt forms, Backspace the PC's Alt+Backspace (scan code 14, a key of the table:
// not one that hands the keyboard to the menu bar); anything else keeps its text and is
// marked as typed with Alt.
Event AltForm(Event e) {
  const std::string& t = e.key.text;
  if (t == "\b") return Event::Key(ExtendedKey(scan::kAltBackspace));
  if (t.size() == 1 && AltScanCode(t[0]) != 0)
    return Event::Key(ExtendedKey(AltScanCode(t[0])), true);
  if (t.size() == 2 && t[0] == '\0') return ModifiedKey(U(t[1]), 3);
  e.key.alt = true;
  return e;
}

// Final bytes of CSI (and SS3) cursor and function keys.
struct FinalKey {
  char final;
  int scanCode;
};
constexpr std::array<FinalKey, 10> kLetterKeys = {{{'A', scan::kUp},
                                                   {'B', scan::kDown},
                                                   {'C', scan::kRight},
                                                   {'D', scan::kLeft},
                                                   {'H', scan::kHome},
                                                   {'F', scan::kEnd},
                                                   {'P', scan::kF1},
                                                   {'Q', scan::kF1 + 1},
                                                   {'R', scan::kF1 + 2},
                                                   {'S', scan::kF1 + 3}}};

// The number of "CSI n ~" keys.
struct TildeKey {
  int number;
  int scanCode;
};
constexpr std::array<TildeKey, 20> kTildeKeys = {{
    {1, scan::kHome},    {2, scan::kInsert},  {3, scan::kDelete},  {4, scan::kEnd},
    {5, scan::kPgUp},    {6, scan::kPgDn},    {7, scan::kHome},    {8, scan::kEnd},
    {11, scan::kF1},     {12, scan::kF1 + 1}, {13, scan::kF1 + 2}, {14, scan::kF1 + 3},
    {15, scan::kF1 + 4}, {17, scan::kF1 + 5}, {18, scan::kF1 + 6}, {19, scan::kF1 + 7},
    {20, scan::kF1 + 8}, {21, scan::kF1 + 9}, {23, scan::kF11},    {24, scan::kF12},
}};

// rxvt marks modified "CSI n ~" keys by their final byte instead of a parameter.
struct ModifierFinal {
  char final;
  int modifier;
};
constexpr std::array<ModifierFinal, 4> kTildeFinals = {{{'~', 1}, {'$', 2}, {'^', 5}, {'@', 6}}};

// The parts of a CSI sequence: ESC [ marker? params intermediates final.
struct CsiParts {
  DecodeStatus status = DecodeStatus::Partial;
  std::size_t length = 0;
  char marker = 0;          // a private marker < = > ? before the parameters
  std::vector<int> params;  // -1 for an empty parameter
  bool odd = false;         // intermediates or misplaced parameter bytes
  char final = 0;           // 0: malformed, the first `length` bytes are dropped
};

// Reads a CSI sequence at the start of b (which begins ESC [). Numbers saturate; a byte that
// cannot be part of the sequence ends it as malformed before that byte.
CsiParts ParseCsi(std::string_view b) {
  CsiParts p;
  std::size_t i = 2;
  if (i < b.size() && std::string_view("<=>?").find(b[i]) != std::string_view::npos)
    p.marker = b[i++];
  int cur = -1;
  bool sub = false, any = false;
  for (; i < b.size() && i < kMaxSequence; ++i) {
    const unsigned char c = U(b[i]);
    if (c >= '0' && c <= '9') {
      any = true;
      if (!sub) cur = std::min(kMaxParam, (cur < 0 ? 0 : cur * 10) + (c - '0'));
    } else if (c == ';') {
      p.params.push_back(cur);
      cur = -1, sub = false, any = true;
    } else if (c == ':') {
      sub = true;
    } else if (c >= 0x3C && c <= 0x3F) {
      p.odd = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      p.odd = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (any) p.params.push_back(cur);
      p.status = DecodeStatus::Complete;
      p.length = i + 1;
      p.final = static_cast<char>(c);
      return p;
    } else {
      break;  // a control or non-ASCII byte: not part of any sequence
    }
  }
  if (i == b.size() && i < kMaxSequence) return p;  // Partial
  p.status = DecodeStatus::Complete;
  p.length = i;
  return p;
}

int Param(const CsiParts& p, std::size_t i, int dflt) {
  return i < p.params.size() && p.params[i] >= 0 ? p.params[i] : dflt;
}

// The key a complete CSI sequence stands for, if it is one of the known ones.
std::optional<Event> CsiKey(const CsiParts& p) {
  if (p.marker != 0 || p.odd) return std::nullopt;
  for (const FinalKey& k : kLetterKeys)
    if (k.final == p.final) return ModifiedKey(k.scanCode, Param(p, 1, 1));
  if (p.final == 'Z') return Event::Key(ExtendedKey(scan::kShiftTab));
  if (p.final >= 'a' && p.final <= 'd') {  // rxvt: Shift with an arrow
    constexpr int kArrows[] = {scan::kUp, scan::kDown, scan::kRight, scan::kLeft};
    return ModifiedKey(kArrows[p.final - 'a'], 2);
  }
  for (const ModifierFinal& f : kTildeFinals) {
    if (f.final != p.final) continue;
    const int n = Param(p, 0, -1);
    for (const TildeKey& k : kTildeKeys)
      if (k.number == n)
        return ModifiedKey(k.scanCode, f.final == '~' ? Param(p, 1, 1) : f.modifier);
  }
  return std::nullopt;
}

// The mouse button of the two low bits of a report: 0 left, 1 middle, 2 right, 3 none.
int MouseButton(int low) {
  constexpr int kButtons[] = {1, 3, 2, 0};
  return kButtons[low & 3];
}

// A mouse report as an event at the terminal's cell (the back end places it on the screen); a
// press that names no button is dropped.
std::optional<Event> MouseEventAt(MouseAction action, int button, int row, int col) {
  if (action == MouseAction::Press && button == 0) return std::nullopt;
  return Event::Mouse(action, button, row, col);
}

// UTF-8: the code point at the start of b, with its length; Partial when b ends inside it,
// NotMine for a byte that cannot start a character here (its length is then 1).
struct Utf8Char {
  DecodeStatus status;
  std::size_t length;
  char32_t cp;
};
Utf8Char DecodeUtf8(std::string_view b) {
  const unsigned char c = U(b[0]);
  std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  if (n == 0) return {DecodeStatus::NotMine, 1, 0};
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= b.size()) return {DecodeStatus::Partial, 0, 0};
    const unsigned char d = U(b[i]);
    // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (i == 1 && c == 0xE0) lo = 0xA0;
    if (i == 1 && c == 0xED) hi = 0x9F;
    if (i == 1 && c == 0xF0) lo = 0x90;
    if (i == 1 && c == 0xF4) hi = 0x8F;
    if (d < lo || d > hi) return {DecodeStatus::NotMine, 1, 0};
    cp = (cp << 6) | (d & 0x3F);
  }
  return {DecodeStatus::Complete, n, cp};
}

}  // namespace

InputDecoder::InputDecoder(DecoderSettings settings) : settings_(std::move(settings)) {
  // Only multi-byte strings that begin with ESC are looked up; single bytes are the control
  // table's, and the mouse is never decoded from the description's string.
  auto& keys = settings_.terminfoKeys;
  keys.erase(std::remove_if(keys.begin(), keys.end(),
                            [](const TerminfoKey& k) {
                              return k.bytes.size() < 2 || k.bytes[0] != kEsc || k.keyText.empty();
                            }),
             keys.end());
}

void InputDecoder::Reset() {
  inPaste_ = false;
  pasteText_.clear();
  skipping_ = false;
  x10Button_ = 0;
}

DecodeResult InputDecoder::Decode(std::string_view b, bool final) {
  if (b.empty()) return Partial();
  if (skipping_) {
    DecodeResult skipped = SkipRunaway(b);
    if (skipped.status == DecodeStatus::Complete) return skipped;
  }
  if (inPaste_) return PasteBody(b, final);
  DecodeResult r = DecodeChain(b);
  if (r.status == DecodeStatus::Partial && final) return FinalAnswer(b);
  return r;
}

// After a CSI sequence too long to keep, its remaining parameter bytes and its final byte are
// dropped too; any other byte ends the skipping and is decoded as usual.
DecodeResult InputDecoder::SkipRunaway(std::string_view b) {
  const unsigned char c = U(b[0]);
  if (c >= 0x20 && c <= 0x3F) return Used(1);
  skipping_ = false;
  if (c >= 0x40 && c <= 0x7E) return Used(1);
  return NotMine();
}

// Asks each recogniser in turn; the last ones answer for every byte, so the chain always ends
// with Complete or Partial.
DecodeResult InputDecoder::DecodeChain(std::string_view b) {
  static constexpr Recogniser kChain[] = {
      &InputDecoder::SgrMouse,  &InputDecoder::X10Mouse,       &InputDecoder::Csi,
      &InputDecoder::Ss3,       &InputDecoder::StringSequence, &InputDecoder::Terminfo,
      &InputDecoder::EscPrefix, &InputDecoder::Control,        &InputDecoder::Text,
  };
  for (Recogniser r : kChain) {
    DecodeResult res = (this->*r)(b);
    if (res.status != DecodeStatus::NotMine) return res;
  }
  return Used(1);
}

// What partial bytes mean when nothing more came in time: ESC alone is Escape, ESC and one
// byte is Alt with it, and anything longer is a cut sequence that is dropped whole.
DecodeResult InputDecoder::FinalAnswer(std::string_view b) {
  if (b[0] == kEsc && b.size() <= 2) {
    if (b.size() == 2 && b[1] != kEsc) {
      DecodeResult inner = DecodeChain(b.substr(1));
      if (inner.status == DecodeStatus::Complete && inner.event)
        return Give(1 + inner.length, AltForm(*inner.event));
    }
    return GiveKey(1, "\x1b");
  }
  if (b[0] == kEsc && b[1] == kEsc) return GiveKey(1, "\x1b");
  return Used(b.size());
}

// Inside a bracketed paste: everything up to the end marker is text, gathered and given as one
// Paste event at the end. Tabs stay, each line end (CR LF, CR or LF) becomes LF, other controls
// are dropped, so a paste never fires a command key; past kMaxPaste bytes the text is cut.
DecodeResult InputDecoder::PasteBody(std::string_view b, bool final) {
  if (b.starts_with(kPasteEnd)) return EndPaste(kPasteEnd.size());
  const unsigned char c = U(b[0]);
  if (c == U(kEsc)) {
    if (kPasteEnd.starts_with(b)) {
      if (!final) return Partial();
      return EndPaste(b.size());  // the end marker was cut: the paste is over all the same
    }
    return Used(1);
  }
  if (c == '\r') {
    if (b.size() == 1 && !final) return Partial();
    AddPasted("\n");
    return Used(b.size() >= 2 && b[1] == '\n' ? 2 : 1);
  }
  if (c == '\n' || c == '\t') {
    AddPasted(std::string_view(b.data(), 1));
    return Used(1);
  }
  if (c < 0x20 || c == 0x7F) return Used(1);
  DecodeResult r = Text(b);
  if (r.status == DecodeStatus::Partial && final) return Used(b.size());
  if (r.status == DecodeStatus::Complete && r.event) {
    AddPasted(r.event->key.text);
    r.event.reset();
  }
  return r;
}

void InputDecoder::AddPasted(std::string_view text) {
  if (pasteText_.size() + text.size() <= kMaxPaste) pasteText_ += text;
}

DecodeResult InputDecoder::EndPaste(std::size_t length) {
  inPaste_ = false;
  std::string text = std::move(pasteText_);
  pasteText_.clear();
  if (text.empty()) return Used(length);
  return Give(length, Event::Paste(std::move(text)));
}

// A wheel report (button code 64 up, 65 down, with or without Shift, Alt or Ctrl) is a notch;
// the sideways codes 66 and 67, motion and releases are dropped.
DecodeResult InputDecoder::Wheel(std::size_t length, int cb, bool press) {
  if (!press || (cb & 32) != 0 || (cb & 3) > 1) return Used(length);
  return Give(length, Event::Key(ExtendedKey((cb & 3) == 0 ? scan::kWheelUp : scan::kWheelDown)));
}

// SGR mouse report: ESC [ < button ; column ; row M (press, motion) or m (release).
DecodeResult InputDecoder::SgrMouse(std::string_view b) {
  if (!b.starts_with("\x1b[<")) return NotMine();
  const CsiParts p = ParseCsi(b);
  if (p.status == DecodeStatus::Partial) return Partial();
  if (p.final == 0 && p.length >= kMaxSequence) skipping_ = true;
  if (p.final != 'M' && p.final != 'm') return Used(p.length);
  if (p.params.size() != 3 || p.odd) return Used(p.length);
  const int cb = Param(p, 0, -1), col = Param(p, 1, 0), row = Param(p, 2, 0);
  if (cb < 0 || col < 1 || row < 1 || (cb & 128) != 0) return Used(p.length);
  if ((cb & 64) != 0) return Wheel(p.length, cb, p.final == 'M');
  const int button = MouseButton(cb);
  const MouseAction action = (cb & 32) != 0   ? MouseAction::Move
                             : p.final == 'M' ? MouseAction::Press
                                              : MouseAction::Release;
  std::optional<Event> e = MouseEventAt(action, button, row, col);
  return e ? Give(p.length, *e) : Used(p.length);
}

// X10 mouse report: ESC [ M and three bytes (button, column, row, each plus 32). A release
// does not say which button; the decoder remembers the last press.
DecodeResult InputDecoder::X10Mouse(std::string_view b) {
  if (b.size() < 3 || !b.starts_with("\x1b[M")) return NotMine();
  if (b.size() < 6) return Partial();
  const int cb = U(b[3]) - 32, col = U(b[4]) - 32, row = U(b[5]) - 32;
  if (cb < 0 || col < 1 || row < 1) return Used(6);
  if ((cb & 64) != 0) return Wheel(6, cb, true);
  std::optional<Event> e;
  if ((cb & 32) != 0) {
    e = MouseEventAt(MouseAction::Move, MouseButton(cb), row, col);
  } else if ((cb & 3) == 3) {
    e = MouseEventAt(MouseAction::Release, x10Button_, row, col);
    x10Button_ = 0;
  } else {
    x10Button_ = MouseButton(cb);
    e = MouseEventAt(MouseAction::Press, x10Button_, row, col);
  }
  return e ? Give(6, *e) : Used(6);
}

// CSI keys (cursor, editing and function keys with modifiers, Shift+Tab, the Linux console's
// F1-F5) and the start of a bracketed paste; any other complete CSI sequence is dropped unless
// the terminal's description names it.
DecodeResult InputDecoder::Csi(std::string_view b) {
  if (b.size() < 2 || b[0] != kEsc || b[1] != '[') return NotMine();
  if (b.size() == 2) return Partial();
  if (b[2] == '[') {
    if (b.size() == 3) return Partial();
    if (b[3] >= 'A' && b[3] <= 'E') return GiveKey(4, ExtendedKey(scan::kF1 + (b[3] - 'A')));
    return Used(U(b[3]) >= 0x20 && U(b[3]) < 0x7F ? 4 : 3);
  }
  const CsiParts p = ParseCsi(b);
  if (p.status == DecodeStatus::Partial) return Partial();
  if (p.final == 0) {
    skipping_ = p.length >= kMaxSequence;
    return Used(p.length);
  }
  if (std::optional<Event> e = CsiKey(p)) return Give(p.length, *e);
  if (p.final == '~' && p.marker == 0 && !p.odd && Param(p, 0, -1) == 200) {
    inPaste_ = true;
    return Used(p.length);
  }
  DecodeResult t = Terminfo(b);
  if (t.status == DecodeStatus::Complete) return t;
  return Used(p.length);
}

// SS3 keys: ESC O and a final byte (cursor keys in application mode, F1-F4, the keypad).
DecodeResult InputDecoder::Ss3(std::string_view b) {
  if (b.size() < 2 || b[0] != kEsc || b[1] != 'O') return NotMine();
  std::size_t i = 2;
  int modifier = 1;
  while (i < b.size() && i < 6 && b[i] >= '0' && b[i] <= '9') modifier = b[i++] - '0';
  if (i == b.size()) return Partial();
  const char c = b[i];
  if (U(c) < 0x20 || U(c) >= 0x7F) return i == 2 ? NotMine() : Used(i);
  for (const FinalKey& k : kLetterKeys)
    if (k.final == c) return Give(i + 1, ModifiedKey(k.scanCode, modifier));
  if (c == 'M') return GiveKey(i + 1, "\r");
  if (c >= 'j' && c <= 'y') return GiveKey(i + 1, std::string(1, "*+,-./0123456789"[c - 'j']));
  if (c == 'X') return GiveKey(i + 1, "=");
  if (c >= 'a' && c <= 'd') {  // rxvt: Ctrl with an arrow
    constexpr int kArrows[] = {scan::kUp, scan::kDown, scan::kRight, scan::kLeft};
    return Give(i + 1, ModifiedKey(kArrows[c - 'a'], 5));
  }
  DecodeResult t = Terminfo(b);
  if (t.status == DecodeStatus::Complete) return t;
  return Used(i + 1);
}

// A string the terminal sends as a reply (OSC, DCS, APC, PM: ESC ] P _ or ^ up to BEL or
// ESC \\): dropped whole. One that runs too long is dropped as it stands.
DecodeResult InputDecoder::StringSequence(std::string_view b) {
  if (b.size() < 2 || b[0] != kEsc || std::string_view("]P_^").find(b[1]) == std::string_view::npos)
    return NotMine();
  for (std::size_t i = 2; i < b.size() && i < kMaxString; ++i) {
    if (b[i] == '\a') return Used(i + 1);
    if (b[i] == kEsc) {
      if (i + 1 == b.size()) return Partial();
      return Used(b[i + 1] == '\\' ? i + 2 : i);
    }
  }
  if (b.size() == 2) return Partial();
  return b.size() >= kMaxString ? Used(kMaxString) : Partial();
}

// The key strings of the terminal's description: the longest complete match, or Partial while
// the bytes are the beginning of one.
DecodeResult InputDecoder::Terminfo(std::string_view b) {
  const TerminfoKey* best = nullptr;
  bool partial = false;
  for (const TerminfoKey& k : settings_.terminfoKeys) {
    if (b.starts_with(k.bytes)) {
      if (!best || k.bytes.size() > best->bytes.size()) best = &k;
    } else if (std::string_view(k.bytes).starts_with(b)) {
      partial = true;
    }
  }
  if (best) return GiveKey(best->bytes.size(), best->keyText);
  return partial ? Partial() : NotMine();
}

// ESC before another key is that key typed with Alt; ESC ESC and a cursor sequence is Alt with
// that cursor key; ESC that nothing can follow is the Escape key.
DecodeResult InputDecoder::EscPrefix(std::string_view b) {
  if (b[0] != kEsc) return NotMine();
  if (b.size() == 1) return Partial();
  std::string_view rest = b.substr(1);
  if (rest[0] == kEsc) {
    if (rest.size() == 1) return Partial();
    if (rest[1] != '[' && rest[1] != 'O') return GiveKey(1, "\x1b");
    DecodeResult r = rest[1] == '[' ? Csi(rest) : Ss3(rest);
    if (r.status == DecodeStatus::Partial) return Partial();
    if (r.status == DecodeStatus::Complete && r.event && r.event->type == Event::Type::Key)
      return Give(1 + r.length, AltForm(*r.event));
    return GiveKey(1, "\x1b");
  }
  DecodeResult r = Control(rest);
  if (r.status == DecodeStatus::NotMine) r = Text(rest);
  if (r.status == DecodeStatus::Partial) return Partial();
  if (r.event) return Give(1 + r.length, AltForm(*r.event));
  return GiveKey(1, "\x1b");
}

// Control characters: Enter as CR or LF, Backspace as the erase character, ^H or DEL; NUL is
// dropped; the rest are the Ctrl keys' own codes, as on the PC.
DecodeResult InputDecoder::Control(std::string_view b) {
  const unsigned char c = U(b[0]);
  if ((c >= 0x20 && c != 0x7F) || c == U(kEsc)) return NotMine();
  if (c == '\r' || c == '\n') return GiveKey(1, "\r");
  if (c == 0x7F || c == 0x08 || c == settings_.eraseChar) return GiveKey(1, "\b");
  if (c == 0) return Used(1);
  return GiveKey(1, std::string(1, static_cast<char>(c)));
}

// Printable text: ASCII as it is; a UTF-8 character as its code page 437 byte, or else as the
// ASCII character that stands in for it (a minus sign as '-'). Other characters the code page
// lacks, glyphs that would stand for control codes, and broken UTF-8 are dropped.
DecodeResult InputDecoder::Text(std::string_view b) {
  const unsigned char c = U(b[0]);
  if (c < 0x80) return c >= 0x20 && c != 0x7F ? GiveKey(1, std::string(1, b[0])) : Used(1);
  if (settings_.latin1Text) {  // one byte, its own code point (C1 controls have no key)
    const std::optional<std::uint8_t> ch = c >= 0xA0 ? TypedToCp437(c) : std::nullopt;
    return ch ? GiveKey(1, std::string(1, static_cast<char>(*ch))) : Used(1);
  }
  const Utf8Char u = DecodeUtf8(b);
  if (u.status == DecodeStatus::Partial) return Partial();
  if (u.status == DecodeStatus::NotMine) return Used(1);
  const std::optional<std::uint8_t> ch = TypedToCp437(u.cp);
  if (!ch || *ch < 0x20) return Used(u.length);
  return GiveKey(u.length, std::string(1, static_cast<char>(*ch)));
}

std::vector<Event> DecodeAvailable(InputDecoder& decoder, std::string& pending, bool final) {
  std::vector<Event> events;
  std::size_t pos = 0;
  while (pos < pending.size()) {
    DecodeResult r = decoder.Decode(std::string_view(pending).substr(pos), final);
    if (r.status != DecodeStatus::Complete || r.length == 0) break;
    pos += r.length;
    if (r.event) events.push_back(std::move(*r.event));
  }
  pending.erase(0, pos);
  return events;
}

}  // namespace console
