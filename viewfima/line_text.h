// Turning the bytes of one line of a text file into the characters the viewer shows: UTF-8
// characters or single bytes become code page 437 characters, one column each; tabs expand to
// the next tab stop; with the strip flag, the top bit is cleared and control characters become
// blanks. The characters are screen bytes: a control code stays a glyph on the screen and never
// reaches the terminal as a control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace viewfima {

inline constexpr int kTabWidth = 8;

// Checks UTF-8 text handed over in pieces (a character may be split between two pieces).
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
class Utf8Validator {
 public:
  // Takes the next piece; false once anything so far was invalid.
  bool Feed(const char* data, std::size_t n);
  // The text ended: false if it was invalid or ends inside a character.
  bool Finish();
  bool Valid() const { return valid_; }
  // True while a character begun is not yet complete.
  bool Pending() const { return need_ != 0; }

 private:
  bool valid_ = true;
  int need_ = 0;             // continuation bytes still expected
  std::uint8_t low_ = 0x80;  // allowed range of the next continuation byte
  std::uint8_t high_ = 0xBF;
};

// The line with each tab replaced by blanks up to the next tab stop: a tab at position i of the
// (already partly expanded) line, counted from 0, becomes width - (i mod width) blanks.
std::string ExpandTabs(std::string_view line, int width);

// How the bytes of a file are read as characters.
enum class Encoding : std::uint8_t { kUtf8, kBytes };

// What PrepareLine did.
struct Prepared {
  bool invalid = false;    // with kUtf8: the bytes were not valid UTF-8 (out is then incomplete)
  bool truncated = false;  // out was cut at maxChars characters
};

// Replaces out by the shown characters of one line's bytes (without its line end), at most
// maxChars of them. With kUtf8 each character that code page 437 has becomes its byte and every
// other character one "?"; a sequence cut off at the end of raw counts as valid when rawCut
// says the line goes on past raw. With kBytes each byte is its code page 437 character. Tabs
// expand at kTabWidth; a non-zero stripFlag then clears bit 7 of every character and shows
// characters below 32 as blanks.
Prepared PrepareLine(std::string_view raw, Encoding encoding, int stripFlag, std::size_t maxChars,
                     bool rawCut, std::string& out);

// Letters a-z turned to A-Z; every other byte unchanged.
void UpperAscii(std::string& text);

}  // namespace viewfima
