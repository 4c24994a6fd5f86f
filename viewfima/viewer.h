// The text viewer: any text file in a framed window, read-only, scrolled by line, page and
// column and searched for a text (F6). Only the lines shown are held; the byte offset of every
// line start is learnt as the window moves and by a scan of the file that runs in slices while
// no key waits, so files of any size and any number of lines can be viewed.
#pragma once

#include <string>

#include "viewfima/view.h"

#include "console/console.h"

namespace viewfima {

// The viewer's state that lives from one view to the next: the search text.
class TextViewer {
 public:
  // Shows the file fileName (blanks around it are trimmed in place) in a window whose top-left
  // frame corner is the text cursor's cell: rows text rows of width columns inside the frame,
  // in attribute (which a successful search sets to 255, so later redraws keep the colours on
  // screen). A non-zero stripFlag clears the top bit of every character and shows control
  // characters as blanks; with 0 every character is shown as its glyph. mode is 0 (open, view,
  // close on Esc or a mouse button). The screen under the window is restored afterwards.
  // A file that cannot be opened leaves the file services' error number set (DosFailed,
  // DosErrorNumber) for the caller to show; after a view the number is 0.
  void ViewText(console::Console& con, std::string& fileName, int& width, int& rows, int& attribute,
                int& stripFlag, int& mode);

  // The text of the last search, in capitals (it starts the next search box).
  const std::string& SearchText() const { return searchText_; }

  // From now on F7 in a view lists the results the text reports (t(28) = 2.10, p = .045 ...)
  // and hands the one chosen to handler; an empty handler turns F7 off again.
  void SetResultHandler(ResultHandler handler) { resultHandler_ = std::move(handler); }

 private:
  std::string searchText_;
  ResultHandler resultHandler_;
};

}  // namespace viewfima
