/*
 * Converts between key texts, scan codes and signed key codes. One letter table serves both
 * directions: AltScanCode indexes it and LetterOfAltScan searches it. Nothing here keeps state, so
 * the calls can come in any order.
 */
#include "console/event.h"

#include <cctype>

namespace console {
namespace {

// Scan codes of the letter keys A-Z, as Alt+letter reports them.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

int WheelAsArrow(int scanCode) {
  if (scanCode == scan::kWheelUp) return scan::kUp;
  if (scanCode == scan::kWheelDown) return scan::kDown;
  return scanCode;
}

std::string ExtendedKey(int scanCode) {
  std::string k(1, '\0');
  k.push_back(static_cast<char>(scanCode & 0xFF));
  return k;
}

int AltScanCode(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return kLetterScan[std::toupper(u) - 'A'];
  if (c >= '1' && c <= '9') return scan::kAlt1 + (c - '1');
  if (c == '0') return scan::kAlt1 + 9;
  return 0;
}

char LetterOfAltScan(int scanCode) {
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scanCode) return static_cast<char>('A' + i);
  if (scanCode >= scan::kAlt1 && scanCode < scan::kAlt1 + 9)
    return static_cast<char>('1' + scanCode - scan::kAlt1);
  if (scanCode == scan::kAlt1 + 9) return '0';
  return 0;
}

int KeyCode(std::string_view keyText) {
  if (keyText.empty()) return 0;
  // A lone zero byte fails the size test and gives 0, as the empty text does. The cast comes
  // before the minus, so F12 (134) gives -134 even where char is signed.
  if (keyText[0] == '\0' && keyText.size() >= 2) return -static_cast<unsigned char>(keyText[1]);
  return static_cast<unsigned char>(keyText[0]);
}

}  // namespace console
