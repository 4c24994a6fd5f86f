// Small operations on texts and on arrays of texts, for the text viewer's window of lines and
// its searches. The array operations exchange the strings' storage, so long lines move without
// their characters being copied.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace console {

// The number of non-overlapping occurrences of pattern in text, found from left to right; "?" in
// the pattern matches any one character, other characters match exactly (case counts). 0 when
// either is empty.
int CountMatches(std::string_view text, std::string_view pattern);

// Clears bit 7 of every character (codes 128-255 become 0-127).
void StripHighBit(std::string& text);

// Replaces every character below 32 by the replacement's first character, or by a blank when the
// replacement is empty.
void ReplaceControlChars(std::string& text, std::string_view replacement);

// Elements 1 ... n move down to 0 ... n - 1 and the old element 0 becomes element n. Nothing
// happens when n < 1; an n past the last element counts as the last element.
void RotateTextsUp(std::span<std::string> texts, int n);

// Elements 0 ... n - 1 move up to 1 ... n, text becomes element 0 and the old element n is handed
// back in text. Nothing happens when n < 1; an n past the last element counts as the last
// element.
void PushTextFront(std::span<std::string> texts, std::string& text, int n);

}  // namespace console
