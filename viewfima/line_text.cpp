#include "viewfima/line_text.h"

#include <cstring>
#include <optional>

#include "console/cp437.h"

namespace viewfima {
namespace {

// The code page 437 byte for each code point below 0x2600 that has one (0 for none, except
// U+0000 itself), built once; the rest are looked up one by one.
struct Cp437Table {
  std::uint8_t byte[0x2600];
  bool has[0x2600];
  Cp437Table() {
    for (char32_t cp = 0; cp < 0x2600; ++cp) {
      std::optional<std::uint8_t> b = console::UnicodeToCp437(cp);
      has[cp] = b.has_value();
      byte[cp] = b.value_or(0);
    }
  }
};

std::uint8_t Cp437Of(char32_t cp) {
  static const Cp437Table table;
  if (cp < 0x2600) return table.has[cp] ? table.byte[cp] : static_cast<std::uint8_t>('?');
  return console::UnicodeToCp437(cp).value_or(static_cast<std::uint8_t>('?'));
}

// Decodes the UTF-8 character at raw[i]; returns its length, 0 when invalid, -1 when the text
// ends inside it.
int DecodeUtf8(std::string_view raw, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<std::uint8_t>(raw[i]);
  int len = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 < 0xF5) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    if (i + static_cast<std::size_t>(k) >= raw.size()) return -1;
    const auto b = static_cast<std::uint8_t>(raw[i + static_cast<std::size_t>(k)]);
    if (b < low || b > high) return 0;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

// Appends one shown character, expanding a tab; false once out holds maxChars characters.
inline bool Put(std::string& out, std::uint8_t ch, std::size_t maxChars) {
  if (ch == '\t') {
    const std::size_t blanks = kTabWidth - out.size() % kTabWidth;
    out.append(blanks, ' ');
  } else {
    out.push_back(static_cast<char>(ch));
  }
  if (out.size() >= maxChars) {
    out.resize(maxChars);
    return false;
  }
  return true;
}

// True when every byte is below 128 and none is a tab.
bool PlainAscii(std::string_view raw) {
  std::size_t i = 0;
  std::uint64_t high = 0;
  for (; i + 8 <= raw.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, raw.data() + i, 8);
    high |= w & 0x8080808080808080ULL;
  }
  for (; i < raw.size(); ++i) high |= static_cast<std::uint8_t>(raw[i]) & 0x80;
  return high == 0 && raw.find('\t') == std::string_view::npos;
}

// Clears bit 7 of every character and shows characters below 32 as blanks.
void Strip(std::string& out) {
  for (char& c : out) {
    c = static_cast<char>(static_cast<std::uint8_t>(c) & 0x7F);
    if (static_cast<std::uint8_t>(c) < 32) c = ' ';
  }
}

}  // namespace

bool Utf8Validator::Feed(const char* data, std::size_t n) {
  if (!valid_) return false;
  std::size_t i = 0;
  while (i < n) {
    if (need_ == 0) {
      // Runs of ASCII eight bytes at a time.
      while (i + 8 <= n) {
        std::uint64_t w;
        std::memcpy(&w, data + i, 8);
        if (w & 0x8080808080808080ULL) break;
        i += 8;
      }
      if (i >= n) break;
      const auto b = static_cast<std::uint8_t>(data[i++]);
      if (b < 0x80) continue;
      low_ = 0x80;
      high_ = 0xBF;
      if (b < 0xC2) return valid_ = false;
      if (b < 0xE0) {
        need_ = 1;
      } else if (b < 0xF0) {
        need_ = 2;
        if (b == 0xE0) low_ = 0xA0;
        if (b == 0xED) high_ = 0x9F;
      } else if (b < 0xF5) {
        need_ = 3;
        if (b == 0xF0) low_ = 0x90;
        if (b == 0xF4) high_ = 0x8F;
      } else {
        return valid_ = false;
      }
    } else {
      const auto b = static_cast<std::uint8_t>(data[i++]);
      if (b < low_ || b > high_) return valid_ = false;
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
    }
  }
  return true;
}

bool Utf8Validator::Finish() {
  if (need_ != 0) valid_ = false;
  need_ = 0;
  return valid_;
}

std::string ExpandTabs(std::string_view line, int width) {
  std::string out;
  if (line.find('\t') == std::string_view::npos || width <= 0) return std::string(line);
  out.reserve(line.size() + 8);
  for (char c : line) {
    if (c == '\t') {
      out.append(static_cast<std::size_t>(width) - out.size() % static_cast<std::size_t>(width),
                 ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Prepared PrepareLine(std::string_view raw, Encoding encoding, int stripFlag, std::size_t maxChars,
                     bool rawCut, std::string& out) {
  Prepared result;
  out.clear();
  if (maxChars == 0) return result;
  if (PlainAscii(raw) || (encoding == Encoding::kBytes && raw.find('\t') == raw.npos)) {
    // Nothing to decode or expand: the bytes are the characters.
    result.truncated = raw.size() > maxChars;
    out.assign(raw.substr(0, maxChars));
    if (stripFlag != 0) Strip(out);
    return result;
  }
  std::size_t i = 0;
  while (i < raw.size()) {
    const auto b = static_cast<std::uint8_t>(raw[i]);
    std::uint8_t ch = b;
    if (b < 0x80 || encoding == Encoding::kBytes) {
      ++i;
    } else {
      char32_t cp = 0;
      const int len = DecodeUtf8(raw, i, cp);
      if (len < 0 && rawCut) break;  // the rest of the character was not read
      if (len <= 0) {
        result.invalid = true;
        return result;
      }
      ch = Cp437Of(cp);
      i += static_cast<std::size_t>(len);
    }
    if (!Put(out, ch, maxChars)) {
      result.truncated = true;
      break;
    }
  }
  if (stripFlag != 0) Strip(out);
  return result;
}

void UpperAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace viewfima
