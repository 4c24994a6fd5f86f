// The file open and save dialogs: the matching files of the current directory in a list of
// three columns beside a 25-character name field, and where that directory is.
#include <string>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/dos_files.h"
#include "dialogma/catalogue.h"
#include "dialogma/dialog_run.h"
#include "dialogma/help.h"

namespace dialogma {
namespace {

constexpr std::size_t kLocationWidth = 25;
constexpr int kNameWidth = 12;         // a listed name, padded with blanks
constexpr int kFileDialogStyle = 111;  // file-name check, shadow, single frame
constexpr int kFileDialogAttr = console::attr::kBlackOnGrey;
constexpr std::int16_t kHelpButton = 3;
// The caller's lines: the name, the location and the backup box's elements, and the last one.
constexpr std::size_t kNameLine = 5, kLocationLine = 7, kBackupLine = 12, kLastLine = 13;

// What a dialog lists and offers: "F" dialogs data files, "T" dialogs any file.
struct FileKind {
  std::string_view pattern;
  std::string_view listMarkup;
  std::string_view startName;
};
constexpr FileKind kDataFiles{"*.OL", "|305| *.OL Files:", ".OL"};
constexpr FileKind kAnyFiles{"*.*", "|305| Files:", ""};

// The drive letter, ":" and the current directory, left-aligned in exactly 25 characters. A
// longer one keeps its end, the directory's own name, behind "...". A directory that cannot be
// read leaves the letter and the colon.
std::string LocationText(console::DosFiles& files) {
  const std::string letter(1, static_cast<char>(files.CurrentDrive()));
  std::string text = letter + ":" + files.CurrentDirectory(letter);
  if (text.size() > kLocationWidth) text = "..." + text.substr(text.size() - (kLocationWidth - 3));
  text.resize(kLocationWidth, ' ');
  return text;
}

// Items 1..n: the names matching the pattern, each padded to 12 characters. None gives an
// array with upper bound 0 (the dialog then shows one blank item).
TextArray MatchingFiles(console::DosFiles& files, std::string_view pattern) {
  const int n = files.CountFiles(pattern);
  TextArray items(static_cast<std::size_t>(n) + 1, std::string(kNameWidth, ' '));
  items[0] = std::string(pattern);
  if (n > 0) files.ListFiles(items);
  return items;
}

TextArray FileMarkup(bool save, const FileKind& kind, const std::string& location) {
  return {save ? "Save File As" : "Open File",
          "< OK >",
          "< Cancel >",
          "< Help >",
          " ",
          "{25} File Name:",
          std::string(kind.listMarkup),
          location,
          " ",
          " ",
          save ? console::Cp437("──── Options: ────") : std::string(" "),
          " ",
          save ? "[ ] Make BackUp" : " ",
          ""};
}

}  // namespace

void ShowFileDialog(console::Console& con, std::string_view name, std::int16_t& result,
                    TextArray& lines) {
  const bool save = name == "FSaveAs";
  const FileKind& kind = !name.empty() && name[0] == 'T' ? kAnyFiles : kDataFiles;
  const std::string location = LocationText(con.files());
  TextArray items = MatchingFiles(con.files(), kind.pattern);
  lines.assign(kLastLine + 1, std::string());

  Placement place;
  place.atCursor = false;
  place.style = kFileDialogStyle;
  place.attr = kFileDialogAttr;
  place.helpColor = con.scheme().HelpColor;
  place.highlightColor = con.scheme().HighlightColor;
  // Listed names are 12 wide (longer ones are shown cut); with none, the list's one blank item
  // of 8 gives the width, as for any list.
  place.itemWidth = items.size() > 1 ? kNameWidth : 0;
  while (true) {
    TextArray markup = FileMarkup(save, kind, location);
    lines[kNameLine] = std::string(kind.startName);
    if (save) lines[kBackupLine] = std::string(1, 'X');
    lines[kLocationLine] = location;
    result = RunDialogPlaced(con, markup, lines, items, place);
    TidyLines(lines);
    if (result != kHelpButton) return;
    ShowHelp(con, name);
  }
}

}  // namespace dialogma
