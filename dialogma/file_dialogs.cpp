// The file open and save dialogs: the matching files of a directory, then its subdirectories,
// in a list of three columns beside a 25-character name field, and where that directory is.
// Choosing a directory (from the list, or by typing its name) lists that one instead.
//
// The names the dialogs hand back are this system's names (UTF-8); the field and the list show
// them in the screen's code page (console/file_names.h).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/attributes.h"
#include "console/cp437.h"
#include "console/dos_files.h"
#include "console/file_names.h"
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
// The caller's lines: the name, the list's name, the location and the backup box's elements, and
// the last one.
constexpr std::size_t kNameLine = 5, kListLine = 6, kLocationLine = 7, kBackupLine = 12,
                      kLastLine = 13;
constexpr std::string_view kParent = "..";

// What a dialog lists and offers: "FOpen" data and CSV files, "FSaveAs" data files, "T" dialogs
// any file. anyExtension: a typed name with any extension of its own drops the offered ".OL".
struct FileKind {
  std::vector<std::string_view> patterns;
  std::string_view listMarkup;
  std::string_view startName;
  bool anyExtension;
};
const FileKind kOpenData{{"*.OL", "*.csv"}, "|305| *.OL and *.csv Files:", ".OL", true};
const FileKind kSaveData{{"*.OL"}, "|305| *.OL Files:", ".OL", false};
const FileKind kAnyFiles{{"*.*"}, "|305| Files:", "", true};

// The list of one directory: the items as shown, and the name each stands for.
struct Listing {
  TextArray items;                           // items 1..n; upper bound 0 when empty
  std::map<std::string, std::string> names;  // an item's text -> the entry's name
};

// A directory ("" the current one) joined with a name; ".." takes the last part off again.
std::string JoinDir(const std::string& dir, const std::string& name) {
  if (name.starts_with('/') || dir.empty()) return name;
  if (name == kParent) {
    const std::size_t slash = dir.rfind('/');
    const std::string_view last = slash == std::string::npos
                                      ? std::string_view(dir)
                                      : std::string_view(dir).substr(slash + 1);
    if (last != kParent && last != "." && !last.empty() && dir != "/")
      return slash == std::string::npos ? std::string() : dir.substr(0, slash == 0 ? 1 : slash);
  }
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// "C:" and the directory, left-aligned in exactly 25 characters. A longer one keeps its end, the
// directory's own name, behind "...". A directory that cannot be read leaves "C:".
std::string LocationText(console::DosFiles& files, const std::string& dir) {
  const std::string letter(1, static_cast<char>(files.CurrentDrive()));
  std::string where = dir.starts_with('/') ? std::string() : files.CurrentDirectory(letter);
  std::size_t start = 0;
  while (start < dir.size()) {  // one part after the other, so that ".." takes one off
    std::size_t slash = dir.find('/', start);
    if (slash == std::string::npos) slash = dir.size();
    if (slash == 0)
      where = "/";
    else if (slash > start)
      where = JoinDir(where, dir.substr(start, slash - start));
    start = slash + 1;
  }
  std::string text = console::ScreenNameFitted(letter + ":" + where, kLocationWidth);
  text.resize(kLocationWidth, ' ');
  return text;
}

void AddItem(Listing& list, const std::string& shown, const std::string& name) {
  if (list.names.contains(shown)) return;  // the first of two names shown alike
  list.items.push_back(shown);
  list.names.emplace(shown, name);
}

// The matching files of dir, then ".." and its subdirectories (each shown with a "/" after it).
// Names are padded to 12 characters; a longer one is kept whole (the list shows it cut).
Listing ListDirectory(console::DosFiles& files, const std::string& dir, const FileKind& kind) {
  Listing list;
  list.items.emplace_back(kind.patterns.front());
  std::vector<std::string> names;
  for (std::string_view pattern : kind.patterns) {
    const std::string full =
        dir.empty() ? std::string(pattern) : JoinDir(dir, std::string(pattern));
    for (std::string& n : files.MatchingNames(full)) names.push_back(std::move(n));
  }
  if (kind.patterns.size() > 1) std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& n : names) AddItem(list, console::ScreenName(n), n);
  std::vector<std::string> dirs = console::Subdirectories(dir);
  if (dir != "/") dirs.insert(dirs.begin(), std::string(kParent));
  for (const std::string& d : dirs) AddItem(list, console::ScreenName(d) + "/", d);
  for (std::size_t i = 1; i < list.items.size(); ++i)
    if (list.items[i].size() < kNameWidth) list.items[i].resize(kNameWidth, ' ');
  return list;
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

std::string TrimmedBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The name a list item stands for, "" when the text is not one of the list's items.
std::string ListedName(const Listing& list, const std::string& shown) {
  for (const auto& [text, name] : list.names)
    if (TrimmedBlanks(text) == shown) return name;
  return {};
}

}  // namespace

std::string WithoutDoubledExtension(std::string_view typed, std::string_view offered,
                                    bool anyExtension) {
  std::string name(typed);
  if (offered.empty() || name.size() <= offered.size() || !name.ends_with(offered)) return name;
  const std::string before = name.substr(0, name.size() - offered.size());
  if (console::ExtensionOf(before).empty()) return name;
  if (anyExtension || console::HasExtension(before, ".OL") || console::HasExtension(before, ".csv"))
    return before;
  return name;
}

namespace {

// Shows the dialog over one listing until it closes other than by "< Help >" (which shows the
// help and starts again). rawName gets the name field as typed (the tidying would drop a name
// holding "<").
std::int16_t RunOverListing(console::Console& con, std::string_view name, const FileKind& kind,
                            const std::string& location, Listing& list, const Placement& place,
                            TextArray& lines, std::string& rawName) {
  const bool save = name == "FSaveAs";
  while (true) {
    lines.assign(kLastLine + 1, std::string());
    TextArray markup = FileMarkup(save, kind, location);
    lines[kNameLine] = std::string(kind.startName);
    if (save) lines[kBackupLine] = std::string(1, 'X');
    lines[kLocationLine] = location;
    const std::int16_t result = RunDialogPlaced(con, markup, lines, list.items, place);
    rawName = lines[kNameLine];
    TidyLines(lines);
    if (result != kHelpButton) return result;
    ShowHelp(con, name);
  }
}

// The name chosen in dir: the list's item when the list gave the name, else the name typed
// (without a doubled extension); empty for none.
std::string ChosenName(const std::string& dir, const FileKind& kind, std::int16_t result,
                       const std::string& listed, const TextArray& lines, std::string rawName) {
  if (!listed.empty() && (result == kDoubleClicked || lines[kNameLine] == lines[kListLine]))
    return JoinDir(dir, listed);
  rawName.erase(rawName.find_last_not_of(' ') + 1);
  const std::string typed =
      WithoutDoubledExtension(console::SystemName(rawName), kind.startName, kind.anyExtension);
  return typed.empty() ? std::string() : JoinDir(dir, typed);
}

}  // namespace

// Runs the dialog over one directory after the other until a file name is chosen (or the dialog
// is cancelled). Element 5 gets the chosen name (with the directory moved to), element 6 the
// list's name, both as this system's names.
void ShowFileDialog(console::Console& con, std::string_view name, std::int16_t& result,
                    TextArray& lines) {
  const bool save = name == "FSaveAs";
  const FileKind& kind = !name.empty() && name[0] == 'T' ? kAnyFiles : save ? kSaveData : kOpenData;
  std::string dir;
  Placement place;
  place.atCursor = false;
  place.style = kFileDialogStyle;
  place.attr = kFileDialogAttr;
  place.helpColor = con.scheme().HelpColor;
  place.highlightColor = con.scheme().HighlightColor;
  while (true) {
    const std::string location = LocationText(con.files(), dir);
    Listing list = ListDirectory(con.files(), dir, kind);
    // Listed names are 12 wide (longer ones are shown cut); with none (at the root, or a
    // directory that cannot be read), the list's one blank item of 8 gives the width.
    place.itemWidth = list.items.size() > 1 ? kNameWidth : 0;
    std::string rawName;
    result = RunOverListing(con, name, kind, location, list, place, lines, rawName);
    if (result != 1 && result != kDoubleClicked) return;
    const std::string listShown = lines[kListLine];
    const std::string listed = listShown.empty() ? std::string() : ListedName(list, listShown);
    const std::string chosen = ChosenName(dir, kind, result, listed, lines, rawName);
    if (!chosen.empty() && console::IsDirectoryPath(chosen)) {
      dir = chosen;  // a directory chosen: its listing next
      continue;
    }
    lines[kNameLine] = chosen;
    lines[kListLine] = listed.empty() ? std::string() : JoinDir(dir, listed);
    return;
  }
}

}  // namespace dialogma
