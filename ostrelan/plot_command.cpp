/*
 * Carries a plot request from its words to a text plot or a figure file. Parse checks all words
 * before any file is read, then LoadStudies fills the table and ComputeStudyEffects turns its
 * values into the effects that both kinds of output draw. An empty output name selects text on the
 * output stream; otherwise DrawFigure builds the figure in memory and it is written in one go. The
 * status from LoadStudies is kept to the end and returned when the drawing succeeds.
 */
#include "ostrelan/plot_command.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "console/dos_files.h"
#include "console/terminal_info.h"
#include "ostrelan/report_command.h"
#include "plots/figure.h"
#include "plots/text_plot.h"
#include "spreadma/data/csv.h"
#include "spreadma/stats/study_effects.h"

namespace ostrelan {
namespace {

// kind stays empty until an option names a plot, which lets Parse tell "not given" from a choice.
// Sizes that no option sets keep the defaults of FigureOptions.
struct PlotRequest {
  std::string file, output;
  std::optional<plots::PlotKind> kind;
  plots::FigureOptions figure;
};

// Returns the exit status, so that a caller can report and leave in one statement.
int Usage(const std::string& problem, std::ostream& err) {
  err << "ostrelan plot: " << SafeText(problem) << "\nTry 'ostrelan --help' for more.\n";
  return kExitUnusable;
}

// A positive number of an option, or nothing.
std::optional<double> PositiveNumber(const std::string& text, double most) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be the number: "7.5" passes, "7in" stops at the "i" and is refused. The
  // comparisons are negated so that NaN, for which both are false, is refused too.
  if (end == text.c_str() || *end != '\0' || !(v > 0) || !(v <= most)) return std::nullopt;
  return v;
}

// The format an output name asks for, by its extension (any case).
std::optional<plots::FigureFormat> FormatOf(const std::string& name) {
  // The last dot counts: "fig.v2.PDF" gives "pdf" after the lowering below.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char may hold for bytes above 127;
  // hence the cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "svg") return plots::FigureFormat::kSvg;
  if (ext == "pdf") return plots::FigureFormat::kPdf;
  if (ext == "png") return plots::FigureFormat::kPng;
  return std::nullopt;
}

// Reads the words; an empty text when they make a request, else what is wrong.
std::string Parse(const std::vector<std::string>& args, PlotRequest& r) {
  bool options_end = false;
  std::vector<std::string> files;
  // Starts at 1 because args[0] is the word that chose the mode.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& w = args[i];
    // Takes the next word as an option's value by moving the loop's own index, so the loop does
    // not see that word again. It is taken even when it starts with "-".
    auto value = [&](const char* name) -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      (void)name;
      return args[++i];
    };
    if (options_end || w.size() < 2 || w[0] != '-') {
      files.push_back(w);
    } else if (w == "--") {
      options_end = true;
    } else if (w == "--forest" || w == "--funnel") {
      const plots::PlotKind kind =
          w == "--forest" ? plots::PlotKind::kForest : plots::PlotKind::kFunnel;
      // Naming the same plot twice is accepted; only two different ones clash.
      if (r.kind && *r.kind != kind) return "--forest and --funnel exclude each other";
      r.kind = kind;
    } else if (w == "--all") {
      r.figure.all = true;
    } else if (w == "-o" || w == "--output") {
      const std::optional<std::string> v = value("-o");
      // An empty name is refused because an empty output later means text on the output stream.
      if (!v || v->empty()) return w + " needs a file name";
      r.output = *v;
    } else if (w == "--width" || w == "--height" || w == "--dpi") {
      const std::optional<std::string> v = value(w.c_str());
      const std::optional<double> n =
          v ? PositiveNumber(*v, w == "--dpi" ? 2400 : 200) : std::nullopt;
      if (!n)
        return w + " needs a positive number" +
               (w == "--dpi" ? " up to 2400" : " of inches up to 200");
      if (w == "--width") r.figure.width_in = *n;
      if (w == "--height") r.figure.height_in = *n;
      if (w == "--dpi") r.figure.dpi = static_cast<int>(std::lround(*n));
    } else {
      return "unknown option " + w;
    }
  }
  // Checked after the loop, so FILE and the options may come in any order.
  if (files.size() != 1) return files.empty() ? "no FILE given" : "one FILE only";
  if (!r.kind) return "say which plot: --forest or --funnel";
  r.file = files[0];
  r.figure.kind = *r.kind;
  if (!r.output.empty()) {
    const std::optional<plots::FigureFormat> format = FormatOf(r.output);
    if (!format) return "the output's name must end in .svg, .pdf or .png: " + r.output;
    r.figure.format = *format;
  }
  return {};
}

int TextColumns() {
  const char* columns = std::getenv("COLUMNS");
  if (!columns) return 80;
  const int n = std::atoi(columns);
  // A width outside 60 to 1000 is replaced by 80, not moved to the nearer limit: 59 gives 80. Text
  // that is no number reads as 0 and gives 80 as well.
  return n >= 60 && n <= 1000 ? n : 80;
}

}  // namespace

bool IsPlotCommand(std::string_view word) {
  return word == "plot";
}

int RunPlotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PlotRequest request;
  if (const std::string problem = Parse(args, request); !problem.empty()) {
    return Usage(problem, err);
  }
  spreadma::TableData data;
  std::vector<std::string> labels;
  const int status = LoadStudies(request.file, data, labels, err);
  // Only kExitUnusable stops here. With another status the plot is still drawn, and the status is
  // passed on at the end.
  if (status == kExitUnusable) return status;
  const stats::StudyEffects effects = stats::ComputeStudyEffects(data.values);
  if (request.output.empty()) {
    plots::TextPlotOptions options;
    options.width = TextColumns();
    options.glyphs = console::CharsetFromEnvironment() == console::Charset::kUtf8
                         ? plots::Glyphs::kPc
                         : plots::Glyphs::kAscii;
    options.rows = 24;
    const std::vector<std::string> lines =
        request.figure.kind == plots::PlotKind::kForest
            ? plots::ForestText(effects, labels, options).AllLines()
            : plots::FunnelText(effects, options);
    out << plots::LinesForOutput(lines, options.glyphs);
    // Flushed before the test, since a failed write may not show in the stream's state until the
    // buffer is emptied.
    out.flush();
    if (!out) {
      err << "ostrelan plot: the plot could not be written\n";
      return kExitUnusable;
    }
    return status;
  }
  const plots::Figure figure = plots::DrawFigure(effects, labels, request.figure);
  // Checked before the output is touched, so a figure that cannot be drawn leaves an existing file
  // as it was.
  if (!figure.error.empty()) {
    err << "ostrelan plot: " << SafeText(figure.error) << '\n';
    return kExitUnusable;
  }
  // Only a note: the figure is still written and the exit status does not change.
  if (figure.studies_not_shown > 0) {
    err << "ostrelan plot: note: " << figure.studies_not_shown << " studies beyond the first "
        << plots::kFigureStudyLimit << " are not shown (--all draws every study)\n";
  }
  const int error = console::WriteFileSafely(request.output, figure.bytes);
  if (error != 0) {
    err << "ostrelan plot: " << SafeText(request.output) << ": "
        << SafeText(console::WriteErrorMessage(request.output, error)) << '\n';
    return kExitUnusable;
  }
  return status;
}

}  // namespace ostrelan
