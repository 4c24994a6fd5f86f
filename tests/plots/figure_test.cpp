// The publication figures: an SVG read back (each study's interval ends and point, and the two
// diamonds, where their r values lie on the axis), a PNG's size in pixels and a PDF's pages.
#include "plots/figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>
#include <sstream>

#include "seven_studies.h"

namespace {

struct Point {
  double x, y;
};
using Path = std::vector<Point>;

// The drawn paths of an SVG made by cairo (the glyph outlines in <defs> left out): the points of
// each "d" attribute made of M and L commands only.
std::vector<Path> DrawnPaths(const std::string& svg) {
  // Without a "</defs>" the whole text is read; otherwise reading starts at the first one.
  const std::size_t defs_end = svg.find("</defs>");
  const std::string body = svg.substr(defs_end == std::string::npos ? 0 : defs_end);
  std::vector<Path> paths;
  // The space before d keeps the pattern from matching inside id="...".
  const std::regex d_attribute(" d=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), d_attribute);
       it != std::sregex_iterator(); ++it) {
    // Commands and numbers are split at blanks: "M 10 20 L 30 20" gives the two points (10, 20)
    // and (30, 20).
    std::istringstream in((*it)[1].str());
    Path path;
    std::string command;
    bool plain = true;
    while (in >> command) {
      if (command == "Z") break;  // cairo repeats the start point after a close
      // One curve command drops the whole path, so what is returned has straight sides only, and a
      // closed box has exactly four points. The tests below tell lines from boxes and diamonds by
      // that count.
      if (command != "M" && command != "L") {
        plain = false;
        break;
      }
      Point p{};
      in >> p.x >> p.y;
      path.push_back(p);
    }
    if (plain && !path.empty()) paths.push_back(path);
  }
  return paths;
}

// Each test gets the seven studies drawn anew. Geometry and figure come from the same effects and
// options, so the places the geometry gives can be looked up among the paths read back from the
// SVG.
class ForestSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
    geometry = plots::ForestFigureGeometry(effects, options);
    const plots::Figure figure = plots::DrawFigure(effects, plot_test::SevenLabels(), options);
    ASSERT_EQ(figure.error, "");
    paths = DrawnPaths(figure.bytes);
    // A thousandth of the axis width: a plot 300 units wide allows 0.3. It serves the x values;
    // heights are held to 0.01 instead.
    tolerance = 1e-3 * (geometry.plot_right - geometry.plot_left);
  }
  bool Near(double a, double b) const { return std::fabs(a - b) <= tolerance; }

  plots::FigureOptions options;
  stats::StudyEffects effects;
  plots::ForestGeometry geometry;
  std::vector<Path> paths;
  double tolerance = 0;
};

TEST_F(ForestSvg, EachStudysIntervalAndPointLieAtTheirR) {
  // An assertion that stops the test, since the loop runs only as far as shown and would pass with
  // nothing drawn.
  ASSERT_EQ(geometry.shown, 7u);
  for (std::size_t i = 0; i < geometry.shown; ++i) {
    const stats::StudyEffect& s = effects.studies[i];
    const double y = geometry.row_y[i];
    // An interval that passes the end of the axis is drawn only up to it: with a lower limit of
    // -0.9 on an axis from -0.5, the line starts at -0.5.
    const double x1 = geometry.X(std::max(s.lower, geometry.axis.lo));
    const double x2 = geometry.X(std::min(s.upper, geometry.axis.hi));
    // The order of the paths does not matter, but the line must run from left to right.
    const bool interval = std::any_of(paths.begin(), paths.end(), [&](const Path& p) {
      return p.size() == 2 && std::fabs(p[0].y - y) < 0.01 && std::fabs(p[1].y - y) < 0.01 &&
             Near(p[0].x, x1) && Near(p[1].x, x2);
    });
    EXPECT_TRUE(interval) << "study " << i << ": no line from " << x1 << " to " << x2;
    const bool box = std::any_of(paths.begin(), paths.end(), [&](const Path& p) {
      if (p.size() != 4) return false;
      // Opposite corners give the centre whatever the size of the box: (10, 4) and (14, 8) give
      // (12, 6). The size itself is not checked.
      const double cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
      return Near(cx, geometry.X(s.r)) && std::fabs(cy - y) < 0.01;
    });
    EXPECT_TRUE(box) << "study " << i << ": no box at " << geometry.X(s.r);
  }
}

TEST_F(ForestSvg, TheDiamondsSpanThePooledIntervals) {
  for (const auto& [pooled, y] :
       {std::pair{effects.fixed, geometry.fixed_y}, std::pair{effects.random, geometry.random_y}}) {
    const bool found = std::any_of(paths.begin(), paths.end(), [&](const Path& p) {
      // The corners are expected in the order left, middle, right; the left one lies at the
      // diamond's mid height, and the fourth is not looked at.
      return p.size() == 4 && Near(p[0].x, geometry.X(pooled.lower)) &&
             Near(p[1].x, geometry.X(pooled.r)) && Near(p[2].x, geometry.X(pooled.upper)) &&
             std::fabs(p[0].y - y) < 0.01;
    });
    EXPECT_TRUE(found) << "no diamond for r = " << pooled.r;
  }
}

// Reads four bytes, highest first, and needs at + 3 to be inside the string. Each goes through
// unsigned char, because a plain char may be negative from 0x80 up and would fill the upper bits.
// Example: 00 00 02 BC is 2 x 256 + 188 = 700.
std::uint32_t BigEndian(const std::string& b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

TEST(Figures, PngIsAsLargeAsItsInchesAtItsResolution) {
  const stats::StudyEffects effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
  plots::FigureOptions options;
  options.format = plots::FigureFormat::kPng;
  options.dpi = 100;
  plots::Figure png = plots::DrawFigure(effects, {}, options);
  ASSERT_EQ(png.error, "");
  ASSERT_EQ(png.bytes.substr(1, 3), "PNG");
  // A PNG has its width at byte 16 and its height at byte 20, after the 8-byte signature and the
  // length and type of the first chunk.
  EXPECT_EQ(BigEndian(png.bytes, 16), 700u);  // 7 inches
  EXPECT_EQ(BigEndian(png.bytes, 20), 295u);  // 1.2 + 7 x 0.25 inches
  // Format and 100 dpi carry over from above, so 4 by 3 inches become 400 by 300 pixels.
  options.kind = plots::PlotKind::kFunnel;
  options.width_in = 4;
  options.height_in = 3;
  png = plots::DrawFigure(effects, {}, options);
  EXPECT_EQ(BigEndian(png.bytes, 16), 400u);
  EXPECT_EQ(BigEndian(png.bytes, 20), 300u);
  options.dpi = 2400;
  // 200 inches at 2400 dpi would be 480000 pixels high, which must give an error text.
  options.height_in = 200;
  EXPECT_NE(plots::DrawFigure(effects, {}, options).error.find("too large"), std::string::npos);
}

TEST(Figures, PdfHasOnePage) {
  const stats::StudyEffects effects = stats::ComputeStudyEffects(plot_test::SevenStudies());
  for (const plots::PlotKind kind : {plots::PlotKind::kForest, plots::PlotKind::kFunnel}) {
    plots::FigureOptions options;
    options.kind = kind;
    options.format = plots::FigureFormat::kPdf;
    const plots::Figure pdf = plots::DrawFigure(effects, plot_test::SevenLabels(), options);
    ASSERT_EQ(pdf.bytes.substr(0, 5), "%PDF-");
    std::size_t pages = 0;
    for (std::size_t at = pdf.bytes.find("/Type /Page"); at != std::string::npos;
         at = pdf.bytes.find("/Type /Page", at + 1)) {
      // "/Type /Page" is also the start of "/Type /Pages", the page tree's entry, so a match that
      // goes on with an s adds 0.
      pages += pdf.bytes.compare(at, 12, "/Type /Pages") != 0;
    }
    EXPECT_EQ(pages, 1u);
  }
}

TEST(Figures, MoreThan200StudiesAreCutUnlessAllAreAsked) {
  // Row 0 stays blank and the studies start at row 1, so 251 rows hold 250 studies, 50 more than
  // the 200 shown.
  spreadma::ValueTable many(251, spreadma::BlankRow());
  for (std::size_t r = 1; r < many.size(); ++r) {
    many[r][spreadma::kR] = 0.3f;
    many[r][spreadma::kN] = 50;
  }
  const stats::StudyEffects effects = stats::ComputeStudyEffects(many);
  plots::FigureOptions options;
  EXPECT_EQ(plots::DrawFigure(effects, {}, options).studies_not_shown, 50u);
  options.all = true;
  EXPECT_EQ(plots::DrawFigure(effects, {}, options).studies_not_shown, 0u);
  EXPECT_EQ(plots::ForestFigureGeometry(effects, options).shown, 250u);
}

}  // namespace
