// The commands about the studies' labels and further columns: the question before a save to a
// data file, which has no place for them.
#include <cctype>

#include "console/dos_files.h"
#include "console/file_names.h"
#include "dialogma/dialog.h"
#include "ostrelan/shell.h"
#include "spreadma/data/csv.h"

namespace ostrelan {
namespace {

constexpr std::int16_t kYes = 1;
constexpr std::int16_t kNo = 2;
constexpr int kQuestionRow = 12;
constexpr int kQuestionColumn = 52;

// The name with its extension (after the last point of its last part) replaced by ".csv".
std::string CsvName(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? name.substr(0, dot) : name) + ".csv";
}

}  // namespace

bool Shell::KeepTextsOnSave(std::string& name) {
  if (spreadma::IsCsvFileName(name) || !table_.Model().data().HasTexts()) return true;
  dialogma::TextArray markup = {"Ostrelan",
                                "< Yes >",
                                "< No >",
                                "< Cancel >",
                                " ",
                                "Study labels and other columns are kept only in a CSV file.",
                                "Save without them?",
                                " "};
  dialogma::TextArray lines(1), items;
  std::int16_t result = 0, atCursor = -1;
  con_.screen().Locate(kQuestionRow, kQuestionColumn);
  dialogma::RunDialog(con_, result, markup, lines, items, atCursor, {});
  if (result == kYes) return true;
  if (result != kNo) return false;
  const std::string csv = CsvName(name);
  const std::string shown = console::ScreenNameFitted(csv, 50);  // as spelled
  if (Ask("Save as " + shown + " instead?") != kYes) return false;
  if (console::IsRegularFilePath(csv) && Ask(shown + " exists.  Overwrite?") != kYes) {
    return false;
  }
  name = csv;
  return true;
}

}  // namespace ostrelan
