// File names as this system has them, and as the screen shows them.
//
// A file name is a text of the system: UTF-8, with "/" between its components. The screen holds
// code page 437 bytes, and what is typed into a field arrives as such bytes. ScreenName turns a
// name into the text shown for it; SystemName turns a field's text into the name it stands for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// The system's limits: a component of a path (a name between slashes), and a whole path.
inline constexpr std::size_t kMaxNameComponent = 255;
inline constexpr std::size_t kMaxPathLength = 4096;

// Why a name cannot, or should not, name a file here.
enum class NameFault {
  kNone,
  kEmpty,
  kControl,           // a C0 control character or DEL (a newline, a tab, a NUL)
  kBadUtf8,           // bytes that are not UTF-8
  kComponentTooLong,  // a component of more than 255 bytes
  kPathTooLong,       // more than 4,096 bytes
};

// The first fault of a name, kNone for a name the system takes.
NameFault FindNameFault(std::string_view name);
// A short text for a fault ("holds a control character", ...), empty for kNone.
std::string_view NameFaultText(NameFault fault);

// True when the text is UTF-8 throughout.
bool IsUtf8(std::string_view text);

// The screen text of a name: each character as its code page 437 byte; a character the code page
// lacks, a control character (C0, DEL, C1) and every byte that is not UTF-8 as '?'. So nothing of
// a name ever reaches the terminal as a control sequence.
std::string ScreenName(std::string_view name);
// The name a field's code page 437 text stands for: ASCII as it is, every other byte as the
// UTF-8 of its glyph.
std::string SystemName(std::string_view screenText);

// The screen text of a name in at most width cells: a longer one keeps its end (the file's own
// name) behind "...".
std::string ScreenNameFitted(std::string_view name, std::size_t width);

// The last component of a path (after the last "/").
std::string_view LastComponent(std::string_view path);
// The extension of a path's last component: from its last dot, the dot included; empty when the
// component has no dot or only a leading one.
std::string_view ExtensionOf(std::string_view path);
// True when the path's extension is ext without regard to ASCII case (ext with its dot).
bool HasExtension(std::string_view path, std::string_view ext);

}  // namespace console
