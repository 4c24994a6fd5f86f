// What the terminal's description (terminfo) says about it: colours, cursor shape, mouse, and
// the key strings it sends. The only place that reads terminfo.
#pragma once

#include <vector>

#include "console/terminal_decoder.h"

namespace console {

struct TerminalInfo {
  bool known = false;        // a description was found for $TERM
  bool canPosition = true;   // it can place the cursor (a "dumb" terminal cannot)
  int colours = 8;           // 0 for a terminal without colours
  bool cursorShape = false;  // it can change the cursor's shape
  bool mouse = true;         // it reports the mouse
  std::vector<TerminfoKey> keys;
};

// Looks up $TERM for the terminal on fd. An unknown terminal is taken for an ANSI one with 8
// colours, a mouse and no key strings beyond the decoder's own tables.
TerminalInfo LoadTerminalInfo(int fd);

}  // namespace console
