// The named command codes are the codes of the menu items they stand for.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "ostrelan/menu_tables.h"
#include "spreadma/shell_interface.h"

namespace {

namespace command = spreadma::command;

// Pairs a command constant with the beginning of the menu item it must select; whatever follows in
// the item's text is not compared.
struct CodeCase {
  std::int16_t code;
  const char* text;  // how the item's text starts (UTF-8)
};

TEST(CommandCodes, EachNamesTheItemOfItsMenuRow) {
  const CodeCase cases[] = {
      {command::kNewData, "New Data"},
      {command::kLoad, "Open Data"},
      {command::kOpenText, "Open Text"},
      {command::kSave, "Save "},
      {command::kSaveAs, "Save As"},
      {command::kPrintWindow, "Print Window"},
      {command::kPrintTable, "Print Table"},
      {command::kDosVisit, "DOS Visit"},
      {command::kExit, "Exit"},
      {command::kDeleteRow, "Delete Row"},
      {command::kDeleteColumn, "Delete Column"},
      {command::kDeleteHereAndDown, "Delete Here&Down"},
      {command::kFind, "Find Datum"},
      {command::kColumnWidth, "Column Width"},
      {command::kUndo, "Undo"},
      {command::kRedo, "Redo"},
      {command::kStudyLabel, "Study Label"},
      {command::kMetaAnalyze, "MetaAnalyze!"},
      {command::kInsertHeading, " ─── Insert"},
      {command::kInsertT, "t from M∙SD∙N"},
      {command::kInsertChiSquare, "X² from Counts"},
      {command::kReportedResult, "Reported Result"},
      {command::kMoreResults, "More Results"},
      {command::kForestPlot, "Forest Plot"},
      {command::kFunnelPlot, "Funnel Plot"},
      {command::kReDraw, "ReDraw Screen"},
      {command::kBuc, "Buc"},
      {command::kKeyboardHelp, "Keyboard Help"},
      {command::kWelcome, "Welcome"},
      {command::kQuickTips, "Quick Tips"},
      {command::kSavingTheTable, "Saving the Table"},
      {command::kMetaAnalysisHelp, "Meta-Analysis"},
      {command::kMethodology, "Methodology"},
      {command::kReviewOfBasics, "Review of Basics"},
      {command::kAbout, "About"},
  };
  // The tables are built once and serve all the cases.
  const pulldnma::MenuTables menus = ostrelan::ProgramMenus();
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A code is menu * 100 + row, so 203 would stand for row 3 of menu 2. Moving an item to
    // another row or menu therefore changes its code, and the constant has to follow.
    const int menu = c.code / 100, row = c.code % 100;
    // An assertion, because the same pair indexes the table next: a mismatch ends the test before
    // the text is looked up, and the remaining cases are not run.
    ASSERT_EQ(ostrelan::CommandCodeOf(menu, row), c.code);
    // The table is indexed by row first and menu second, the reverse of the order in the code. The
    // conversion lets signs such as ─ and ² match the UTF-8 literals above.
    const std::string text = console::Utf8FromCp437(menus.text[row][menu]);
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
  }
}

}  // namespace
