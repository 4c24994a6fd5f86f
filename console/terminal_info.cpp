#include "console/terminal_info.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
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

// Terminal types whose multiplexer understands the SGR mouse although their description names
// only the old report form.
constexpr std::string_view kSgrMouseFamilies[] = {"tmux"};

// A string capability without its padding ("$<5>"), "" when the terminal lacks it.
std::string StringCapability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (std::string_view v(s); !v.empty();) {
    if (v.starts_with("$<") && v.find('>') != std::string_view::npos) {
      v.remove_prefix(v.find('>') + 1);
      continue;
    }
    out.push_back(v.front());
    v.remove_prefix(1);
  }
  return out;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

// The program's own form of a mode when the terminal's string includes it, else that string.
std::string Prefer(const std::string& capability, const char* own) {
  return Contains(capability, own) ? std::string(own) : capability;
}

MouseMode MouseOf(const std::string& name, bool xtermLike) {
  const std::string kmous = StringCapability("kmous");
  const bool family = std::any_of(std::begin(kSgrMouseFamilies), std::end(kSgrMouseFamilies),
                                  [&](std::string_view f) { return name.starts_with(f); });
  if (xtermLike || kmous.starts_with("\x1b[<") || Contains(StringCapability("XM"), "1006") ||
      (family && !kmous.empty()))
    return MouseMode::kButtons;
  return kmous.empty() ? MouseMode::kNone : MouseMode::kClicks;
}

// The modes the description allows.
TerminalModes ModesOf(const std::string& name) {
  TerminalModes m;
  const bool xtermLike = Flag("XT");
  const std::string smcup = StringCapability("smcup"), rmcup = StringCapability("rmcup");
  const bool altScreen = !smcup.empty() && !rmcup.empty();
  m.altScreenOn = altScreen ? Prefer(smcup, "\x1b[?1049h") : "";
  m.altScreenOff = altScreen ? Prefer(rmcup, "\x1b[?1049l") : "";
  m.noAutowrap = !StringCapability("rmam").empty() && !StringCapability("smam").empty();
  m.mouse = MouseOf(name, xtermLike);
  m.altAsEscape = xtermLike;
  m.bracketedPaste =
      xtermLike || (!StringCapability("BE").empty() && !StringCapability("BD").empty());
  const std::string civis = StringCapability("civis"), cnorm = StringCapability("cnorm");
  m.cursorShow = !civis.empty() && !cnorm.empty() ? Prefer(cnorm, "\x1b[?25h") : "";
  m.cursorShape = !StringCapability("Ss").empty();
  return m;
}

LineDrawing LineDrawingOfTerminal() {
  LineDrawing d;
  d.on = StringCapability("smacs");
  d.off = StringCapability("rmacs");
  d.enable = StringCapability("enacs");
  const std::string acsc = StringCapability("acsc");
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto from = static_cast<unsigned char>(acsc[i]);
    if (from < 128) d.map[from] = acsc[i + 1];
  }
  return d;
}

// The band scroll, where the description has it in the ANSI forms the frame writer sends.
ScrollStrings ScrollOfTerminal() {
  ScrollStrings s;
  s.region = StringCapability("csr") == "\x1b[%i%p1%d;%p2%dr";
  s.counted = StringCapability("indn") == "\x1b[%p1%dS" && StringCapability("rin") == "\x1b[%p1%dT";
  const std::string ind = StringCapability("ind"), ri = StringCapability("ri");
  // One line up is a line feed or ESC D, one down ESC M: nothing else is sent raw.
  if ((ind == "\n" || ind == "\x1b"
                             "D") &&
      ri ==
          "\x1b"
          "M")
    s.ind = ind, s.ri = ri;
  return s;
}

// Text from the environment made safe to print: control characters become '?'.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u == 0x7F ? '?' : c);
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return out;
}

}  // namespace

TerminalInfo LoadTerminalInfo(int fd) {
  TerminalInfo info;
  const char* term = std::getenv("TERM");
  info.name = term ? term : "";
  int err = 0;
  if (info.name.empty() || setupterm(nullptr, fd, &err) != OK) return info;
  info.known = true;
  info.canPosition = !StringCapability("cup").empty();
  const int colours = tigetnum("colors");
  info.colours = colours > 0 ? colours : 0;
  info.modes = ModesOf(info.name);
  const std::string civis = StringCapability("civis");
  info.cursorHide = info.modes.cursorShow.empty() ? "" : Prefer(civis, "\x1b[?25l");
  info.sgrOffCodes = Contains(StringCapability("rmul"), "\x1b[24m");
  info.protectLastCell = Flag("am") && !Flag("xenl") && !info.modes.noAutowrap;
  info.lineDrawing = LineDrawingOfTerminal();
  info.scroll = ScrollOfTerminal();
  for (const KeyCapability& k : kKeyCapabilities) {
    const std::string s = StringCapability(k.name);
    if (s.empty()) continue;
    info.keys.push_back({s, k.scanCode ? ExtendedKey(k.scanCode) : std::string(k.text)});
  }
  TERMINAL* t = cur_term;
  set_curterm(nullptr);
  del_curterm(t);
  return info;
}

std::string TerminalNotice(const TerminalInfo& info) {
  if (info.known) return {};
  const std::string assumed = "an ANSI terminal with 8 colours was assumed";
  if (info.name.empty()) return "ostrelan: TERM was not set; " + assumed;
  return "ostrelan: the terminal type \"" + Printable(info.name) +
         "\" has no terminfo description here; " + assumed;
}

Charset CharsetFor(std::string_view override, std::string_view localeName,
                   std::string_view codeset) {
  const std::string o = Lower(override);
  if (o == "utf8" || o == "utf-8") return Charset::kUtf8;
  if (o == "ascii") return Charset::kAscii;
  const std::string name = Lower(localeName);
  // "C" and "POSIX" are what a bare remote session usually has, on a terminal that shows UTF-8.
  if (name.empty() || name == "c" || name == "posix") return Charset::kUtf8;
  const std::string set = Lower(codeset.empty() ? localeName : codeset);
  return Contains(set, "utf-8") || Contains(set, "utf8") ? Charset::kUtf8 : Charset::kAscii;
}

namespace {

// The character set of the locale the environment names, "" when it is not installed. The
// program's own locale is set for the question and put back at once (newlocale would do without
// that, but glibc's keeps its search path allocated when LOCPATH is set).
std::string LocaleCodeset() {
  const char* now = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = now ? now : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, before.c_str());
  return codeset;
}

}  // namespace

bool Latin1KeyboardFromEnvironment() {
  const std::string set = Lower(LocaleCodeset());
  return set == "iso-8859-1" || set == "iso-8859-15";
}

Charset CharsetFromEnvironment() {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  const std::string codeset = LocaleCodeset();
  const char* override = std::getenv("OSTRELAN_CHARSET");
  return CharsetFor(override ? override : "", name ? name : "", codeset);
}

}  // namespace console
