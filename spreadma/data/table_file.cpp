#include "spreadma/data/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "console/dos_files.h"
#include "spreadma/data/file_source.h"
#include "spreadma/data/number_text.h"

namespace spreadma {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing

// Calls sink with successive pieces of the file text (each about chunk bytes or less); stops
// early when sink returns false. Returns whether every piece was accepted.
template <typename Sink>
bool WriteTableText(const TableData& data, std::size_t chunk, Sink&& sink) {
  std::string out;
  out.reserve(chunk + 1024);
  const int rows = std::min(data.MaxRows(), static_cast<int>(data.origins.size()) - 1);
  AppendFlagItem(out, static_cast<std::int16_t>(rows));
  AppendFlagItem(out, static_cast<std::int16_t>(kStatisticColumns));
  for (const ValueRow& row : data.results) {
    for (int c = 1; c <= kStatisticColumns; ++c) AppendValueItem(out, row[c]);
  }
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kStatisticColumns; ++c) {
      AppendValueItem(out, data.values[r][c]);
      AppendFlagItem(out, data.origins[r][c]);
    }
    if (out.size() >= chunk) {
      if (!sink(std::string_view(out))) return false;
      out.clear();
    }
  }
  return out.empty() || sink(std::string_view(out));
}

// ---------------------------------------------------------------------------------------------
// Reading

constexpr std::size_t kMaximumItemLength = 128;  // far longer than any number text
constexpr char kCtrlZ = 26;                      // the end-of-file mark of old text files

// Splits the bytes of a data file into items. Blanks, tabs and line ends in front of an item
// are skipped; the item runs up to the next blank, tab, comma or line end; the blanks after
// it and one comma (or one line end) are consumed. A Ctrl-Z ends the data.
class ItemReader {
 public:
  explicit ItemReader(ByteSource& source) : source_(source) {}

  enum class Status { kItem, kEnd, kReadError, kTooLong };

  // Reads the next item; item stays valid until the next call.
  Status Next(std::string_view& item) {
    if (pendingEnd_) ConsumeItemEnd();
    pendingEnd_ = false;
    if (!SkipSpaceAndLineEnds()) return readErrno_ != 0 ? Status::kReadError : Status::kEnd;
    itemLine_ = line_;
    Ensure(kMaximumItemLength + 1);  // the whole item and what ends it, if the file has it
    const char* first = buffer_.data() + pos_;
    const char* limit = buffer_.data() + std::min(len_, pos_ + kMaximumItemLength + 1);
    const char* last = first;
    while (last != limit && !EndsItem(*last)) ++last;
    const auto length = static_cast<std::size_t>(last - first);
    if (length > kMaximumItemLength) return Status::kTooLong;
    if (readErrno_ != 0) return Status::kReadError;
    item = std::string_view(first, length);
    pos_ += length;
    pendingEnd_ = true;  // consumed on the next call, which may move the buffer
    return Status::kItem;
  }

  int item_line() const { return itemLine_; }
  int read_errno() const { return readErrno_; }

 private:
  static constexpr std::array<bool, 256> kEndsItem = [] {
    std::array<bool, 256> ends{};
    for (const char c : {' ', '\t', ',', '\r', '\n', kCtrlZ})
      ends[static_cast<unsigned char>(c)] = true;
    return ends;
  }();
  static bool EndsItem(char c) { return kEndsItem[static_cast<unsigned char>(c)]; }

  // Consumes one byte that is a line end, counting lines (CR LF counts once).
  void ConsumeLineEnd(char c) {
    if (c == '\r' || !afterCr_) ++line_;
    afterCr_ = c == '\r';
    ++pos_;
  }

  // Skips blanks, tabs and line ends; false at the end of the data.
  bool SkipSpaceAndLineEnds() {
    for (;;) {
      if (pos_ == len_ && !Ensure(1)) return false;
      const char c = buffer_[pos_];
      if (c == ' ' || c == '\t') {
        afterCr_ = false;
        ++pos_;
      } else if (c == '\r' || c == '\n') {
        ConsumeLineEnd(c);
      } else {
        return c != kCtrlZ;
      }
    }
  }

  // Consumes the blanks after an item and then one comma or one line end (CR LF together).
  void ConsumeItemEnd() {
    afterCr_ = false;
    while ((pos_ < len_ || Ensure(1)) && (buffer_[pos_] == ' ' || buffer_[pos_] == '\t')) ++pos_;
    if (pos_ == len_ && !Ensure(1)) return;
    const char c = buffer_[pos_];
    if (c == ',') {
      ++pos_;
    } else if (c == '\r' || c == '\n') {
      ConsumeLineEnd(c);
      if (c == '\r' && (pos_ < len_ || Ensure(1)) && buffer_[pos_] == '\n') {
        ++pos_;
        afterCr_ = false;
      }
    }
  }

  // Makes at least n bytes available from pos_ unless the data ends first; moves the bytes
  // not yet read to the front of the buffer. False when no byte at all is available.
  bool Ensure(std::size_t n) {
    if (len_ - pos_ < n && !atEnd_) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, len_ - pos_);
      len_ -= pos_;
      pos_ = 0;
      while (len_ < n && !atEnd_) {
        const long got = source_.Read(buffer_.data() + len_, buffer_.size() - len_);
        if (got <= 0) {
          atEnd_ = true;
          if (got < 0) readErrno_ = errno != 0 ? errno : EIO;
        } else {
          len_ += static_cast<std::size_t>(got);
        }
      }
    }
    return pos_ < len_;
  }

  ByteSource& source_;
  std::vector<char> buffer_ = std::vector<char>(65536);
  std::size_t pos_ = 0, len_ = 0;
  bool atEnd_ = false, afterCr_ = false, pendingEnd_ = false;
  int line_ = 1, itemLine_ = 1, readErrno_ = 0;
};

// Reads the numbers of a data file in order, remembering the first problem.
class TableReader {
 public:
  explicit TableReader(ByteSource& source) : items_(source) {}

  // Reads a number rounded to the nearest integer (halves to the even one), any size.
  bool ReadWhole(double& out) {
    if (!NextItem()) return false;
    if (PlainInteger(out)) return true;
    if (!Scan(Conversion::kDouble)) return false;
    out = std::nearbyint(scan_.value);
    return true;
  }

  // Reads a 16-bit integer (rounded to the nearest integer).
  bool ReadInteger(std::int16_t& out) {
    double whole = 0;
    if (!ReadWhole(whole)) return false;
    if (!(whole >= -32768.0 && whole <= 32767.0)) return Overflow();
    out = static_cast<std::int16_t>(whole);
    return true;
  }

  // Reads a single (the nearest single to the number written).
  bool ReadSingle(float& out) {
    if (!NextItem()) return false;
    if (item_ == blankText_) {  // the most common item by far
      out = BlankValue;
      return true;
    }
    if (PlainSingle(out)) return true;
    if (!Scan(Conversion::kSingle)) return false;
    if (!scan_.single_in_range) return Overflow();
    out = scan_.single;
    return true;
  }

  bool Fail(int number, std::string message) {
    result_ = {number, std::move(message)};
    return false;
  }
  int item_line() const { return items_.item_line(); }
  const FileResult& result() const { return result_; }

 private:
  bool NextItem() {
    switch (items_.Next(item_)) {
      case ItemReader::Status::kEnd:
        return Fail(kErrorInputPastEnd, console::DosErrorText(kErrorInputPastEnd));
      case ItemReader::Status::kReadError: {
        const int number = console::DosErrorFromErrno(items_.read_errno());
        return Fail(number, console::DosErrorText(number));
      }
      case ItemReader::Status::kTooLong:
        return NotANumber();
      case ItemReader::Status::kItem:
        break;
    }
    return true;
  }

  // The item as an integer when it is only digits (at most 9, after an optional minus sign),
  // as the flags and counts of a data file are.
  bool PlainInteger(double& out) const {
    const std::size_t first = !item_.empty() && item_[0] == '-' ? 1 : 0;
    if (item_.size() == first || item_.size() - first > 9) return false;
    std::int32_t n = 0;
    for (std::size_t i = first; i < item_.size(); ++i) {
      if (item_[i] < '0' || item_[i] > '9') return false;
      n = n * 10 + (item_[i] - '0');
    }
    out = first == 1 ? -n : n;
    return true;
  }

  // The item as a single when std::from_chars reads all of it in range: a number in the form
  // the program writes (no '+', exponent letter E or e). Anything else goes the general way.
  bool PlainSingle(float& out) const {
    const std::size_t first = !item_.empty() && item_[0] == '-' ? 1 : 0;
    if (item_.size() == first) return false;
    const char lead = item_[first];
    if (lead != '.' && (lead < '0' || lead > '9')) return false;  // no "inf" or "nan"
    const char* end = item_.data() + item_.size();
    const auto [stop, ec] = std::from_chars(item_.data(), end, out);
    return ec == std::errc() && stop == end;
  }

  // Reads the item, which must be one number and nothing else.
  bool Scan(Conversion wanted) {
    scan_ = ScanNumber(item_, wanted);
    if (!scan_.found || scan_.end != item_.size()) return NotANumber();
    return true;
  }
  bool NotANumber() {
    return Fail(kErrorNotANumber, "Not a number in line " + std::to_string(item_line()));
  }
  bool Overflow() {
    return Fail(kErrorOverflow, "Number out of range in line " + std::to_string(item_line()));
  }

  ItemReader items_;
  std::string_view item_;
  const std::string blankText_ = NumberText(BlankValue);
  ScannedNumber scan_;
  FileResult result_;
};

// Reads the head (row and column counts) and checks them; rows is raised to the minimum.
bool ReadHead(TableReader& in, int& rows_in_file, int& columns) {
  double rows = 0;
  if (!in.ReadWhole(rows)) return false;
  if (rows > kMaximumRows) {
    return in.Fail(kErrorOverflow,
                   "Too many rows in the file (at most " + std::to_string(kMaximumRows) + ")");
  }
  std::int16_t cols = 0;
  if (!in.ReadInteger(cols)) return false;
  if (cols < 1 || cols > kMaximumFileColumns) {
    return in.Fail(kErrorBadColumnCount,
                   "Bad column count in the file (" + std::to_string(cols) + ")");
  }
  // A count below the minimum (even a negative one) still makes a table of the minimum size.
  rows_in_file = rows < 0 ? 0 : static_cast<int>(rows);
  columns = cols;
  return true;
}

// Reads one row's values (and flags when origins is given) for the file's column count;
// columns beyond the table's eight are read and dropped.
bool ReadRow(TableReader& in, int columns, ValueRow& values, OriginRow* origins) {
  float value = 0.0f;
  std::int16_t flag = 0;
  for (int c = 1; c <= columns; ++c) {
    if (!in.ReadSingle(value)) return false;
    if (origins != nullptr && !in.ReadInteger(flag)) return false;
    if (c <= kStatisticColumns) {
      values[c] = value;
      if (origins != nullptr) (*origins)[c] = flag;
    }
  }
  return true;
}

FileResult ReadTable(ByteSource& source, TableData& out) {
  TableReader in(source);
  int rows_in_file = 0, columns = 0;
  if (!ReadHead(in, rows_in_file, columns)) return in.result();
  TableData data = TableData::Fresh(std::max(rows_in_file, kMinimumRows));
  for (ValueRow& row : data.results) {
    if (!ReadRow(in, columns, row, nullptr)) return in.result();
  }
  for (int r = 1; r <= rows_in_file; ++r) {
    if (!ReadRow(in, columns, data.values[r], &data.origins[r])) return in.result();
  }
  out = std::move(data);
  return {};
}

}  // namespace

void AppendValueItem(std::string& out, float value) {
  if (value == BlankValue || !std::isfinite(value)) {
    out += "-3.402823E+38 \r\n";  // the text of BlankValue, the most common item by far
    return;
  }
  AppendNumberText(out, value);
  out += " \r\n";
}

void AppendFlagItem(std::string& out, std::int16_t flag) {
  if (flag >= 0 && flag <= 9) {  // the usual flags 0, 1 and 2
    const char item[] = {' ', static_cast<char>('0' + flag), ' ', '\r', '\n'};
    out.append(item, sizeof item);
    return;
  }
  AppendNumberText(out, flag);
  out += " \r\n";
}

std::string TableFileText(const TableData& data) {
  std::string text;
  WriteTableText(data, std::size_t{1} << 20, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

FileResult ParseTableFile(std::string_view bytes, TableData& out) {
  MemorySource source(bytes);
  return ReadTable(source, out);
}

FileResult LoadTableFile(const std::string& path, TableData& out) {
  return ReadFileBytes(
      path, [&](ByteSource& source) { return ReadTable(source, out); },
      [](const FileResult& failure) { return failure; });
}

FileResult LoadTable(TableModel& model, const std::string& path) {
  TableData data;
  FileResult result = LoadTableFile(path, data);
  if (result.ok()) model.Replace(std::move(data));
  return result;
}

FileResult SaveTableFile(const TableData& data, const std::string& path) {
  if (path.empty()) return Failure(kErrorBadFileName);
  const int error = console::WriteFileSafely(path, [&](const console::ByteSink& sink) {
    WriteTableText(data, std::size_t{1} << 16, sink);
  });
  if (error != 0) return {error, console::WriteErrorMessage(path, error)};
  return {};
}

}  // namespace spreadma
