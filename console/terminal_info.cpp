#include "console/terminal_info.h"

#include <string>

#include "console/event.h"

// <term.h> defines a macro for every capability name; it comes last and stays in this file.
#include <curses.h>
#include <term.h>

namespace console {
namespace {

// Key capabilities and the key texts they stand for.
struct KeyCapability {
  const char* name;
  int scanCode;  // 0: the text below
  const char* text;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", scan::kUp, nullptr},
    {"kcud1", scan::kDown, nullptr},
    {"kcub1", scan::kLeft, nullptr},
    {"kcuf1", scan::kRight, nullptr},
    {"khome", scan::kHome, nullptr},
    {"kend", scan::kEnd, nullptr},
    {"kpp", scan::kPgUp, nullptr},
    {"knp", scan::kPgDn, nullptr},
    {"kich1", scan::kInsert, nullptr},
    {"kdch1", scan::kDelete, nullptr},
    {"kcbt", scan::kShiftTab, nullptr},
    {"kf1", scan::kF1, nullptr},
    {"kf2", scan::kF1 + 1, nullptr},
    {"kf3", scan::kF1 + 2, nullptr},
    {"kf4", scan::kF1 + 3, nullptr},
    {"kf5", scan::kF1 + 4, nullptr},
    {"kf6", scan::kF1 + 5, nullptr},
    {"kf7", scan::kF1 + 6, nullptr},
    {"kf8", scan::kF1 + 7, nullptr},
    {"kf9", scan::kF1 + 8, nullptr},
    {"kf10", scan::kF1 + 9, nullptr},
    {"kf11", scan::kF11, nullptr},
    {"kf12", scan::kF12, nullptr},
    {"kent", 0, "\r"},
    {"kbs", 0, "\b"},
};

// A string capability, or nullptr when the terminal lacks it.
const char* StringCapability(const char* name) {
  const char* s = tigetstr(name);
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

}  // namespace

TerminalInfo LoadTerminalInfo(int fd) {
  TerminalInfo info;
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return info;
  info.known = true;
  info.canPosition = StringCapability("cup") != nullptr;
  const int colours = tigetnum("colors");
  info.colours = colours > 0 ? colours : 0;
  info.cursorShape = StringCapability("Ss") != nullptr;
  info.mouse = StringCapability("kmous") != nullptr;
  for (const KeyCapability& k : kKeyCapabilities) {
    const char* s = StringCapability(k.name);
    if (!s || !*s) continue;
    info.keys.push_back({s, k.scanCode ? ExtendedKey(k.scanCode) : std::string(k.text)});
  }
  TERMINAL* t = cur_term;
  set_curterm(nullptr);
  del_curterm(t);
  return info;
}

}  // namespace console
