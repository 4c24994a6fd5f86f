#include "viewfima/viewer.h"

#include "console/cp437.h"
#include "console/dos_files.h"
#include "console/file_names.h"
#include "viewfima/view.h"

namespace viewfima {
namespace {

// The text without the blanks around it.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void TextViewer::ViewText(console::Console& con, std::string& fileName, int& width, int& rows,
                          int& attribute, int& stripFlag, int& mode) {
  (void)mode;  // the only mode: open, view, close
  console::Screen& screen = con.screen();
  con.MouseHide();
  const console::Cursor cursor = screen.CursorState();
  ViewSettings settings{cursor.row, cursor.col, width, rows, stripFlag,
                        resultHandler_ ? &resultHandler_ : nullptr};
  screen.ShowCursor(false);

  const int bottom = settings.top + rows + 1, right = settings.left + width + 1;
  console::SaveBuffer saved;
  screen.SaveArea(settings.top, settings.left, bottom, right, saved);
  screen.BlankArea(settings.top, settings.left, bottom, right, attribute);

  // The name is opened as given and shown as it is spelled on the disk (names differ by case).
  fileName = Trimmed(fileName);
  const std::string shown = console::ScreenName(console::ResolveFileName(fileName));

  console::DosFiles& files = con.files();
  const int handle = files.FileOpen(fileName);
  if (handle >= 0) {
    View view(con, settings, files.SystemDescriptor(handle), attribute, searchText_);
    view.DrawFrame(shown);
    view.Run();
  }
  // The window goes in every case, also when the file could not be opened.
  screen.RestoreArea(settings.top, settings.left, bottom, right, saved);
  screen.SetCursor(cursor);
  if (handle >= 0) files.FileClose(handle);  // the error number then tells of the close
  con.MouseShow();
}

}  // namespace viewfima
