// The status line: row 25, the one line every part of the program tells the user things on.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

class StatusLine {
 public:
  // With a non-empty text: centres it into an 80-character line, keeps and shows that line.
  // With an empty text: shows the last line again and hands it back in text.
  // Written at row 25 in normalColor; the cursor is left at row 25, column 1.
  void ShowStatus(Screen& screen, std::string& text, int normalColor);
  const std::string& StatusText() const { return statusText_; }

 private:
  std::string statusText_;
};

}  // namespace console
