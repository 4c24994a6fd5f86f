// CSV files of studies (RFC 4180, UTF-8): a header row naming the columns, then one line per
// study. Fields are separated by commas or by semicolons (the one used more often in the
// header line decides); a leading byte-order mark is skipped; lines end in CR LF, LF or CR.
//
// Header names, without regard to letter case and blanks around them:
//   p  d  t  r  F  X2 (also X², chi2)  z  N   the statistic columns 1-8
//   study                                     a label for the study
//   row                                       the study's row in the table
//   p_origin ... N_origin                     the origin of each statistic's cell
// Other columns are reported and ignored.
//
// A file written by the program (an export) has the row column and the eight origin columns:
// importing it gives back the same cells and origin flags. A file without origin columns is
// entered as if typed (see stats/csv_import.h).
//
// Reading holds only a small buffer and one line's known fields in memory, however long the
// file or its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/dos_errors.h"
#include "spreadma/data/table_data.h"
#include "spreadma/data/table_file.h"

namespace spreadma {

// ---------------------------------------------------------------------------------------------
// Cells

// What a field of a statistic column holds.
enum class CsvCellKind : std::uint8_t { kEmpty, kNumber, kRefused };

struct CsvCell {
  CsvCellKind kind = CsvCellKind::kEmpty;
  float value = 0.0f;        // the number read, rounded to a single (kNumber)
  const char* refusal = "";  // why the field is not a number the table can hold (kRefused)
};

// Reads a statistic field by the program's number reading. Blanks around it are ignored; "",
// "NA" (any case), "." and the text of the empty cell (-3.402823E+38) are empty. The whole
// field must be one number: anything else is refused with the reason, as are numbers whose
// single would be infinite, zero for non-zero digits, negative zero, or read back as empty.
CsvCell ReadCsvCell(std::string_view field);

// The origin flag of an origin field: "" or "computed" 0, "typed" 1, "dialog" 2 (any case), or
// a whole number from -32768 to 32767. False when the field is none of these.
bool ReadCsvOrigin(std::string_view field, std::int16_t& flag);

// The name of statistic column 1-8 as the CSV files write it: p d t r F X2 z N.
std::string_view CsvColumnName(int column);

// ---------------------------------------------------------------------------------------------
// Reading

// A remark about a line of the file. refused: a value of the file was not taken.
struct CsvNote {
  int line = 0;
  std::string column;   // "t", "t_origin", "row", a header name as written, or "" for the line
  std::string message;  // UTF-8; may hold bytes of the file (names, labels)
  bool refused = false;
};

// One study line as read.
struct CsvStudy {
  struct Entry {
    int column;  // 1-8
    CsvCell cell;
  };
  int line = 0;                // the file line on which the study's record starts
  int row = 0;                 // the table row it goes to (1-32767)
  std::string label;           // the study column (at most kCsvLabelLimit bytes)
  std::vector<Entry> entries;  // the statistic fields that are not empty, in file order
  OriginRow origins{};         // from the origin columns (0 where the file has none)
  std::vector<CsvNote> notes;  // bad origin fields, ignored fields
};

inline constexpr std::size_t kCsvLabelLimit = 200;
inline constexpr std::size_t kCsvHeaderNoteLimit = 20;  // unknown columns named one by one

// Receives what a read finds, in file order.
class CsvStudySink {
 public:
  virtual ~CsvStudySink() = default;
  // Called once the header is read: whether the file is an export (has origin columns).
  virtual void Header(bool is_export) = 0;
  virtual void Note(const CsvNote& note) = 0;
  virtual void Study(const CsvStudy& study) = 0;
};

// The outcome of a read. error 0: the whole file was read. Otherwise the file is unusable
// (empty, no statistic column, a column named twice, a quote left open, more rows than a table
// holds, unreadable) and message says why; line is where, or 0 for the whole file.
struct CsvReadResult {
  int error = 0;
  int line = 0;
  std::string message;
  bool is_export = false;  // the header has origin columns: cells are taken as they stand
  int studies = 0;         // study lines passed to the sink
  int last_row = 0;        // the highest row given to a study
  bool ok() const { return error == 0; }
};

// Error numbers of unusable files ("Input past end" for an empty one, "Overflow" for too many
// rows, "Type mismatch" for a file that is not a CSV of studies).
inline constexpr int kCsvErrorEmpty = console::dos_error::kInputPastEnd;
inline constexpr int kCsvErrorTooManyRows = console::dos_error::kOverflow;
inline constexpr int kCsvErrorNotStudies = console::dos_error::kTypeMismatch;

// Reads CSV bytes, passing notes and studies to the sink as they are found. On an error the
// sink may have received part of the file; the caller discards it.
CsvReadResult ReadStudiesCsv(std::string_view bytes, CsvStudySink& sink);
// The same for the file at path (found without regard to letter case, as data files are).
CsvReadResult ReadStudiesCsvFile(const std::string& path, CsvStudySink& sink);

// True when a file name ends in ".csv" in any letter case.
bool IsCsvFileName(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Writing

// The CSV text of the table's studies (an export): the header
//   row,p,d,t,r,F,X2,z,N,p_origin,d_origin,t_origin,r_origin,F_origin,X2_origin,z_origin,N_origin
// then one line per study row that holds a value or an origin flag other than 0: the row number,
// each statistic as its number text without the leading blank (empty for an empty cell), and
// each origin as "typed", "dialog", "computed" (flag 0 of a cell that holds a value), "" (flag 0
// of an empty cell) or the flag's number. Lines end in CR LF. The result rows are not written.
// With labels (by row, index 0 unused) a study column follows the row column, and a row with
// a label is written even when it holds nothing else.
std::string StudiesCsvText(const TableData& data, const std::vector<std::string>* labels = nullptr);

// Writes StudiesCsvText to path safely: a temporary file in the same directory, flushed to disk,
// then renamed over path. On failure path is untouched and the error's number and text are
// returned.
FileResult SaveStudiesCsv(const TableData& data, const std::string& path,
                          const std::vector<std::string>* labels = nullptr);

}  // namespace spreadma
