// The readable source of the help topics and its translation into the help file.
//
// Source format (UTF-8 text):
//   - a line "== Name" starts the topic Name (the name is the rest of the line, trailing blanks
//     removed); the next 16 lines are its display lines, taken as they stand;
//   - outside a topic, empty lines and lines starting with "#" are ignored.
// A display line loses its trailing blanks, may hold at most 50 characters, each with a code
// page 437 form and none a control character, and may not start like a dialog control ("<",
// "[", "(", "{", "|"). The lines of a topic are padded with blanks to the topic's longest line,
// so that the help box shows them as one left-aligned block; an empty line is stored as one
// blank. No display line may equal a topic name (the viewer stops at the first line equal to
// the name it looks for), and every name line must lie within the first 425 lines of the file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dialogma {

struct HelpBuild {
  std::string file;                 // the help file's bytes, scrambled, lines ended by CR LF
  std::vector<std::string> errors;  // "line N: ..." for each fault; file is empty when any
};

// Translates the topic source into the help file and checks it, including that every name of
// `required` is one of its topics.
HelpBuild BuildHelpFile(std::string_view source, std::span<const std::string_view> required);

}  // namespace dialogma
