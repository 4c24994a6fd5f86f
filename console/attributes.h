// Fixed screen attributes by what they are used for (bits 0-3 foreground, 4-6 background, 7 blink).
// The seven attributes that change with the display kind are the colour scheme (console/scheme.h).
#pragma once

namespace console::attr {

inline constexpr int kBlackOnBlack = 0;    // text not to be seen
inline constexpr int kGreyOnBlack = 7;     // plain text; highlighted menu title and item
inline constexpr int kShadow = 8;          // dark grey on black: the shadow under boxes and lists
inline constexpr int kWhiteOnBlack = 15;   // a pressed button, a dialog list's current item
inline constexpr int kCyanOnBlue = 19;     // the half blocks of the table's scroll bars
inline constexpr int kWhiteOnBlue = 31;    // the title box; a field left after editing
inline constexpr int kBlackOnGrey = 112;   // dialogs, file dialogs, the menu bar and its lists
inline constexpr int kDisabledItem = 120;  // dark grey on light grey: a disabled menu item
inline constexpr int kKeep = 255;  // passed to a writing service: the attributes on screen stay

// The menus' hot letters (a normal row / the highlighted row), by the command-line switches.
inline constexpr int kHotLetter = 127;         // bright white on light grey
inline constexpr int kHotLetterOnBar = 15;     // bright white on black
inline constexpr int kNoHiHotLetter = 116;     // "/NOHI": red on light grey
inline constexpr int kNoHiHotLetterOnBar = 2;  // "/NOHI": green on black

}  // namespace console::attr
