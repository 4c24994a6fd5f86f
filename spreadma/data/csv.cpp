#include "spreadma/data/csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "console/dos_files.h"
#include "spreadma/data/csv_text_helpers.h"
#include "spreadma/data/file_source.h"
#include "spreadma/data/number_text.h"
#include "spreadma/data/table_model.h"

namespace spreadma {
namespace {

using csvtext::IsBlank;
using csvtext::Lower;
using csvtext::SameLetters;
using csvtext::Trim;

// ---------------------------------------------------------------------------------------------
// Small text helpers

std::string ThousandsText(int n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Cells

constexpr const char* kTooLong = "too long to be a number";

CsvCell Refused(const char* why) {
  return {CsvCellKind::kRefused, 0.0f, why};
}

// ---------------------------------------------------------------------------------------------
// Records

constexpr std::size_t kBufferSize = std::size_t{1} << 20;  // also the most read to choose ';'
constexpr std::size_t kFieldLimit = 256;                   // bytes kept of one field
constexpr std::size_t kMaximumKeptFields = 4096;           // header fields looked at
constexpr int kProgressLines = 4096;                       // records between Continue calls

// One record (line) of the file: its first fields, each cut to kFieldLimit bytes.
struct Record {
  int line = 0;
  std::size_t fields = 0;         // every field of the record
  std::vector<std::string> kept;  // fields 0 .. kept_count - 1
  std::vector<bool> overlong;     // a kept field lost bytes beyond kFieldLimit
  std::size_t kept_count = 0;
  bool extra_content = false;  // a field from the `extra_from`-th on holds a non-blank

  // True when no field holds anything but blanks.
  bool Blank() const {
    if (extra_content) return false;
    for (std::size_t i = 0; i < kept_count && i < fields; ++i) {
      if (!Trim(kept[i]).empty()) return false;
    }
    return true;
  }
};

// Splits the bytes of a CSV file into records, through a buffer of fixed size.
class Tokenizer {
 public:
  explicit Tokenizer(ByteSource& source) : source_(source), buffer_(new char[kBufferSize]) {}

  enum class Status { kRecord, kEnd, kOpenQuote, kReadError };

  // Skips a byte-order mark and chooses the separator from the first line that holds anything:
  // ';' when it has more semicolons than commas outside quotes, else ','.
  bool Start();

  // Reads the next record, keeping its first `keep` fields; fields from `extra_from` on only
  // tell whether they hold anything.
  Status Next(Record& record, std::size_t keep, std::size_t extra_from);

  char separator() const { return separator_; }
  int open_quote_line() const { return open_quote_line_; }
  int line() const { return line_; }

  // Skips the empty lines (line ends alone) at the read position within the bytes held, or
  // reads more when none are held: the lines before a header cost a byte each.
  void SkipLineEnds();
  int read_errno() const { return read_errno_; }

 private:
  // Reads more bytes after the ones held (moving the unread ones to the front first).
  bool Fill();
  int Get() {
    if (pos_ == len_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_++]);
  }
  int Peek() {
    if (pos_ == len_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void Add(Record& r, char c) {
    if (field_ < r.kept_count) {
      std::string& f = r.kept[field_];
      if (f.size() < kFieldLimit) {
        f.push_back(c);
      } else {
        r.overlong[field_] = true;
      }
    } else if (field_ >= extra_from_ && !IsBlank(c)) {
      r.extra_content = true;
    }
  }
  void Begin(Record& r, std::size_t keep);
  // Adds the bytes from the read position up to the first one in stops (or the end of the bytes
  // held) to the current field, counting line feeds when quoted; false when there were none.
  // blank becomes false when one of them is not a blank.
  bool TakeRun(Record& r, const std::array<bool, 256>& stops, bool quoted, bool& blank);
  // Reads the rest of a quoted field up to its closing quote ("" stands for one quote); false
  // when the bytes end first.
  bool TakeQuoted(Record& r);
  void EndField(Record& r) {
    ++field_;
    r.fields = field_;
  }
  // Ends a line at a line-end byte c; CR LF counts as one.
  void EndLine(int c) {
    if (c == '\r' && Peek() == '\n') ++pos_;
    ++line_;
  }

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0, len_ = 0;
  bool at_end_ = false;
  int read_errno_ = 0;
  char separator_ = ',';
  int line_ = 1;
  int open_quote_line_ = 0;
  std::array<bool, 256> unquoted_stops_{};  // the separator, quote and line ends
  std::array<bool, 256> quoted_stops_{};    // the quote and CR
  std::size_t field_ = 0;
  std::size_t extra_from_ = 0;
};

bool Tokenizer::Fill() {
  if (at_end_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  if (len_ == kBufferSize) return true;
  const long n = source_.Read(buffer_.get() + len_, kBufferSize - len_);
  if (n <= 0) {
    if (n < 0) read_errno_ = errno != 0 ? errno : EIO;
    at_end_ = true;
    return false;
  }
  len_ += static_cast<std::size_t>(n);
  return true;
}

bool Tokenizer::Start() {
  while (len_ < kBufferSize && Fill()) {
  }
  if (read_errno_ != 0) return false;
  if (len_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  int commas = 0, semicolons = 0;
  bool quoted = false, content = false;
  for (std::size_t i = pos_; i < len_; ++i) {
    const char c = buffer_[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == ',') {
      ++commas;
    } else if (c == ';') {
      ++semicolons;
    } else if (c == '\r' || c == '\n') {
      if (content) break;
    } else if (!IsBlank(c)) {
      content = true;
    }
  }
  separator_ = semicolons > commas ? ';' : ',';
  for (const char stop : {separator_, '"', '\r', '\n'}) {
    unquoted_stops_[static_cast<unsigned char>(stop)] = true;
  }
  quoted_stops_['"'] = quoted_stops_['\r'] = true;
  return true;
}

// Only the fields the previous record reached can hold anything: a line costs its own length,
// not the number of fields kept.
void Tokenizer::SkipLineEnds() {
  if (pos_ == len_ && !Fill()) return;
  const char* const buffer = buffer_.get();
  while (pos_ < len_) {
    const char c = buffer[pos_];
    if (c == '\n') {
      ++pos_;
    } else if (c == '\r' && pos_ + 1 < len_) {
      pos_ += buffer[pos_ + 1] == '\n' ? 2 : 1;
    } else {
      return;  // a line with something on it, or a CR whose next byte is not held yet
    }
    ++line_;
  }
}

void Tokenizer::Begin(Record& r, std::size_t keep) {
  r.line = line_;
  if (r.kept.size() < keep) r.kept.resize(keep);
  if (r.overlong.size() < keep) r.overlong.resize(keep);
  const std::size_t used = std::min(r.fields + 1, r.kept.size());
  for (std::size_t i = 0; i < used; ++i) {
    r.kept[i].clear();
    r.overlong[i] = false;
  }
  r.fields = 0;
  r.kept_count = keep;
  r.extra_content = false;
  field_ = 0;
}

bool Tokenizer::TakeRun(Record& r, const std::array<bool, 256>& stops, bool quoted, bool& blank) {
  const char* const begin = buffer_.get() + pos_;
  const char* const end = buffer_.get() + len_;
  const char* p = begin;
  bool nonblank = false;
  for (; p != end && !stops[static_cast<unsigned char>(*p)]; ++p) {
    nonblank = nonblank || (*p != ' ' && *p != '\t');
    if (quoted && *p == '\n') ++line_;
  }
  const auto n = static_cast<std::size_t>(p - begin);
  if (field_ < r.kept_count) {
    std::string& f = r.kept[field_];
    const std::size_t room = kFieldLimit - f.size();
    f.append(begin, std::min(n, room));
    if (n > room) r.overlong[field_] = true;
  } else if (field_ >= extra_from_ && nonblank) {
    r.extra_content = true;
  }
  if (nonblank) blank = false;
  pos_ += n;
  return n > 0;
}

bool Tokenizer::TakeQuoted(Record& r) {
  const int start_line = line_;
  bool blank = true;
  for (;;) {
    if (pos_ == len_ && !Fill()) {
      open_quote_line_ = start_line;
      return false;
    }
    if (TakeRun(r, quoted_stops_, true, blank)) continue;
    const int q = Get();
    if (q == '"') {
      if (Peek() != '"') return true;
      ++pos_;
    } else if (q == '\r' && Peek() != '\n') {
      ++line_;
    }
    Add(r, static_cast<char>(q));
  }
}

Tokenizer::Status Tokenizer::Next(Record& r, std::size_t keep, std::size_t extra_from) {
  extra_from_ = extra_from;
  if (pos_ == len_ && !Fill()) return read_errno_ != 0 ? Status::kReadError : Status::kEnd;
  Begin(r, keep);
  bool blank_so_far = true;  // the field holds only blanks: a quote here opens a quoted field
  for (;;) {
    if (pos_ == len_ && !Fill()) {
      EndField(r);
      return read_errno_ != 0 ? Status::kReadError : Status::kRecord;
    }
    if (TakeRun(r, unquoted_stops_, false, blank_so_far)) continue;
    const int c = Get();
    if (c == separator_) {
      EndField(r);
      blank_so_far = true;
    } else if (c == '\n' || c == '\r') {
      EndField(r);
      EndLine(c);
      return Status::kRecord;
    } else if (c == '"' && blank_so_far) {
      if (field_ < r.kept_count) r.kept[field_].clear();
      if (!TakeQuoted(r)) return read_errno_ != 0 ? Status::kReadError : Status::kOpenQuote;
      blank_so_far = false;  // what follows the closing quote up to the separator is kept
    } else {
      blank_so_far = false;  // a quote inside a field is an ordinary character
      Add(r, static_cast<char>(c));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Header

enum class Role : std::uint8_t { kIgnored, kStatistic, kOrigin, kStudy, kRow, kExtra };

struct ColumnRole {
  Role role = Role::kIgnored;
  int column = 0;  // 1-8 for statistics and origins, the further column's index for extras
};

constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"",  "p",  "d", "t", "r",
                                                                     "F", "X2", "z", "N"};

// The statistic column a name stands for (0 when none).
int StatisticOfName(std::string_view name) {
  for (int c = kP; c <= kN; ++c) {
    if (SameLetters(name, kColumnNames[c])) return c;
  }
  // X² in UTF-8 and in Latin-1 (spreadsheets on some systems), and chi2.
  if (SameLetters(name, "X\xC2\xB2") || SameLetters(name, "X\xB2") || SameLetters(name, "chi2")) {
    return kX2;
  }
  // The names other programs for meta-analysis write.
  if (SameLetters(name, "ri")) return kR;
  if (SameLetters(name, "ni")) return kN;
  return 0;
}

ColumnRole RoleOfName(std::string_view raw) {
  const std::string_view name = Trim(raw);
  if (SameLetters(name, "study")) return {Role::kStudy, 0};
  if (SameLetters(name, "row")) return {Role::kRow, 0};
  if (const int c = StatisticOfName(name)) return {Role::kStatistic, c};
  constexpr std::string_view kSuffix = "_origin";
  if (name.size() > kSuffix.size() &&
      SameLetters(name.substr(name.size() - kSuffix.size()), kSuffix)) {
    if (const int c = StatisticOfName(name.substr(0, name.size() - kSuffix.size()))) {
      return {Role::kOrigin, c};
    }
  }
  return {};
}

// A header name as it may be shown: cut to 40 bytes.
std::string ShownName(std::string_view raw) {
  std::string_view name = Trim(raw);
  if (name.size() <= 40) return std::string(name);
  return std::string(name.substr(0, 40)) + "...";
}

std::string OriginName(int column) {
  return std::string(kColumnNames[column]) + "_origin";
}

// The roles of the header's fields, checked.
struct Header {
  std::vector<ColumnRole> roles;  // one per kept field
  std::vector<std::string> extra_names;
  std::size_t df_field = std::string::npos;   // a further column named df
  std::size_t row_field = std::string::npos;  // the row column
  std::size_t fields = 0;
  bool has_row = false;
  bool is_export = false;
  bool has_statistic = false;
};

// Notes the kinds of columns the header has; an origin column without its statistic column is
// ignored (with a note), and one with it makes the file an export.
void CheckOrigins(int line, const std::array<std::size_t, kColumnCount>& stats, Header& h,
                  CsvStudySink& sink) {
  for (std::size_t i = 0; i < h.roles.size(); ++i) {
    ColumnRole& role = h.roles[i];
    if (role.role == Role::kStatistic) h.has_statistic = true;
    if (role.role == Role::kRow) {
      h.has_row = true;
      h.row_field = i;
    }
    if (role.role != Role::kOrigin) continue;
    if (stats[role.column] == 0) {
      sink.Note({line, OriginName(role.column),
                 "there is no " + std::string(kColumnNames[role.column]) + " column: ignored",
                 false});
      role = ColumnRole{};
    } else {
      h.is_export = true;
    }
  }
}

// Makes field i of the header a further column; notes the names that look like statistics of
// other programs.
void AddExtra(const Record& r, std::size_t i, Header& h, CsvStudySink& sink) {
  const CsvText read = ReadCsvText(r.kept[i]);
  std::string name = read.text;
  if (read.unprintable) {
    sink.Note({r.line, ShownName(name),
               "the column's name holds control characters or bytes that are not UTF-8: they "
               "are read as ?",
               true});
  }
  if (SameLetters(name, "yi") || SameLetters(name, "vi")) {
    sink.Note({r.line, name,
               "an effect size or its variance, not a statistic of this table: kept as a "
               "further column",
               false});
  }
  if (SameLetters(name, "df") && h.df_field == std::string::npos) h.df_field = i;
  h.roles[i] = {Role::kExtra, static_cast<int>(h.extra_names.size())};
  h.extra_names.push_back(std::move(name));
}

// Builds the header from its record; on a column named twice fills result with the error.
bool ReadHeader(const Record& r, Header& h, CsvStudySink& sink, CsvReadResult& result) {
  h.fields = r.fields;
  h.roles.assign(std::min(r.fields, r.kept_count), ColumnRole{});
  std::array<std::array<std::size_t, kColumnCount>, 5> first{};  // by role, column: field + 1
  for (std::size_t i = 0; i < h.roles.size(); ++i) {
    // A name is known by what it reads as (line ends in it taken out): a further column of a
    // known name would make the file written again unreadable.
    const std::string name = ReadCsvText(r.kept[i]).text;
    ColumnRole role = RoleOfName(name);
    if (role.role == Role::kIgnored) {
      if (name.empty()) continue;  // an unnamed column, usually a trailing separator
      AddExtra(r, i, h, sink);
      continue;
    }
    std::size_t& seen = first[static_cast<int>(role.role)][role.column];
    if (seen != 0) {
      result.error = kCsvErrorNotStudies;
      result.line = r.line;
      result.message = "column " + ShownName(r.kept[i]) + " is named twice (fields " +
                       std::to_string(seen) + " and " + std::to_string(i + 1) + ")";
      return false;
    }
    seen = i + 1;
    h.roles[i] = role;
  }
  if (r.fields > r.kept_count) {
    sink.Note({r.line, "",
               "the columns after the " + std::to_string(r.kept_count) + "th are ignored", false});
  }
  CheckOrigins(r.line, first[static_cast<int>(Role::kStatistic)], h, sink);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Study lines

// Turns the records after the header into studies.
class StudyReader {
 public:
  StudyReader(const Header& header, bool decimal_comma, CsvStudySink& sink, CsvReadResult& result)
      : header_(header), decimal_comma_(decimal_comma), sink_(sink), result_(result) {}

  // Handles one record; false when the file cannot be read further (result says why).
  bool Take(const Record& r);

 private:
  bool PlaceRow(const Record& r, std::size_t field);
  void ReadFields(const Record& r);
  void ReadText(const Record& r, std::size_t i, const ColumnRole& role);
  void ReadDf(const Record& r, std::size_t entries_before_df);
  void TooManyRows(int line, const std::string& what) {
    result_.error = kCsvErrorTooManyRows;
    result_.line = line;
    result_.message = what + ": a table holds at most " + ThousandsText(kMaximumRows) + " rows";
  }
  void Refuse(const Record& r, const std::string& column, const std::string& message) {
    study_.notes.push_back({r.line, column, message, true});
  }

  const Header& header_;
  bool decimal_comma_;
  CsvStudySink& sink_;
  CsvReadResult& result_;
  CsvStudy study_;
  int previous_row_ = 0;
  std::bitset<kMaximumRows + 1> used_;
};

// Sets the study's row from the row field (or the row after the previous study). False when
// the line is not taken (a note says why) or the file cannot go on (result says why).
bool StudyReader::PlaceRow(const Record& r, std::size_t field) {
  int row = previous_row_ + 1;
  const std::string_view text = field < r.kept_count ? Trim(r.kept[field]) : std::string_view();
  if (!text.empty()) {
    const ScannedNumber n = ScanNumber(text, Conversion::kDouble);
    const bool whole = n.found && n.begin == 0 && n.end == text.size() && n.double_in_range &&
                       n.value == std::floor(n.value);
    if (whole && n.value > kMaximumRows) {
      TooManyRows(r.line, "row " + std::string(text));
      return false;
    }
    if (!whole || n.value < 1) {
      sink_.Note({r.line, "row", "not a row number from 1 to 32767: the line is ignored", true});
      return false;
    }
    row = static_cast<int>(n.value);
  } else if (row > kMaximumRows) {
    TooManyRows(r.line, "more than " + ThousandsText(kMaximumRows) + " studies");
    return false;
  }
  if (used_[row]) {
    sink_.Note({r.line, "row",
                "row " + std::to_string(row) + " is given twice: the line is ignored", true});
    return false;
  }
  used_[row] = true;
  previous_row_ = row;
  study_.row = row;
  return true;
}

// Reads a text field of the study (its label, or a further column's text when extra).
void StudyReader::ReadText(const Record& r, std::size_t i, const ColumnRole& role) {
  CsvText read = ReadCsvText(r.kept[i]);
  std::string text = std::move(read.text);
  const std::string column = role.role == Role::kStudy
                                 ? std::string("study")
                                 : ShownName(header_.extra_names[role.column]);
  if (read.unprintable) {
    Refuse(r, column, "control characters or bytes that are not UTF-8: they are read as ?");
  }
  if (read.folded) {
    study_.notes.push_back({r.line, column, "tabs and line ends are read as blanks", false});
  }
  if (read.cut || r.overlong[i]) {
    study_.notes.push_back(
        {r.line, column, "longer than " + std::to_string(kLabelLimit) + " bytes: cut", false});
  }
  if (role.role == Role::kStudy) {
    study_.label = std::move(text);
  } else if (!text.empty()) {
    study_.extras.push_back({static_cast<std::size_t>(role.column), std::move(text)});
  }
}

// A df column: on a line with t, r or F and no N, N = df + 2 is entered where the df field
// stands (in file order); beside an N, the N holds, with a note when it is not df + 2.
void StudyReader::ReadDf(const Record& r, std::size_t entries_before_df) {
  const std::size_t i = header_.df_field;
  if (i >= r.fields || i >= r.kept_count) return;
  const CsvCell df = ReadCsvCell(r.kept[i], decimal_comma_);
  if (df.kind != CsvCellKind::kNumber) return;
  bool has_n = false, has_trf = false;
  float n = 0.0f;
  for (const CsvStudy::Entry& e : study_.entries) {
    if (e.column == kN) {
      has_n = true;
      n = e.cell.value;
    }
    has_trf = has_trf || e.column == kT || e.column == kR || e.column == kF;
  }
  const float derived = df.value + 2.0f;
  if (!std::isfinite(derived)) return;
  if (has_n) {
    if (n != derived) {
      study_.notes.push_back({r.line, "N", "N is not df + 2: the N given holds", false});
    }
    return;
  }
  if (!has_trf || header_.is_export) return;
  const auto at = study_.entries.begin() + static_cast<std::ptrdiff_t>(entries_before_df);
  study_.entries.insert(at, {kN, {CsvCellKind::kNumber, derived, ""}});
}

// Fills the study's label, entries, origins and further columns from the record's fields.
void StudyReader::ReadFields(const Record& r) {
  std::size_t entries_before_df = 0;
  for (std::size_t i = 0; i < header_.roles.size() && i < r.fields; ++i) {
    const ColumnRole role = header_.roles[i];
    const std::string_view text = r.kept[i];
    if (i == header_.df_field) entries_before_df = study_.entries.size();
    switch (role.role) {
      case Role::kStatistic: {
        const CsvCell cell = r.overlong[i] ? Refused(kTooLong) : ReadCsvCell(text, decimal_comma_);
        if (cell.kind != CsvCellKind::kEmpty) study_.entries.push_back({role.column, cell});
        break;
      }
      case Role::kOrigin: {
        std::int16_t flag = 0;
        if (r.overlong[i] || !ReadCsvOrigin(text, flag)) {
          Refuse(r, OriginName(role.column),
                 "not an origin (typed, dialog, computed or a flag number)");
        }
        study_.origins[role.column] = flag;
        break;
      }
      case Role::kStudy:
      case Role::kExtra:
        ReadText(r, i, role);
        break;
      case Role::kRow:
      case Role::kIgnored:
        break;
    }
  }
  if (header_.df_field != std::string::npos) ReadDf(r, entries_before_df);
  if (r.extra_content) {
    Refuse(r, "",
           "more fields than the header names: the fields after the " +
               std::to_string(header_.fields) + "th are ignored");
  }
}

bool StudyReader::Take(const Record& r) {
  if (r.Blank()) return true;
  study_.line = r.line;
  study_.label.clear();
  study_.entries.clear();
  study_.extras.clear();
  study_.origins.fill(0);
  study_.notes.clear();
  if (!PlaceRow(r, header_.row_field)) return result_.ok();
  ReadFields(r);
  sink_.Study(study_);
  ++result_.studies;
  result_.last_row = std::max(result_.last_row, study_.row);
  return true;
}

// Reads the whole file from the tokenizer.
CsvReadResult ReadAll(ByteSource& source, CsvStudySink& sink) {
  CsvReadResult result;
  Tokenizer tokens(source);
  auto fail = [&](int error, int line, std::string message) {
    result.error = error;
    result.line = line;
    result.message = std::move(message);
    return result;
  };
  auto broken = [&](Tokenizer::Status status) {
    if (status == Tokenizer::Status::kOpenQuote) {
      return fail(kCsvErrorNotStudies, tokens.open_quote_line(),
                  "the quote opened on this line is not closed");
    }
    return fail(console::DosErrorFromErrno(tokens.read_errno()), 0,
                console::DosErrorText(console::DosErrorFromErrno(tokens.read_errno())));
  };
  if (!tokens.Start()) return broken(Tokenizer::Status::kReadError);
  Record record;
  Tokenizer::Status status;
  int next_report = kProgressLines;
  auto stopped = [&] {
    if (tokens.line() < next_report) return false;
    next_report = tokens.line() + kProgressLines;
    if (sink.Continue(tokens.line())) return false;
    fail(kCsvErrorStopped, tokens.line(), "the reading was stopped");
    return true;
  };
  do {  // blank lines before the header are skipped
    tokens.SkipLineEnds();
    if (stopped()) return result;
    status = tokens.Next(record, kMaximumKeptFields, kMaximumKeptFields);
  } while (status == Tokenizer::Status::kRecord && record.Blank());
  if (status == Tokenizer::Status::kEnd) return fail(kCsvErrorEmpty, 0, "the file is empty");
  if (status != Tokenizer::Status::kRecord) return broken(status);
  Header header;
  if (!ReadHeader(record, header, sink, result)) return result;
  if (!header.has_statistic) {
    return fail(kCsvErrorNotStudies, record.line,
                "the first line names no column of the table (p d t r F X2 z N)");
  }
  result.is_export = header.is_export;
  sink.Header(header.is_export);
  sink.Columns(header.extra_names);
  sink.Separator(tokens.separator());
  StudyReader studies(header, tokens.separator() == ';', sink, result);
  const std::size_t keep = header.roles.size();
  for (;;) {
    status = tokens.Next(record, keep, std::max(keep, header.fields));
    if (status == Tokenizer::Status::kEnd) return result;
    if (status != Tokenizer::Status::kRecord) return broken(status);
    if (!studies.Take(record) || stopped()) return result;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::string_view CsvColumnName(int column) {
  return column >= kP && column <= kN ? kColumnNames[column] : std::string_view();
}

CsvReadResult ReadStudiesCsv(std::string_view bytes, CsvStudySink& sink) {
  MemorySource source(bytes);
  return ReadAll(source, sink);
}

CsvReadResult ReadStudiesCsvFile(const std::string& path, CsvStudySink& sink) {
  return ReadFileBytes(
      path, [&](ByteSource& source) { return ReadAll(source, sink); },
      [](const FileResult& failure) {
        CsvReadResult result;
        result.error = failure.error;
        result.message = failure.message;
        return result;
      });
}

bool IsCsvFileName(std::string_view name) {
  return name.size() > 4 && SameLetters(name.substr(name.size() - 4), ".csv");
}

}  // namespace spreadma
