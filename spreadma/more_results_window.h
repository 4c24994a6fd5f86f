// The window of F6: the more results of the table (pooled results and heterogeneity, then
// publication bias, robustness, p-curve and the leave-one-out table) in a framed window over the
// table that scrolls, prints its whole text and closes on Escape or any other key.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "spreadma/data/table_data.h"
#include "spreadma/stats/more_results.h"

namespace spreadma {

// What a key does in the window.
enum class WindowAction {
  kNone,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kTop,
  kBottom,
  kWheelUp,
  kWheelDown,
  kNextSection,
  kPreviousSection,
  kPrint,
  kClose
};

// The action of a key code (console::KeyCode: a character, or a negative scan code); every key
// the window does not use closes it, as any key closed the box before it scrolled.
WindowAction ActionOfKey(int code);

// Where the window's view starts: the first line shown of `count` lines, `page` at a time.
struct ScrollView {
  std::size_t first = 0, count = 0, page = 1;
  std::size_t Last() const { return count > page ? count - page : 0; }  // the last first line
};

// The view after a scrolling action (the section starts for Tab and Shift+Tab); other actions
// leave it as it is.
ScrollView Scrolled(ScrollView view, WindowAction action,
                    const std::vector<std::size_t>& section_starts);

// Shows the window of the table's studies until a key other than the scrolling and print keys,
// or a mouse click, closes it; an Alt key closes it and stays waiting for the menu bar. The
// screen under it is restored.
void ShowMoreResults(console::Console& con, const ValueTable& values,
                     const stats::RowNamer& name = stats::DefaultRowName);

// The same window for results already computed.
void ShowMoreResults(console::Console& con, const stats::MoreResults& results,
                     const stats::RowNamer& name);

// The print-out of the text: a heading, every line, and a form feed, lines ended by CR LF, in
// the printer's bytes (UTF-8, no control characters from the text).
std::string MoreResultsPrintout(const stats::MoreResultsText& text);

}  // namespace spreadma
