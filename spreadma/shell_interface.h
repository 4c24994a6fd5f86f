// What the shell and the data table share: the six variables handed to the table on every call,
// and the command codes, each menu item's code (100 × its menu + its row: File 1-11, Edit
// 101-110, Statistics 201-210, Tools 301-302, Help 401-408) that the shell routes and the
// table acts on.
#pragma once

#include <cstdint>
#include <string>

namespace spreadma {

// The six variables the shell shares with the table on every call (16-bit as the shell keeps them).
struct SharedVariables {
  std::int16_t MaxRows = 100;
  std::int16_t ColumnWidth = 9;
  std::int16_t TableState = 0;  // 0 create + draw, 1 keep data + draw, 2 in place
  std::int16_t TableCommand = -999;
  std::int16_t DataSaved = 1;  // 1 no unsaved changes, 0 unsaved
  std::string DataFileName;
};

// What a change of the study data that the table reports to its observer was.
enum class DataChange {
  kEdited,  // an entry, a paste, a table operation, an insert dialog, F3: unsaved data
  kLoaded,  // a load replaced the tables: they are what the file holds
};

namespace command {
// Not menu items: the table's first call and no command.
inline constexpr std::int16_t kFirstCall = -999;  // draw, then show the "IntroScreen" help
inline constexpr std::int16_t kNone = 0;

// File.
inline constexpr std::int16_t kNewData = 1;
inline constexpr std::int16_t kLoad = 2;  // Open Data: the table loads DataFileName
inline constexpr std::int16_t kOpenText = 3;
inline constexpr std::int16_t kSave = 4;
inline constexpr std::int16_t kSaveAs = 5;
inline constexpr std::int16_t kPrintWindow = 7;
inline constexpr std::int16_t kPrintTable = 8;
inline constexpr std::int16_t kDosVisit = 10;
inline constexpr std::int16_t kExit = 11;

// Edit.
inline constexpr std::int16_t kDeleteRow = 101;
inline constexpr std::int16_t kDeleteColumn = 102;
inline constexpr std::int16_t kDeleteHereAndDown = 103;
inline constexpr std::int16_t kFind = 104;
inline constexpr std::int16_t kColumnWidth = 105;
inline constexpr std::int16_t kUndo = 107;
inline constexpr std::int16_t kRedo = 108;
inline constexpr std::int16_t kStudyLabel = 110;

// Statistics.
inline constexpr std::int16_t kMetaAnalyze = 201;
inline constexpr std::int16_t kInsertHeading = 203;  // the " ─── Insert ─── " row
inline constexpr std::int16_t kInsertT = 204;
inline constexpr std::int16_t kInsertChiSquare = 205;
inline constexpr std::int16_t kReportedResult = 206;
inline constexpr std::int16_t kMoreResults = 208;
inline constexpr std::int16_t kForestPlot = 209;
inline constexpr std::int16_t kFunnelPlot = 210;

// Tools.
inline constexpr std::int16_t kReDraw = 301;
inline constexpr std::int16_t kBuc = 302;

// Help: the topics of the Help menu, in its order.
inline constexpr std::int16_t kKeyboardHelp = 401;
inline constexpr std::int16_t kWelcome = 402;
inline constexpr std::int16_t kQuickTips = 403;
inline constexpr std::int16_t kSavingTheTable = 404;
inline constexpr std::int16_t kMetaAnalysisHelp = 405;
inline constexpr std::int16_t kMethodology = 406;
inline constexpr std::int16_t kReviewOfBasics = 407;
inline constexpr std::int16_t kAbout = 408;
}  // namespace command

}  // namespace spreadma
