// Code page 437 and Unicode: the screen holds code page 437 bytes; terminals, source files and
// the keyboard speak Unicode (UTF-8).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph of a code page 437 byte (codes below 32 are their PC glyphs: ☺ ☻ ♥ ... ▼).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The code page 437 byte of a Unicode character, if it has one. Code points below 128 map to
// themselves; the PC glyphs of codes 1-31 map back to those codes.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);
// The byte of a character typed or pasted: its code page 437 byte, or else the ASCII character
// that stands in for a character the code page lacks but papers and word processors print (the
// minus sign and the dashes '-', curly quotes and primes '\'' and '"', the wider and narrower
// spaces ' ', the multiplication sign 'x', the Greek chi 'X', as in "X2").
std::optional<std::uint8_t> TypedToCp437(char32_t cp);

// The closest printable ASCII character to a code page 437 glyph (frames '+', '-', '|', '=';
// accented letters their base letter; blocks '#'), for terminals that cannot show the glyph.
char Cp437ToAscii(std::uint8_t ch);

// UTF-8 text to code page 437 bytes; a character without a byte becomes its stand-in of
// TypedToCp437 or else '?'. This is how the program's own texts, written in UTF-8 source, become
// screen texts (Cp437("X² from Counts")), and how a study's label or a paper's sentence is shown.
std::string Cp437(std::string_view utf8);
// Code page 437 bytes to UTF-8 (every byte as its glyph, controls included).
std::string Utf8FromCp437(std::string_view cp437);
// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace console
