/*
 * Builds a table of studies from CSV text while the reader walks through it. The reader calls a
 * sink for the header, the column names, the separator and each study; the sink writes into a
 * table of its own. Cells of an export are copied with their origin flags, while other cells go
 * through EnterValue one at a time, and the messages this raises become import notes. The reader
 * has to report the header before the first study, since that choice depends on it. The caller's
 * table is replaced only after a successful read, so a failed import leaves it as it was.
 */
#include "spreadma/stats/csv_import.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"
#include "spreadma/data/csv.h"
#include "spreadma/stats/enter_value.h"
#include "spreadma/stats/progress.h"

namespace stats {
namespace {

// Keeps the messages the engine shows while one number is entered: the texts of information
// boxes (their lines joined) and status texts other than the progress of a search.
class MessageCollector final : public Reporter {
 public:
  void ShowStatus(std::string_view text) override {
    // A blank text only clears the status line, as ConvertRow does after each conversion, and must
    // not become a note.
    if (text.find_first_not_of(' ') == std::string_view::npos || text == "Please Wait") return;
    Add(std::string(text));
  }
  void WriteText(int, int, std::string_view, Paint) override {}
  void ShowInfo(const std::vector<std::string>& lines) override {
    std::string joined;
    for (const std::string& line : lines) {
      // Padding is trimmed and blank lines are dropped, so "  p too", " " and "large " join to "p
      // too large".
      const std::size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const std::size_t last = line.find_last_not_of(' ');
      if (!joined.empty()) joined += ' ';
      joined += line.substr(first, last - first + 1);
    }
    Add(std::move(joined));
  }
  void Tone(int, int) override {}
  void Bell() override {}

  std::vector<std::string>& messages() { return messages_; }

 private:
  void Add(std::string cp437) {
    std::string text = console::Utf8FromCp437(cp437);
    // Only a repeat directly after the same text is dropped; the same text after a different one
    // is kept again.
    if (messages_.empty() || messages_.back() != text) messages_.push_back(std::move(text));
  }
  std::vector<std::string> messages_;
};

// Builds the new table from the studies of the file.
class TableBuilder final : public spreadma::CsvStudySink {
 public:
  TableBuilder(ImportResult& result, const ImportOptions& options)
      : result_(result), options_(options) {
    data_ = spreadma::TableData::Fresh(0);
  }

  spreadma::TableData& data() { return data_; }

  void Header(bool is_export) override { is_export_ = is_export; }
  void Columns(const std::vector<std::string>& names) override { data_.extra_names = names; }
  void Separator(char separator) override { data_.csv_separator = separator; }
  bool Continue(int lines) override { return !options_.progress || options_.progress(lines); }

  void Note(const spreadma::CsvNote& note) override {
    Keep({note.line, note.column, note.message, note.refused});
  }

  void Study(const spreadma::CsvStudy& study) override {
    Grow(study.row);
    if (!study.label.empty() || !study.extras.empty()) {
      spreadma::RowText& text = data_.MutableText(study.row);
      text.SetLabel(study.label);
      if (!study.extras.empty()) {
        // The list is sized from the last extra, so the extras must come in ascending column
        // order. Extras in columns 0 and 3 give four entries, with 1 and 2 empty. The views point
        // into study and are rebuilt before their next use.
        extras_.assign(study.extras.back().column + 1, std::string_view());
        for (const auto& extra : study.extras) extras_[extra.column] = extra.text;
        text.AssignExtras(extras_);
      }
    }
    if (is_export_) {
      data_.origins[study.row] = study.origins;
      data_.origins[study.row][0] = 0;
    }
    // Order matters for typed cells: each entry can convert the row again from what the earlier
    // ones left there.
    for (const auto& entry : study.entries) Enter(study, entry);
    for (const spreadma::CsvNote& note : study.notes) Note(note);
  }

 private:
  void Keep(ImportNote note) {
    ++result_.notes_total;
    if (note.refused) ++result_.refused;
    // Past the limit a note is no longer kept, but both counts above still include it.
    if (result_.notes.size() < kImportNoteLimit) result_.notes.push_back(std::move(note));
  }

  void Grow(int row) {
    const auto needed = static_cast<std::size_t>(row) + 1;
    if (data_.values.size() >= needed) return;
    // Doubling keeps the number of resizes low when studies arrive row by row. With 21 rows and
    // row 21 wanted, 22 are needed and 42 are made, if the table limit allows. The outer max makes
    // sure the wanted row exists. ResizeRows takes the last row number, hence the - 1.
    const std::size_t size = std::max(
        needed, std::min<std::size_t>(data_.values.size() * 2, spreadma::kMaximumRows + 1));
    data_.ResizeRows(static_cast<int>(size) - 1);
  }

  // Enters one cell of a study: as it stands from an export, else as typed.
  void Enter(const spreadma::CsvStudy& study, const spreadma::CsvStudy::Entry& entry) {
    const std::string column(spreadma::CsvColumnName(entry.column));
    if (entry.cell.kind == spreadma::CsvCellKind::kRefused) {
      Keep({study.line, column, entry.cell.refusal, true});
      return;
    }
    if (is_export_) {
      data_.values[study.row][entry.column] = entry.cell.value;
      return;
    }
    // The collector is shared by all cells, so texts of the previous cell must go first.
    messages_.messages().clear();
    const bool accepted = EnterValue(data_.values, data_.origins, study.row, entry.column,
                                     entry.cell.value, EntryOptions{}, messages_)
                              .accepted;
    bool first = true;
    for (std::string& message : messages_.messages()) {
      // Only the first message of a refused cell is marked refused, so one cell adds one to the
      // refused count however many messages it raised.
      Keep({study.line, column, std::move(message), !accepted && first});
      first = false;
    }
    // Moving the texts out leaves the vector's size unchanged, so empty() still means that no
    // message came.
    if (!accepted && messages_.messages().empty()) {
      Keep({study.line, column, "refused", true});
    }
  }

  // Both references must outlive the builder; the import functions declare the result before it.
  ImportResult& result_;
  const ImportOptions& options_;
  spreadma::TableData data_;
  std::vector<std::string_view> extras_;
  bool is_export_ = false;
  MessageCollector messages_;
};

// Hands the built table over when the file was usable; sizes it to ImportedRows.
ImportResult Finish(const spreadma::CsvReadResult& read, TableBuilder& builder,
                    ImportResult& result, spreadma::TableData& out) {
  if (!read.ok()) {
    // A fresh result drops the notes and counts gathered before the failure.
    ImportResult failed;
    failed.error = read.error;
    failed.line = read.line;
    failed.message = read.message;
    return failed;
  }
  result.is_export = read.is_export;
  result.studies = read.studies;
  const int rows = ImportedRows(read.last_row);
  spreadma::TableData& data = builder.data();
  // This also cuts off the spare rows left by the doubling in Grow.
  data.ResizeRows(rows);
  data.values[0] = spreadma::BlankRow();
  data.origins[0] = spreadma::OriginRow{};
  out = std::move(data);
  // The result is a reference here, so without the move it would be copied.
  return std::move(result);
}

}  // namespace

int ImportedRows(int last_row) {
  return std::max(last_row, spreadma::kStartRows);
}

ImportResult ImportStudiesCsv(std::string_view bytes, spreadma::TableData& out,
                              const ImportOptions& options) {
  ImportResult result;
  TableBuilder builder(result, options);
  // The read fills builder and result while the arguments are evaluated, before the body of Finish
  // uses them.
  return Finish(spreadma::ReadStudiesCsv(bytes, builder), builder, result, out);
}

ImportResult ImportStudiesCsvFile(const std::string& path, spreadma::TableData& out,
                                  const ImportOptions& options) {
  ImportResult result;
  TableBuilder builder(result, options);
  return Finish(spreadma::ReadStudiesCsvFile(path, builder), builder, result, out);
}

}  // namespace stats
