// One opened view of a text file: the window, its lines and the keys that move it. Used by
// TextViewer::ViewText; the search is in view_search.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "reported/reported_result.h"
#include "viewfima/text_file.h"

namespace viewfima {

// How far the horizontal scroll can reach: the first column shown never passes this + 1, and
// each shown line keeps this many characters plus the window's width.
inline constexpr int kScrollLimit = 4096;
// Bytes of the background scan between two looks at the keyboard.
inline constexpr std::int64_t kScanSliceBytes = 1 << 20;
// Bytes the scan may read further to fill the window at once; lines beyond that are shown as
// the background scan reaches them.
inline constexpr std::int64_t kFillScanBytes = 2 << 20;
// How often long work (End, a search, a line far beyond a long line) looks at the keyboard.
inline constexpr std::int64_t kPollMicros = 50'000;

// What F7's list of the results a text reports hands on: the result the user chose.
using ResultHandler = std::function<void(const reported::ReportedResult&)>;

// The fixed settings of a view.
struct ViewSettings {
  int top = 1, left = 1;  // the frame's top-left corner
  int width = 71, rows = 19;
  int stripFlag = 0;
  const ResultHandler* onResult = nullptr;  // F7 lists the reported results when set
};

class View : private Pacer {
 public:
  // fd: the open file; attribute: the caller's window attribute (set to 255 by a match);
  // searchText: the text kept between searches.
  View(console::Console& con, const ViewSettings& settings, int fd, int& attribute,
       std::string& searchText);

  // Draws the frame with the title for the (upper-case) name shown.
  void DrawFrame(const std::string& shownName);
  // Reads the first page, then handles keys until Esc or a mouse button.
  void Run();

 private:
  // view.cpp
  int NextKey();
  void Act(int code);
  bool KeepGoing() override;
  void Finish();
  void ScanSlice();
  void NoteLongest();
  void ReadLine(std::int64_t k, std::string& out);
  void FillFrom(std::int64_t first, bool wait = false);
  void FillPage(std::int64_t first);
  void Down();
  void Up();
  void PageDown();
  void PageUp();
  void End();
  void DrawWindow();
  void RefreshEncoding();
  void DrawMarkers();
  // view_results.cpp
  void ListResults();
  bool ReadResults();
  // view_search.cpp
  void Search();
  bool AskSearchText(std::string& typed);
  bool FindNext();
  std::int64_t NextCandidate(std::int64_t line, std::int64_t toLine);
  void ShowNoMatch();
  void ShowMatch();

  console::Console& con_;
  console::Screen& screen_;
  ViewSettings s_;
  int& attribute_;
  int inverse_;
  std::string& searchText_;
  TextFile file_;
  Encoding shownEncoding_;

  std::vector<std::string> window_;
  std::int64_t topLine_ = 1;   // the line in window row 1
  std::int64_t nextLine_ = 1;  // the line after the last one in the window
  bool unfinished_ = false;    // rows from nextLine_ on wait for the scan to reach their lines
  int longest_ = 0;
  std::int64_t longestSeen_ = 0;  // the start of the longest line looked at for longest_
  int firstColumn_ = 1;
  int markerX_ = 6, markerColumn_ = 1;
  int markerY_ = -1;      // -1: no vertical marker drawn yet
  int heldButtons_ = 0;   // buttons already down when the view opened
  bool stopped_ = false;  // Escape or a button stopped the long work of the key
  std::int64_t lastPoll_ = 0;

  std::int64_t searchLine_ = 1;
  std::size_t searchPosition_ = 0;
  std::int64_t searchStart_ = 1;
  std::int64_t searchView_ = -1;
  std::string searchLineText_;
  RawPattern searchPattern_;  // what every line that holds the search text holds as bytes
  std::string scratch_;

  std::vector<reported::ReportedResult> results_;  // read at the first F7
  bool resultsRead_ = false;
  bool resultsCut_ = false;  // more results than the list holds
  int resultChosen_ = 0;     // the list's current item, 1-based (0: none chosen yet)
};

}  // namespace viewfima
