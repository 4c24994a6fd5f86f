// What the terminal's description (terminfo) says about it: colours, the modes it understands
// (alternate screen, mouse, bracketed paste, cursor visibility and shape, autowrap), its
// line-drawing set, and the key strings it sends. The only place that reads terminfo; it also
// decides the character set from the locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_decoder.h"
#include "console/terminal_output.h"
#include "console/terminal_session.h"

namespace console {

struct TerminalInfo {
  std::string name;                      // $TERM ("" when not set)
  bool known = false;                    // a description was found for it
  bool canPosition = true;               // it can place the cursor (a "dumb" terminal cannot)
  int colours = 8;                       // 0 for a terminal without colours
  TerminalModes modes;                   // what the session may set
  std::string cursorHide = "\x1b[?25l";  // empty: the cursor cannot be hidden
  bool sgrOffCodes = true;               // SGR 22/24/25/27 are understood
  bool protectLastCell = false;
  LineDrawing lineDrawing;  // empty on/off: none
  ScrollStrings scroll;     // how it scrolls a band of rows (unusable: it cannot)
  std::vector<TerminfoKey> keys;
};

// Looks up $TERM for the terminal on fd. An unknown terminal is taken for an ANSI one with 8
// colours, the xterm modes and no key strings beyond the decoder's own tables.
TerminalInfo LoadTerminalInfo(int fd);

// The line said on standard error after the program ends when $TERM was missing or unknown
// (empty when it was known).
std::string TerminalNotice(const TerminalInfo& info);

// The character set: override is $OSTRELAN_CHARSET ("utf8" or "ascii", any case; anything else
// is not an override); localeName the locale as the environment names it (LC_ALL, else
// LC_CTYPE, else LANG); codeset the character set of that locale, "" when it is not installed.
// A UTF-8 codeset, or a "C"/"POSIX"/unset locale, gives UTF-8; any other gives ASCII. With no
// codeset the name decides ("...UTF-8" or "...utf8" is UTF-8).
Charset CharsetFor(std::string_view override, std::string_view localeName,
                   std::string_view codeset);
// The same from the process's environment.
Charset CharsetFromEnvironment();
// The keyboard sends ISO-8859-1 text: the locale's character set is ISO-8859-1 or -15 (the
// latter's few other letters are taken as the former's).
bool Latin1KeyboardFromEnvironment();

}  // namespace console
