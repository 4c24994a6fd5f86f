// Fuzz target for the reader of reported results. Any bytes: the reader ends, every result is
// checked, finite where it can go into the table, with a 1-based place inside the text and a
// text of printable UTF-8; feeding the bytes in two pieces gives the same results.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "reported/reader.h"
#include "reported/table_cells.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckResult(const reported::ReportedResult& r) {
  Check(r.line >= 1 && r.column >= 1);
  for (const char c : r.text) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  if (r.computed) Check(*r.computed >= 0 && *r.computed <= 1);
  for (const reported::TableCell& cell : reported::TableCells(r, reported::Direction::kAgainst)) {
    Check(cell.column >= 1 && cell.column <= 8 && std::isfinite(cell.value));
    if (cell.column == 8) Check(cell.value >= 3);
  }
  Check(!reported::Summary(r).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto whole = reported::ReadResults(text);
  for (const auto& r : whole) CheckResult(r);
  reported::Reader reader;
  reader.Feed(text.substr(0, size / 2));
  reader.Feed(text.substr(size / 2));
  reader.Finish();
  const auto pieces = reader.Take();
  Check(pieces.size() == whole.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) Check(pieces[i].text == whole[i].text);
  return 0;
}
