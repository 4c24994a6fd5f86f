// The colour scheme: seven attributes chosen once at start-up from the display kind and used by
// every part of the program.
#pragma once

namespace console {

struct ColorScheme {
  int HighlightColor = 48;    // message dialogs; table file name, headings, row numbers
  int NormalColor = 31;       // table body, frames, computed cells; the status line
  int HelpColor = 32;         // the help window
  int DimBarColor = 1;        // the menu bar while a dialog or the table is in front
  int MousePointerColor = 4;  // background of the mouse text pointer
  int Origin1Color = 27;      // cells typed at the keyboard
  int Origin2Color = 30;      // cells calculated by the insert dialogs

  static bool IsColourKind(int displayKind) {
    return displayKind == 3 || displayKind == 5 || displayKind == 7 || displayKind == 9 ||
           displayKind == 10;
  }
  static ColorScheme ForDisplayKind(int displayKind) {
    if (IsColourKind(displayKind)) return ColorScheme{};
    return ColorScheme{112, 7, 112, 7, -2, 112, 112};
  }
};

}  // namespace console
