// The data file: the table as plain text, one number per line, each line "number text, one
// blank, CR LF". In order: MaxRows, the column count (8), the 24 result cells (rows 0-2,
// columns 1-8), then for each study row and column its value and, on the next line, its flag.
//
// Loading reads into new tables and hands them over only when the whole file was read, so a
// file that is cut short or damaged never costs the table that was open. Saving writes a
// temporary file beside the target, flushes it to disk and renames it over the target, so a
// failed save never leaves a half-written data file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/dos_errors.h"
#include "spreadma/data/table_model.h"

namespace spreadma {

// Error numbers of the file's own refusals, from the program's error table.
namespace dos_error = console::dos_error;
inline constexpr int kErrorOverflow = dos_error::kOverflow;  // a number too large for its place
inline constexpr int kErrorNotANumber = dos_error::kTypeMismatch;    // an item that is not a number
inline constexpr int kErrorInputPastEnd = dos_error::kInputPastEnd;  // the file ends too early
inline constexpr int kErrorBadFileName = dos_error::kBadFileName;    // an empty name
inline constexpr int kErrorAccessDenied = dos_error::kAccessDenied;  // a directory, say
inline constexpr int kErrorPathNotFound = dos_error::kPathNotFound;  // a missing directory
inline constexpr int kErrorBadColumnCount = dos_error::kInvalidParameter;  // an absurd column count
inline constexpr int kMaximumFileColumns = 255;  // column counts from 1 to this are read

// The outcome of a load or a save: error 0 and an empty message on success, else an error
// number and the text to show the user.
struct FileResult {
  int error = 0;
  std::string message;
  bool ok() const { return error == 0; }
};

// The file's items: a value's number text (a value that is not finite, and the empty cell, as
// the empty cell's text) or a flag's, each followed by one blank and CR LF, appended to out.
void AppendValueItem(std::string& out, float value);
void AppendFlagItem(std::string& out, std::int16_t flag);

// The complete text of the data file for these tables (always 8 columns). A value that is not
// finite is written as an empty cell, so that every file written can be read back.
std::string TableFileText(const TableData& data);

// Reads a data file's bytes into out. On success out holds the new tables (at least 15 study
// rows; rows and columns the file does not hold are empty); on failure out is left unchanged.
FileResult ParseTableFile(std::string_view bytes, TableData& out);

// Reads the file at path into out, as ParseTableFile does, without holding more than a small
// buffer of it in memory at a time. A name that does not exist as written opens the one file
// of its directory whose name matches it without regard to letter case.
FileResult LoadTableFile(const std::string& path, TableData& out);

// Loads the file into the model; the model's tables are replaced only when the load succeeds.
FileResult LoadTable(TableModel& model, const std::string& path);

// Writes the tables to path safely (console::WriteFileSafely: a temporary file in the same
// directory flushed to disk and renamed over path, or a write in place where a rename would lose
// the file's other names or owner). On failure path keeps its old contents and the error's
// number and text are returned.
FileResult SaveTableFile(const TableData& data, const std::string& path);

}  // namespace spreadma
