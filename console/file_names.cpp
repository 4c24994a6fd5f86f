/*
 * Checks, converts and shortens file names without touching the file system. NextUtf8 is the one
 * decoder: IsUtf8 uses it to refuse a text at the first bad byte, ScreenName to replace that byte
 * and go on. FindNameFault builds on IsUtf8, and ScreenNameFitted cuts what ScreenName has already
 * converted. The extension functions work on the part after the last slash.
 */
#include "console/file_names.h"

#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace console {
namespace {

// One UTF-8 character at text[i]: its code point and length, or length 0 when the bytes there
// are not UTF-8 (overlong forms, surrogates and code points past U+10FFFF included).
struct Utf8Step {
  char32_t cp = 0;
  std::size_t length = 0;
};

// The caller keeps i below text.size(), since the first byte is read unchecked. A caller must test
// for length 0 before stepping on, or its loop would stand still.
Utf8Step NextUtf8(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t n = 0;
  char32_t cp = 0, least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return {};
  }
  // Checked before the following bytes are read, so a character cut short by the end of the text
  // is refused, not read past.
  if (i + n > text.size()) return {};
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  // The least value catches overlong forms: C0 AF decodes to 0x2F, below 0x80, so it does not pass
  // as a slash.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, n};
}

bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = NextUtf8(text, i);
    if (step.length == 0) return false;
    i += step.length;
  }
  return true;
}

NameFault FindNameFault(std::string_view name) {
  if (name.empty()) return NameFault::kEmpty;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return NameFault::kControl;
  }
  if (!IsUtf8(name)) return NameFault::kBadUtf8;
  std::size_t start = 0;
  // With <= an empty part after a final slash is still visited. For "a/b" start goes 0, 2, 4, and
  // 4 is past the size of 3.
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    if (slash - start > kMaxNameComponent) return NameFault::kComponentTooLong;
    start = slash + 1;
  }
  if (name.size() > kMaxPathLength) return NameFault::kPathTooLong;
  return NameFault::kNone;
}

std::string_view NameFaultText(NameFault fault) {
  switch (fault) {
    case NameFault::kNone:
      return {};
    case NameFault::kEmpty:
      return "is empty";
    case NameFault::kControl:
      return "holds a control character";
    case NameFault::kBadUtf8:
      return "is not UTF-8";
    case NameFault::kComponentTooLong:
      return "has a part over 255 bytes";
    case NameFault::kPathTooLong:
      return "is over 4,096 bytes";
  }
  return {};
}

std::string ScreenName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Step step = NextUtf8(name, i);
    if (step.length == 0) {
      out.push_back('?');
      // Only one byte is skipped, so a good character right behind a bad byte survives: E2 41
      // gives "?A".
      ++i;
      continue;
    }
    i += step.length;
    const auto byte = IsControl(step.cp) ? std::nullopt : UnicodeToCp437(step.cp);
    out.push_back(byte && *byte >= 0x20 ? static_cast<char>(*byte) : '?');
  }
  return out;
}

std::string SystemName(std::string_view screenText) {
  std::string out;
  out.reserve(screenText.size());
  for (char c : screenText) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out.push_back(c);
    } else {
      AppendUtf8(out, Cp437ToUnicode(u));
    }
  }
  return out;
}

// Cutting happens after conversion, where one byte is one cell, so no character is split. At width
// 8 "report.txt" becomes "...t.txt"; a width of 3 or less leaves no room for the dots and a
// character, so the bare end is shown.
std::string ScreenNameFitted(std::string_view name, std::size_t width) {
  std::string shown = ScreenName(name);
  if (shown.size() <= width) return shown;
  if (width <= 3) return shown.substr(shown.size() - width);
  return "..." + shown.substr(shown.size() - (width - 3));
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The result is a view into path and lives no longer than its text. "a.tar.gz" gives ".gz",
// ".profile" gives nothing.
std::string_view ExtensionOf(std::string_view path) {
  const std::string_view last = LastComponent(path);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return last.substr(dot);
}

// An empty ext matches a path without an extension.
bool HasExtension(std::string_view path, std::string_view ext) {
  const std::string_view have = ExtensionOf(path);
  if (have.size() != ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (FoldAscii(have[i]) != FoldAscii(ext[i])) return false;
  return true;
}

}  // namespace console
