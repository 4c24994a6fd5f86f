/*
 * Reads one text file in chunks, feeds them to a reader that picks out reported results, and
 * writes each result as a tab-separated line or, with --csv, as a study row. RunExtractCommand
 * parses the words, checks the file, then alternates feeding the reader with taking what it has
 * ready; a last take follows Finish. The small text helpers build the fields both writers share.
 * Results go to out and errors to err, and the exit status sums up the verdicts across the whole
 * file.
 */
#include "ostrelan/extract_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "reported/reader.h"
#include "spreadma/data/csv.h"
#include "reported/table_cells.h"

namespace ostrelan {
namespace {

using reported::ReportedResult;
using reported::Statistic;
using reported::Verdict;

constexpr int kExitNoneInconsistent = 0;
constexpr int kExitInconsistent = 1;
constexpr int kExitUnreadable = 2;
constexpr std::size_t kTextProbe = 64 * 1024;  // a NUL byte in here: not a text file
constexpr std::size_t kChunk = 1 << 20;

std::string Number(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

// A cell's single-precision value in the fewest digits that read back the same.
std::string CellText(float v) {
  char text[48];
  // Nine significant digits are enough for any single-precision value, so the loop ends with a
  // text that reads back the same. 2.1 passes at six digits; 16777216 needs eight, since seven
  // give 1.677722e+07, another number.
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(text, nullptr) == v) break;
  }
  return text;
}

std::string DfText(const ReportedResult& r) {
  // F carries both degrees of freedom, so F(1, 48) gives "1,48"; chi-square keeps its one in df1,
  // and the rest use df.
  if (r.statistic == Statistic::kF && r.df1 && r.df) return Number(*r.df1) + "," + Number(*r.df);
  if (r.statistic == Statistic::kChi2 && r.df1) return Number(*r.df1);
  return r.df ? Number(*r.df) : std::string();
}

std::string ReportedPText(const ReportedResult& r) {
  if (!r.p) return {};
  const std::string value = reported::PrintedText(r.p->number);
  if (r.p->relation == reported::Relation::kEqual) return value;
  return std::string(reported::RelationText(r.p->relation)) + value;
}

std::string VerdictField(const ReportedResult& r) {
  // A refused result shows only its reason. One that was read but cannot be converted keeps its
  // verdict, with the reason in brackets.
  if (r.verdict == Verdict::kRefused) return "refused: " + r.problem;
  std::string v(reported::VerdictText(r.verdict));
  if (!r.convertible) v += " (" + r.problem + ")";
  return v;
}

// A text as the CSV files of studies write it (quoted where needed).
std::string CsvField(std::string_view s) {
  std::string field;
  spreadma::AppendCsvText(field, s);
  return field;
}

void WriteLine(const ReportedResult& r, std::ostream& out) {
  const std::optional<double> n = reported::SampleSize(r);
  // Missing values leave their field empty, so every line has nine tab-separated fields.
  out << r.line << ':' << r.column << '\t' << r.text << '\t' << reported::StatisticName(r.statistic)
      << '\t' << reported::PrintedText(r.value) << '\t' << DfText(r) << '\t'
      << (n ? Number(*n) : "") << '\t' << ReportedPText(r) << '\t'
      << (r.computed ? Number(*r.computed) : "") << '\t' << VerdictField(r) << '\n';
}

// The order here must match kOrder and the trailing fields in WriteCsvLine.
constexpr const char* kCsvHeader =
    "study,t,r,F,X2,z,d,p,N,line,column,text,reported_p,computed_p,verdict\r\n";

// One study line of the CSV: the statistic in its column, a p given alone as the one-tailed p.
void WriteCsvLine(const ReportedResult& r, std::ostream& out) {
  const std::vector<reported::TableCell> cells =
      reported::TableCells(r, reported::Direction::kExpected);
  // A result without table cells gets no row, yet the caller has already counted it and its
  // verdict.
  if (cells.empty()) return;
  // Columns t r F X2 z d p N, by the table's column numbers.
  constexpr int kOrder[] = {3, 4, 5, 6, 7, 2, 1, 8};
  out << "line " << r.line;
  for (const int column : kOrder) {
    // The comma is written even when no cell matches, which keeps the columns aligned: cells 3 and
    // 8 holding 2.1 and 40 give "2.1,,,,,,,40".
    out << ',';
    for (const reported::TableCell& c : cells) {
      if (c.column == column) out << CellText(c.value);
    }
  }
  out << ',' << r.line << ',' << r.column << ',' << CsvField(r.text) << ',' << ReportedPText(r)
      << ',' << (r.computed ? Number(*r.computed) : "") << ',' << CsvField(VerdictField(r))
      << "\r\n";
}

int Usage(const std::string& problem, std::ostream& err) {
  err << "ostrelan extract: " << problem << "\nUsage:\n" << kExtractUsage;
  return kExitUnreadable;
}

// Repeats short reads until want bytes are in or the file ends, so an empty buffer after success
// means end of file.
bool ReadSome(int fd, std::string& buffer, std::size_t want, int& error) {
  buffer.resize(want);
  std::size_t got = 0;
  while (got < want) {
    const ssize_t n = ::read(fd, buffer.data() + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  return true;
}

}  // namespace

bool IsExtractCommand(std::string_view word) {
  return word == "extract";
}

int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool csv = false, options_end = false;
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A lone "-", an empty word and everything after "--" count as file names.
    if (options_end || word.empty() || word[0] != '-' || word == "-") {
      files.push_back(word);
    } else if (word == "--") {
      options_end = true;
    } else if (word == "--csv") {
      csv = true;
    } else if (word == "--help") {
      out << "Usage:\n" << kExtractUsage;
      return kExitNoneInconsistent;
    } else {
      return Usage("unknown option " + word, err);
    }
  }
  if (files.size() != 1) return Usage("one text file is needed", err);
  const std::string& path = files[0];
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the regular-file check
  // could turn it down.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    err << "ostrelan extract: " << path << ": "
        << (error ? std::strerror(error) : "not a regular file") << '\n';
    return kExitUnreadable;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string buffer;
  int error = 0;
  // With a NUL byte error stays 0, which selects the second message below. The probe is also the
  // first chunk fed to the reader.
  if (!ReadSome(fd, buffer, kTextProbe, error) || buffer.find('\0') != std::string::npos) {
    ::close(fd);
    err << "ostrelan extract: " << path << ": "
        << (error ? std::strerror(error) : "not a text file (it holds a NUL byte)") << '\n';
    return kExitUnreadable;
  }
  if (csv) out << kCsvHeader;
  reported::Reader reader;
  std::size_t found = 0;
  bool inconsistent = false;
  auto emit = [&] {
    for (const ReportedResult& r : reader.Take()) {
      ++found;
      // Refused results leave the exit status alone.
      inconsistent |=
          r.verdict == Verdict::kInconsistent || r.verdict == Verdict::kDecisionInconsistent;
      if (csv) {
        WriteCsvLine(r, out);
      } else {
        WriteLine(r, out);
      }
    }
  };
  while (!buffer.empty()) {
    reader.Feed(buffer);
    emit();
    // A failure here returns 2, though results from earlier chunks are already written.
    if (!ReadSome(fd, buffer, kChunk, error)) {
      ::close(fd);
      err << "ostrelan extract: " << path << ": " << std::strerror(error) << '\n';
      return kExitUnreadable;
    }
  }
  ::close(fd);
  // Finish comes before the last emit so that results completed only by the end of the text are
  // written too.
  reader.Finish();
  emit();
  out.flush();
  if (found == 0) err << "ostrelan extract: " << path << ": no results found\n";
  return inconsistent ? kExitInconsistent : kExitNoneInconsistent;
}

}  // namespace ostrelan
