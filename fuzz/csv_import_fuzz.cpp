// Fuzz target for the CSV reader and import. Any bytes: the import never fails hard; a refused
// file leaves the table it was given as it was; an accepted one holds only printable texts, and
// its export reads back to a table whose export is the same text (the export is a fixed point).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadma/data/csv.h"
#include "spreadma/data/row_text.h"
#include "spreadma/stats/csv_import.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  spreadma::TableData table = spreadma::TableData::Fresh(15);
  table.values[1][spreadma::kT] = 2.5f;  // something a refused import must not lose
  const std::string before = spreadma::StudiesCsvText(table);
  const stats::ImportResult result = stats::ImportStudiesCsv(bytes, table);
  if (!result.ok()) {
    Check(!result.message.empty());
    Check(spreadma::StudiesCsvText(table) == before);
    return 0;
  }
  for (const spreadma::RowText& text : table.texts) {
    Check(spreadma::IsPrintableText(text.label()));
    Check(text.label().size() <= spreadma::kLabelLimit);
  }
  for (const std::string& name : table.extra_names) Check(spreadma::IsPrintableText(name));
  const std::string exported = spreadma::StudiesCsvText(table);
  spreadma::TableData again;
  Check(stats::ImportStudiesCsv(exported, again).ok());
  Check(spreadma::StudiesCsvText(again) == exported);
  return 0;
}
