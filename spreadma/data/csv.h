// CSV files of studies (RFC 4180, UTF-8): a header row naming the columns, then one line per
// study. Fields are separated by commas or by semicolons (the one used more often in the
// header line decides); a leading byte-order mark is skipped; lines end in CR LF, LF or CR.
//
// Header names, without regard to letter case and blanks around them:
//   p  d  t  r  F  X2 (also X², chi2)  z  N   the statistic columns 1-8 (ri is r, ni is N)
//   study                                     a label for the study
//   row                                       the study's row in the table
//   p_origin ... N_origin                     the origin of each statistic's cell
// Every other named column is a further column: its texts are kept with their studies (year,
// quality, country ...). A df column is also read as N = df + 2 on a line with t, r or F and
// no N; yi and vi are kept and noted as not being statistics of this table.
//
// A semicolon-separated file may write its numbers with a decimal comma (one comma, no point).
// Texts (labels and further columns) are UTF-8 without control characters: a control
// character or a byte that is not UTF-8 is read as '?' with a refusal note. A text written with
// a leading ' before =, +, - or @ (so that a spreadsheet takes it as text) is read without it.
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
#include "spreadma/data/row_text.h"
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
// With decimal_comma (a semicolon-separated file) a field with one comma and no point is read
// with the comma as its decimal mark.
CsvCell ReadCsvCell(std::string_view field, bool decimal_comma = false);

// A text field (a label, a further column's text or name) as the table keeps it: trimmed,
// without the leading ' written before =, +, - or @ (or before more quotes and one of them), tabs
// and line ends (CR LF, LF, CR) as one blank each (folded tells), other control characters and
// bytes that are not UTF-8 as '?' (unprintable tells), cut to kLabelLimit bytes and trimmed again
// (cut tells).
struct CsvText {
  std::string text;
  bool folded = false;
  bool unprintable = false;
  bool cut = false;
};
CsvText ReadCsvText(std::string_view field);

// Appends a text as a CSV field: a text that is not a number and starts with =, + , - or @ (a
// spreadsheet would run it as a formula), or with quotes (') before one of them, gets a leading
// '; the field is quoted (quotes doubled)
// when it holds a separator, a quote or a line end, or starts or ends with a blank.
void AppendCsvText(std::string& out, std::string_view text);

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
  struct Extra {
    std::size_t column;  // the further column's index (CsvStudySink::Columns)
    std::string text;
  };
  int line = 0;                // the file line on which the study's record starts
  int row = 0;                 // the table row it goes to (1-32767)
  std::string label;           // the study column (at most kCsvLabelLimit bytes)
  std::vector<Entry> entries;  // the statistic fields that are not empty, in file order
  std::vector<Extra> extras;   // the further columns' texts that are not empty
  OriginRow origins{};         // from the origin columns (0 where the file has none)
  std::vector<CsvNote> notes;  // bad origin fields, ignored fields
};

inline constexpr std::size_t kCsvLabelLimit = kLabelLimit;
inline constexpr std::size_t kCsvHeaderNoteLimit = 20;  // unknown columns named one by one

// Receives what a read finds, in file order.
class CsvStudySink {
 public:
  virtual ~CsvStudySink() = default;
  // Called once the header is read: whether the file is an export (has origin columns).
  virtual void Header(bool is_export) = 0;
  // Called after Header: the further columns' names (as ReadCsvText gives them), in file order.
  virtual void Columns(const std::vector<std::string>& names) { (void)names; }
  // Called after Header: the file's field separator (',' or ';').
  virtual void Separator(char separator) { (void)separator; }
  // Called every few thousand lines with the lines read so far; false stops the read (the
  // result is then kCsvErrorStopped).
  virtual bool Continue(int lines) {
    (void)lines;
    return true;
  }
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
// The sink stopped the read (the user pressed Escape): not a fault of the file.
inline constexpr int kCsvErrorStopped = 18;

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
// Fields are separated by data.csv_separator: with ';' the numbers have a decimal comma (as
// the semicolon files of most of Europe write them). When a row has a label, a study column
// follows the row column; the further columns
// (extra_names) follow the origin columns, in their order; a row with a text is written even
// when it holds nothing else. Texts are written by AppendCsvText.
std::string StudiesCsvText(const TableData& data);

// Writes StudiesCsvText to path safely: a temporary file in the same directory, flushed to disk,
// then renamed over path. On failure path is untouched and the error's number and text are
// returned.
FileResult SaveStudiesCsv(const TableData& data, const std::string& path);

}  // namespace spreadma
