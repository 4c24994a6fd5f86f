/*
 * Turns the UTF-8 source of the help topics into the scrambled help file that ReadHelpTopic reads,
 * and yields no file while a fault stands. BuildHelpFile takes one Builder through a fixed order:
 * split the source into lines, gather them into topics in code page 437, check the topics against
 * each other, then write them. A fault does not stop the work but joins a shared list with its
 * source line, so one run can report many.
 */
#include "dialogma/help_source.h"

#include <algorithm>
#include <optional>
#include <set>

#include "console/cp437.h"
#include "dialogma/help_file.h"

namespace dialogma {
namespace {

// The blank is part of the marker, so "==Name" does not start a topic.
constexpr std::string_view kTopicMarker = "== ";

struct SourceLine {
  int number = 0;  // from 1
  std::string text;
};

struct Topic {
  int sourceLine = 0;
  std::string name;                // code page 437
  std::vector<std::string> lines;  // code page 437, as shown
};

// ReadTopics must run once, before the other steps: it appends to topics_, so a second run would
// make every topic a duplicate. Write does not look at errors_; the caller must.
class Builder {
 public:
  explicit Builder(std::string_view source) : lines_(SplitLines(source)) {}

  // Reads every topic; faults go to errors_.
  void ReadTopics();
  // Checks what needs all topics: unique names, no display line equal to a name, the names
  // the program asks for, and the 425-line limit.
  void CheckTopics(std::span<const std::string_view> required);
  std::string Write() const;
  std::vector<std::string>& Errors() { return errors_; }

 private:
  static std::vector<SourceLine> SplitLines(std::string_view source);
  static std::string TrimRight(std::string_view s);
  void Error(int line, const std::string& message) {
    errors_.push_back("line " + std::to_string(line) + ": " + message);
  }
  // The code page 437 form of a source text, or nullopt after reporting why it has none.
  std::optional<std::string> ScreenText(const SourceLine& line, std::string_view utf8);
  void ReadTopic(std::size_t& i);
  void CheckDisplayLine(const SourceLine& line, const std::string& text);

  std::vector<SourceLine> lines_;
  std::vector<Topic> topics_;
  std::vector<std::string> errors_;
};

// A final newline adds no empty line: "a" and "b", each ended by a newline, give two lines, and a
// last line without one is kept. Just one CR is dropped, so a further one is later reported as a
// control character.
std::vector<SourceLine> Builder::SplitLines(std::string_view source) {
  std::vector<SourceLine> out;
  int number = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back({++number, std::string(line)});
    if (end == std::string_view::npos) break;
    source.remove_prefix(end + 1);
  }
  return out;
}

std::string Builder::TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::optional<std::string> Builder::ScreenText(const SourceLine& line, std::string_view utf8) {
  const auto isControl = [](char c) {
    const unsigned code = static_cast<unsigned char>(c);
    return code < 32 || code == 127;
  };
  if (std::any_of(utf8.begin(), utf8.end(), isControl)) {
    Error(line.number, "control character (a tab?) in the line");
    return std::nullopt;
  }
  std::string text = console::Cp437(utf8);
  // Characters that map onto the PC glyphs of control codes count as controls too.
  if (console::Utf8FromCp437(text) != utf8 || std::any_of(text.begin(), text.end(), isControl)) {
    Error(line.number, "a character has no code page 437 form");
    return std::nullopt;
  }
  return text;
}

// Reports what SafeHelpDisplayLine would otherwise change silently when the file is read: it cuts
// a line of 51 characters to 50 and pushes a control-like line one column right.
void Builder::CheckDisplayLine(const SourceLine& line, const std::string& text) {
  if (text.size() > kHelpLineWidth) {
    Error(line.number, "line is " + std::to_string(text.size()) + " characters long, over " +
                           std::to_string(kHelpLineWidth));
  }
  if (StartsLikeControl(text)) {
    Error(line.number, "line starts with '" + std::string(1, text[0]) +
                           "', which the dialog would take for a control");
  }
}

// On entry i is at a marker line, which the caller has checked; on return it is at the first line
// not taken. At least the marker is consumed, so the loop in ReadTopics moves on.
void Builder::ReadTopic(std::size_t& i) {
  const SourceLine& head = lines_[i++];
  Topic topic;
  topic.sourceLine = head.number;
  const std::string name = TrimRight(std::string_view(head.text).substr(kTopicMarker.size()));
  if (name.empty() || name.front() == ' ') Error(head.number, "topic name missing or indented");
  // The source spelling stands in for a name that could not be converted, so later messages can
  // still show it; the recorded error keeps it out of a file.
  topic.name = ScreenText(head, name).value_or(name);

  std::size_t width = 0;
  // Blank lines and lines starting with "#" count as display lines here; they are skipped only
  // between topics.
  while (topic.lines.size() < kHelpTopicLines && i < lines_.size() &&
         !lines_[i].text.starts_with(kTopicMarker)) {
    const SourceLine& line = lines_[i++];
    std::string text = ScreenText(line, TrimRight(line.text)).value_or("");
    CheckDisplayLine(line, text);
    // The cap keeps one overlong line from widening the whole topic beyond what the box takes.
    width = std::max(width, std::min(text.size(), kHelpLineWidth));
    topic.lines.push_back(std::move(text));
  }
  if (topic.lines.size() < kHelpTopicLines) {
    Error(head.number, "topic \"" + name + "\" has " + std::to_string(topic.lines.size()) +
                           " lines, not " + std::to_string(kHelpTopicLines));
  }
  // The print-out centres each line by its own length, so equal lengths keep a common left edge:
  // lines of 10 and 20 characters would start in columns 35 and 30, but padded to 20 both start in
  // 30. An empty line becomes one blank, which prints as empty.
  for (std::string& text : topic.lines) {
    if (text.empty()) {
      text = " ";
    } else if (text.size() < width) {
      text.resize(width, ' ');
    }
  }
  topics_.push_back(std::move(topic));
}

void Builder::ReadTopics() {
  std::size_t i = 0;
  while (i < lines_.size()) {
    const SourceLine& line = lines_[i];
    if (line.text.starts_with(kTopicMarker)) {
      ReadTopic(i);
    } else {
      if (!TrimRight(line.text).empty() && !line.text.starts_with("#")) {
        // Lines beyond a topic's sixteenth land here, so the last topic read is the one that is
        // too long.
        Error(line.number, topics_.empty()
                               ? "text before the first topic (start a topic with \"== Name\")"
                               : "topic \"" + topics_.back().name + "\" has more than " +
                                     std::to_string(kHelpTopicLines) + " lines");
      }
      ++i;
    }
  }
}

void Builder::CheckTopics(std::span<const std::string_view> required) {
  std::set<std::string> names;
  for (const Topic& t : topics_) {
    // The reader stops at the first match, so a second topic of the same name could not be
    // reached.
    if (!names.insert(t.name).second) Error(t.sourceLine, "topic \"" + t.name + "\" twice");
  }
  for (const Topic& t : topics_) {
    for (std::size_t k = 0; k < t.lines.size(); ++k) {
      // The reader compares display lines with the topic name too, and would take an equal one for
      // the start of the topic. The padded text is compared because that is what the file holds:
      // "About" padded to 20 characters is no match.
      if (names.count(t.lines[k]) != 0) {
        Error(t.sourceLine + 1 + static_cast<int>(k),
              "display line equals the topic name \"" + t.lines[k] + "\"");
      }
    }
  }
  for (std::size_t k = 0; k < topics_.size(); ++k) {
    const int nameLine = static_cast<int>(k) * (kHelpTopicLines + 1) + 1;
    if (nameLine > kHelpNameLineLimit) {
      Error(topics_[k].sourceLine, "topic \"" + topics_[k].name + "\" would start on line " +
                                       std::to_string(nameLine) + " of the help file, after " +
                                       std::to_string(kHelpNameLineLimit));
    }
  }
  for (std::string_view name : required) {
    if (names.count(std::string(name)) == 0) {
      Error(lines_.empty() ? 0 : lines_.back().number,
            "the program's topic \"" + std::string(name) + "\" is missing");
    }
  }
}

// The reader raises only codes above 27, so this works because ScreenText let no code below 32
// through: a blank is stored as 28 and restored to 32. For the same reason no stored character can
// look like a CR or LF.
std::string Builder::Write() const {
  std::string out;
  for (const Topic& t : topics_) {
    out += ScrambleHelpLine(t.name) + "\r\n";
    for (const std::string& line : t.lines) out += ScrambleHelpLine(line) + "\r\n";
  }
  return out;
}

}  // namespace

HelpBuild BuildHelpFile(std::string_view source, std::span<const std::string_view> required) {
  Builder builder(source);
  builder.ReadTopics();
  builder.CheckTopics(required);
  HelpBuild result;
  result.errors = std::move(builder.Errors());
  // With errors the file text stays empty, so a caller finds either a file or a list of faults.
  if (result.errors.empty()) result.file = builder.Write();
  return result;
}

}  // namespace dialogma
