// Fuzz target for the CSV reader with the import behind it. Any bytes: the import never fails
// hard; an unusable file leaves the table it was given as it was; a usable one gives a table of
// at least a new table's rows, with printable labels and column names, whose export reads back
// as an export of the same studies (the exported text is a fixed point), with the notes counted
// as kept.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadma/data/csv.h"
#include "spreadma/data/row_text.h"
#include "spreadma/data/table_file.h"
#include "spreadma/stats/csv_import.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  spreadma::TableData table = spreadma::TableData::Fresh(15);
  table.values[1][spreadma::kT] = 2.5f;  // something an unusable file must not lose
  const std::string before = spreadma::TableFileText(table);
  const stats::ImportResult result = stats::ImportStudiesCsv(bytes, table);
  if (!result.ok()) {
    Check(!result.message.empty());
    Check(spreadma::TableFileText(table) == before);
    return 0;
  }
  Check(table.MaxRows() >= 15);
  Check(result.refused <= result.notes_total);
  Check(result.notes.size() <= stats::kImportNoteLimit);
  Check(result.notes.size() == std::min<std::size_t>(result.notes_total, stats::kImportNoteLimit));
  Check(table.texts.empty() || table.texts.size() == table.values.size());
  for (const spreadma::RowText& text : table.texts) {
    Check(spreadma::IsPrintableText(text.label()));
    Check(text.label().size() <= spreadma::kLabelLimit);
  }
  for (const std::string& name : table.extra_names) Check(spreadma::IsPrintableText(name));
  const std::string text = spreadma::StudiesCsvText(table);
  spreadma::TableData again;
  const stats::ImportResult back = stats::ImportStudiesCsv(text, again);
  Check(back.ok());
  Check(back.is_export);
  Check(back.refused == 0);
  Check(spreadma::StudiesCsvText(again) == text);
  return 0;
}
