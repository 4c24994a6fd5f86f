// Fuzz target for the terminal input decoder. The first byte chooses how the rest is cut into
// reads; the decoder must never stop short, never keep bytes after a final decode, give only
// events the program can take, and give the same events however the input is cut.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal_decoder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckEvent(const console::Event& e) {
  if (e.type == console::Event::Type::Key) {
    const std::string& t = e.key.text;
    Check(t.size() == 1 ? t[0] != '\0' : t.size() == 2 && t[0] == '\0');
  } else if (e.type == console::Event::Type::Paste) {
    Check(!e.key.text.empty());
    for (char c : e.key.text) {
      const auto u = static_cast<unsigned char>(c);
      Check(u >= 0x20 || u == '\t' || u == '\n');
    }
  } else {
    Check(e.type == console::Event::Type::Mouse);
    Check(e.mouse.row >= 1 && e.mouse.row <= 65535 && e.mouse.col >= 1 && e.mouse.col <= 65535);
    Check(e.mouse.button >= 0 && e.mouse.button <= 3);
  }
}

std::vector<console::Event> Run(std::string_view input, std::size_t chunk) {
  console::InputDecoder d;
  std::string pending;
  std::vector<console::Event> out;
  for (std::size_t pos = 0; pos < input.size(); pos += chunk) {
    pending.append(input.substr(pos, chunk));
    const std::size_t before = pending.size();
    console::InputDecoder probe = d;  // a decode changes the paste state: ask a copy
    const console::DecodeResult r = probe.Decode(pending);
    Check(r.status != console::DecodeStatus::NotMine);
    Check(r.length <= before);
    for (console::Event& e : console::DecodeAvailable(d, pending)) out.push_back(std::move(e));
    Check(pending.size() <= 600);
  }
  for (console::Event& e : console::DecodeAvailable(d, pending, true)) out.push_back(std::move(e));
  Check(pending.empty());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 9;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<console::Event> whole = Run(input, input.size() + 1);
  const std::vector<console::Event> cut = Run(input, chunk);
  Check(whole == cut);
  for (const console::Event& e : whole) CheckEvent(e);
  return 0;
}
