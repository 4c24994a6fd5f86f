// Fuzz target for what the program computes and draws from a table of studies: any bytes read
// as a CSV file (the first byte choosing the plots' width, characters, order and height), then
// F3's combination, the more results with their report text, and the forest and funnel plots as
// text. Every step ends; every plot line fits its width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plots/text_plot.h"
#include "spreadma/data/table_file.h"
#include "spreadma/stats/combine.h"
#include "spreadma/stats/csv_import.h"
#include "spreadma/stats/more_results.h"
#include "spreadma/stats/progress.h"
#include "spreadma/stats/study_effects.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckWidth(const std::vector<std::string>& lines, int width) {
  for (const std::string& line : lines) Check(line.size() <= static_cast<std::size_t>(width));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  spreadma::TableData table = spreadma::TableData::Fresh(15);
  if (!stats::ImportStudiesCsv(bytes, table).ok()) return 0;

  stats::NullReporter quiet;
  stats::CombineStudies(table.values, table.results, quiet);
  const stats::MoreResults more = stats::ComputeMoreResults(table.values);
  Check(!stats::MoreResultsReportText(more, stats::DefaultRowName).empty());
  stats::MoreResultRows(more, stats::DefaultRowName);

  plots::TextPlotOptions options;
  options.width = 60 + (choice & 0x3F);
  options.glyphs = (choice & 0x40) != 0 ? plots::Glyphs::kAscii : plots::Glyphs::kPc;
  options.sort = static_cast<plots::SortOrder>((choice >> 3) % 3);
  options.rows = 8 + (choice & 0x1F);
  const stats::StudyEffects effects = stats::ComputeStudyEffects(table.values);
  CheckWidth(plots::ForestText(effects, table.LabelsByRow(), options).AllLines(), options.width);
  CheckWidth(plots::FunnelText(effects, options), options.width);
  return 0;
}
