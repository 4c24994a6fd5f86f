// Importing a CSV file of studies into a new table.
//
// A file the program exported (it has origin columns) gives back its cells and origin flags as
// they stand. Any other file is entered as if its numbers were typed: on each line the cells
// given are entered from left to right in the file's column order (so "N,t" behaves as typing N
// and then t), each through the entry rules and the row conversion; a refused number stays in
// its cell without converting the row, as a typed one does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadma/data/table_model.h"

namespace stats {

// A remark about a line of the file: a refused entry or line (refused), or a note (an ignored
// column, a message of the conversion).
struct ImportNote {
  int line = 0;
  std::string column;   // "t", "t_origin", "row", a header name, or "" for the whole line
  std::string message;  // UTF-8 (the program's own messages for refused entries); may hold
                        // bytes of the file, so show it only after making it safe
  bool refused = false;
};

inline constexpr std::size_t kImportNoteLimit = 1000;

struct ImportResult {
  int error = 0;  // 0, or the file is unusable and nothing was imported
  int line = 0;   // where the file became unusable (0: the file as a whole)
  std::string message;
  bool is_export = false;
  int studies = 0;
  int refused = 0;                // refused entries and lines
  int notes_total = 0;            // all notes, also those not kept
  std::vector<ImportNote> notes;  // the first kImportNoteLimit, in file order
  bool ok() const { return error == 0; }
};

// How an import runs.
struct ImportOptions {
  // Called every few thousand lines with the file lines read so far; false stops the import
  // (the result's error is then spreadma::kCsvErrorStopped and out stays as it was).
  std::function<bool(int lines)> progress;
};

// The rows of an imported table: enough for its last study and never fewer than a new table's.
int ImportedRows(int last_row);

// Reads CSV bytes (or the file at path) into a new table for out: ImportedRows(last row) study
// rows, the result rows empty, with the studies' labels and further columns (texts and names).
// out is replaced only when the file is usable; an unusable file
// (see spreadma::CsvReadResult) leaves it untouched.
ImportResult ImportStudiesCsv(std::string_view bytes, spreadma::TableData& out,
                              const ImportOptions& options = {});
ImportResult ImportStudiesCsvFile(const std::string& path, spreadma::TableData& out,
                                  const ImportOptions& options = {});

}  // namespace stats
