#include "dialogma/help_file.h"

#include <cmath>
#include <cstdio>

namespace dialogma {

std::string ScrambleHelpLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = static_cast<char>(static_cast<unsigned char>(c) - kScrambleShift);
  }
  return out;
}

void UnscrambleHelpLine(std::string& line) {
  for (char& c : line) {
    const unsigned code = static_cast<unsigned char>(c);
    if (code > kScrambleThreshold) c = static_cast<char>((code + kScrambleShift) & 0xFF);
  }
}

bool StartsLikeControl(std::string_view line) {
  if (line.empty()) return false;
  constexpr std::string_view kStarters = "<[({|";
  return kStarters.find(line.front()) != std::string_view::npos;
}

std::string SafeHelpDisplayLine(std::string_view line) {
  std::string out(line.substr(0, kHelpLineWidth));
  for (char& c : out) {
    const unsigned code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  if (StartsLikeControl(out)) {
    out.insert(out.begin(), ' ');
    if (out.size() > kHelpLineWidth) out.resize(kHelpLineWidth);
  }
  return out;
}

bool ReadHelpFileLine(std::istream& in, std::string& line, bool& whole, std::size_t maxKept) {
  line.clear();
  whole = true;
  bool readAny = false;
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr || !in.good()) return false;
  for (;;) {
    const int ch = buf->sbumpc();
    if (ch == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    readAny = true;
    if (ch == '\n') break;
    if (line.size() < maxKept) {
      line.push_back(static_cast<char>(ch));
    } else {
      whole = false;
    }
  }
  // A CR in front of the LF belongs to the line end. (When the line was cut, the byte kept last
  // is not the one before the LF, so nothing is dropped then.)
  if (whole && !line.empty() && line.back() == '\r') line.pop_back();
  return readAny;
}

std::optional<HelpTopicLines> ReadHelpTopic(std::istream& in, std::string_view topic) {
  std::string line;
  bool whole = true;
  bool found = false;
  for (int n = 1; n <= kHelpNameLineLimit && !found; ++n) {
    if (!ReadHelpFileLine(in, line, whole)) return std::nullopt;
    UnscrambleHelpLine(line);
    found = whole && line == topic;
  }
  if (!found) return std::nullopt;

  HelpTopicLines lines;
  lines.fill(" ");
  for (std::string& shown : lines) {
    if (!ReadHelpFileLine(in, line, whole)) break;
    UnscrambleHelpLine(line);
    shown = SafeHelpDisplayLine(line);
  }
  return lines;
}

namespace {

// The printed form of a display line: blanks up to its column, then the line. A line of one
// blank counts as empty, as the box shows it.
std::string PrintLine(const std::string& line) {
  const std::string text = line == " " ? std::string() : line;
  const int column = 40 - static_cast<int>(text.size()) / 2;
  std::string out(static_cast<std::size_t>(column > 1 ? column - 1 : 0), ' ');
  out += text;
  out += "\r\n";
  return out;
}

}  // namespace

std::string HelpPrintout(const HelpTopicLines& lines, const CalendarDate& date,
                         double secondsOfDay) {
  constexpr long kDay = 24L * 60 * 60;
  long s = std::lround(secondsOfDay) % kDay;
  if (s < 0) s += kDay;
  char stamp[128];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d\r\n%02ld:%02ld:%02ld\r\n", date.month,
                date.day, date.year, s / 3600, s / 60 % 60, s % 60);
  std::string out = stamp;
  out += std::string(34, ' ') + "Help\r\n";
  out += std::string(6, '\r');
  for (const std::string& line : lines) out += PrintLine(line);
  out += "\f\r\n";
  return out;
}

}  // namespace dialogma
