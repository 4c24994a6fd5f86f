// ShowDialog: the program's named dialogs, built in the markup and run with RunDialog, with the
// repetitions for help requests and failed input checks.
#include "dialogma/catalogue.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "console/attributes.h"
#include "console/cp437.h"
#include "dialogma/dialog.h"
#include "dialogma/help.h"
#include "dialogma/help_file.h"

namespace dialogma {
namespace {

constexpr int kDialogAttr = console::attr::kBlackOnGrey;
constexpr int kDialogStyle = 11;  // shadow, single frame
constexpr int kCursorCol = 52;
constexpr std::int16_t kHelpButton = 3;

// The menu bar as it looks while a dialog is in front.
constexpr std::string_view kDimMenuBar =
    "▌   File  Edit  Statistics Tools                  Help                         ▐";

struct CatalogueCall {
  console::Console& con;
  std::string_view name;
  std::string_view message;
  std::int16_t& result;
  TextArray& lines;
  TextArray items;  // the empty item array every dialog gets
};

// Runs markup with its top border on `row` (the at-cursor flag set) in attr.
void RunAtRow(CatalogueCall& call, int row, TextArray& markup, int attr) {
  call.con.screen().Locate(row, kCursorCol);
  std::int16_t atCursor = -1;
  RunDialog(call.con, call.result, markup, call.lines, call.items, atCursor,
            {.style = kDialogStyle, .attr = attr});
  TidyLines(call.lines);
}

// Makes the caller's array at least as long as the dialog's markup, so the follow-up checks can
// read every field's element.
void EnsureLines(TextArray& lines, std::size_t count) {
  if (lines.size() < count) lines.resize(count);
}

int UpperBound(const TextArray& a) {
  return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

// A caller's text for a text row of the box. Messages carry file names as typed or found on the
// disk; one that starts like a control ("{12}A.OL", "(A).OL") gets a blank in front, so it is
// shown as it is and never becomes a field, a list or a button of the box.
std::string AsTextLine(std::string_view text) {
  std::string line(text);
  if (StartsLikeControl(line)) line.insert(line.begin(), ' ');
  return line;
}

void YesNoQuestion(CatalogueCall& call) {
  call.lines.assign(1, std::string());
  TextArray markup = {
      "Ostrelan", "< Yes >", "< No >", "< Cancel >", "< Help >", " ", AsTextLine(call.message),
      " "};
  while (true) {
    RunAtRow(call, 12, markup, kDialogAttr);
    if (call.result != 4) return;
    ShowHelp(call.con, "YNCH");
  }
}

void Information(CatalogueCall& call) {
  const int v = UpperBound(call.lines);
  TextArray markup = {"Information", "< OK >", "", " ", AsTextLine(call.message)};
  for (int i = 5; i <= v; ++i)
    markup.push_back(AsTextLine(call.lines[static_cast<std::size_t>(i)]));
  RunAtRow(call, 6, markup, call.con.scheme().HighlightColor);
}

// A prompt and one 20-column field whose value is the caller's last element; OK needs a number.
void NumberInput(CatalogueCall& call) {
  EnsureLines(call.lines, 5);
  const int v = UpperBound(call.lines);
  while (true) {
    TextArray markup(static_cast<std::size_t>(v + 1));
    markup[0] = "Ostrelan";
    markup[1] = "< OK >";
    markup[2] = "< Cancel >";
    markup[3] = std::string(call.message);
    for (int i = 4; i <= v - 2; ++i) markup[i] = call.lines[static_cast<std::size_t>(i)];
    markup[static_cast<std::size_t>(v)] = "{20} " + call.lines[static_cast<std::size_t>(v - 1)];
    RunAtRow(call, 7, markup, kDialogAttr);
    if (call.result != 1 || NumberKind(call.lines[static_cast<std::size_t>(v)]) != 0) return;
  }
}

void PairedChoice(CatalogueCall& call) {
  TextArray markup = {std::string(call.message), "< OK >",       "< Cancel >", "< Help >", " ",
                      "( )    Paired",           "( )  UnPaired"};
  RunAtRow(call, 1, markup, kDialogAttr);
  if (call.result == kHelpButton) {
    ShowHelp(call.con, "PairedBox");
    call.con.screen().Locate(1, kCursorCol);
  }
}

TextArray MeanMarkup(std::string_view title) {
  return {std::string(title),
          "< OK >",
          "< Cancel >",
          "< Help >",
          console::Cp437("── Group 1 ──"),
          "{10} Mean",
          "{10} S.D.",
          "",
          console::Cp437("── Group 2 ──"),
          "{10} Mean",
          "{10} S.D."};
}

TextArray MeanDiffMarkup(std::string_view title) {
  return {std::string(title),
          "< OK >",
          "< Cancel >",
          "< Help >",
          console::Cp437("── Group Differences ──"),
          "Find the difference between",
          "measurements for each pair",
          "",
          "{10} Mean of Differences",
          "{10} S.D. of Differences",
          "{10} N   of Pairs"};
}

TextArray CountsMarkup(std::string_view title) {
  return {std::string(title),
          "< OK >",
          "< Cancel >",
          "< Help >",
          " ",
          console::Cp437("── Group 1 ──"),
          "{10} N",
          console::Cp437("── Group 2 ──"),
          "{10} N",
          ""};
}

TextArray ChiMarkup(std::string_view title) {
  return {std::string(title),
          "< OK >",
          "< Cancel >",
          "< Help >",
          " ",
          "",
          "{10} Observed count",
          "{10} Expected count",
          "",
          ""};
}

// A box of input fields from row 1 that opens again after its help, keeping what was typed,
// and (when numberLines are given) until those elements hold numbers. Cancel ends it.
void FieldsBox(CatalogueCall& call, TextArray (*build)(std::string_view),
               std::initializer_list<int> numberLines) {
  while (true) {
    TextArray markup = build(call.message);
    EnsureLines(call.lines, markup.size());
    RunAtRow(call, 1, markup, kDialogAttr);
    if (call.result == kCancelled) return;
    if (call.result == kHelpButton) {
      ShowHelp(call.con, call.name);
      continue;
    }
    const bool numbers = std::all_of(numberLines.begin(), numberLines.end(), [&](int i) {
      return NumberKind(call.lines[static_cast<std::size_t>(i)]) != 0;
    });
    if (numbers) return;
  }
}

void Means(CatalogueCall& call) {
  FieldsBox(call, MeanMarkup, {});
}
void MeanDifferences(CatalogueCall& call) {
  FieldsBox(call, MeanDiffMarkup, {});
}
void Counts(CatalogueCall& call) {
  FieldsBox(call, CountsMarkup, {6, 8});
}
void ChiCounts(CatalogueCall& call) {
  FieldsBox(call, ChiMarkup, {6, 7});
}
void FileDialog(CatalogueCall& call) {
  ShowFileDialog(call.con, call.name, call.result, call.lines);
}

struct CatalogueEntry {
  std::string_view name;
  void (*show)(CatalogueCall&);
};

constexpr std::array<CatalogueEntry, 11> kCatalogue = {{
    {"YNCH", YesNoQuestion},
    {"Info", Information},
    {"InBoxCW", NumberInput},
    {"PairedBox", PairedChoice},
    {"MeanBox", Means},
    {"MeanDiffBox", MeanDifferences},
    {"NBox", Counts},
    {"ChiBox", ChiCounts},
    {"FOpen", FileDialog},
    {"TOpen", FileDialog},
    {"FSaveAs", FileDialog},
}};

}  // namespace

void TidyLines(TextArray& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string& s = lines[i];
    if (s.find('<') != std::string::npos) {
      s.clear();
      continue;
    }
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
      s.clear();
    } else {
      s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    }
  }
}

void ShowDialog(console::Console& con, std::string_view name, std::string_view message,
                std::int16_t& result, TextArray& lines) {
  const auto entry = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                  [&](const CatalogueEntry& e) { return e.name == name; });
  console::Screen& s = con.screen();
  if (entry == kCatalogue.end()) {
    s.Locate(console::kRows, 1);
    throw std::invalid_argument("no dialog named " + std::string(name));
  }
  s.Locate(1, 1);
  con.MouseHide();
  s.WriteText(console::Cp437(kDimMenuBar), con.scheme().DimBarColor);
  s.Locate(1, kCursorCol);
  s.ShowCursor(true);
  CatalogueCall call{con, name, message, result, lines, {}};
  entry->show(call);
  s.Locate(3, 19);
  s.ShowCursor(true);
  s.SetCursorShape(7, 7);
  con.MouseShow();
}

}  // namespace dialogma
