// Fuzz target for the data file loader. Any bytes: the loader never fails hard; a refused file
// leaves the tables it was given as they were; an accepted one writes a file that reads back to
// the same tables (the written text is a fixed point).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "spreadma/data/table_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  spreadma::TableData tables = spreadma::TableData::Fresh(15);
  tables.values[1][spreadma::kT] = 2.5f;  // something a refused load must not lose
  const std::string before = spreadma::TableFileText(tables);
  const spreadma::FileResult result = spreadma::ParseTableFile(bytes, tables);
  const std::string after = spreadma::TableFileText(tables);
  if (!result.ok()) {
    Check(!result.message.empty());
    Check(after == before);
    return 0;
  }
  Check(result.message.empty());
  Check(tables.MaxRows() >= 15);
  spreadma::TableData again;
  Check(spreadma::ParseTableFile(after, again).ok());
  Check(spreadma::TableFileText(again) == after);
  return 0;
}
