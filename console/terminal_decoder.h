// The terminal's input decoder: from the raw bytes the terminal sent so far to the program's
// events. It knows the legacy CSI/SS3 keys with xterm modifiers, SGR mouse reports (with the
// X10 form as a fallback), bracketed paste, Alt as an ESC prefix, UTF-8 characters (mapped to
// code page 437) and the key strings of the terminal's description. It reads no clock: the
// escape timer lives in the event loop, which asks for a final decode when it runs out.
//
// Input it does not know is consumed without an event; it never hands raw control sequences on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/event.h"

namespace console {

enum class DecodeStatus : std::uint8_t {
  Complete,  // `length` bytes were used; `event` is what they mean (none for ignored input)
  NotMine,   // a recogniser's answer: these bytes are for another one
  Partial,   // the bytes begin a sequence that needs more of them
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::NotMine;
  std::size_t length = 0;
  std::optional<Event> event;
};

// A key string from the terminal's description (terminfo) and the key text it stands for.
struct TerminfoKey {
  std::string bytes;
  std::string keyText;
};

struct DecoderSettings {
  int eraseChar = 127;                    // the terminal's erase character (termios VERASE)
  std::vector<TerminfoKey> terminfoKeys;  // strings the built-in tables do not know
  bool latin1Text = false;  // characters arrive in ISO-8859-1 (the locale's set), not UTF-8
};

class InputDecoder {
 public:
  explicit InputDecoder(DecoderSettings settings = {});

  // Decodes the first event at the start of bytes. The answer is Complete or Partial, never
  // NotMine; empty input is Partial with length 0. With final set (the escape timer ran out and
  // nothing more came) the answer is never Partial: a lone ESC is the Escape key, ESC and one
  // byte is Alt with that byte, and a cut sequence is dropped. The paste and X10 mouse state
  // change only with a Complete answer.
  DecodeResult Decode(std::string_view bytes, bool final = false);

  bool InPaste() const { return inPaste_; }
  // Forgets the paste and mouse state (the terminal was handed to another program).
  void Reset();

 private:
  using Recogniser = DecodeResult (InputDecoder::*)(std::string_view);
  DecodeResult DecodeChain(std::string_view b);
  DecodeResult FinalAnswer(std::string_view b);
  DecodeResult SkipRunaway(std::string_view b);
  DecodeResult PasteBody(std::string_view b, bool final);
  void AddPasted(std::string_view text);
  DecodeResult EndPaste(std::size_t length);
  DecodeResult SgrMouse(std::string_view b);
  DecodeResult Wheel(std::size_t length, int cb, bool press);
  DecodeResult X10Mouse(std::string_view b);
  DecodeResult Csi(std::string_view b);
  DecodeResult Ss3(std::string_view b);
  DecodeResult StringSequence(std::string_view b);
  DecodeResult Terminfo(std::string_view b);
  DecodeResult EscPrefix(std::string_view b);
  DecodeResult Control(std::string_view b);
  DecodeResult Text(std::string_view b);

  DecoderSettings settings_;
  bool inPaste_ = false;
  std::string pasteText_;  // the paste so far
  static constexpr std::size_t kMaxPaste = 1 << 20;
  bool skipping_ = false;  // the rest of a runaway CSI sequence is being dropped
  int x10Button_ = 0;      // the button of the last X10 press, for its release
};

// Decodes every complete event at the front of pending and removes those bytes; a partial
// sequence stays in pending (with final, nothing stays).
std::vector<Event> DecodeAvailable(InputDecoder& decoder, std::string& pending, bool final = false);

}  // namespace console
