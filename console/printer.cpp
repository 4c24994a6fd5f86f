/*
 * Collects print-outs in memory; once a byte limit is set, it keeps only what still fits and
 * reports failure.
 */
#include "console/printer.h"

namespace console {

bool MemoryPrinter::Write(std::string_view bytes) {
  if (failAfter_ >= 0) {
    const long room = failAfter_ - static_cast<long>(output_.size());
    if (room < static_cast<long>(bytes.size())) {
      if (room > 0) output_.append(bytes.substr(0, static_cast<std::size_t>(room)));
      return false;
    }
  }
  output_.append(bytes);
  return true;
}

}  // namespace console
