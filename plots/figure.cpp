/*
 * Draws a forest or funnel plot of study correlations with cairo and returns it as the bytes of an
 * SVG, PDF or PNG image. DrawFigure works out the forest layout first, since its count of shown
 * studies serves both kinds, then makes the surface, draws in points and collects the output. SVG
 * and PDF data reaches the byte string through a stream callback, while a PNG is drawn in memory
 * and encoded afterwards by WritePng. After an error the bytes are cleared, so a caller never gets
 * part of an image.
 */
#include "plots/figure.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "plots/text_plot.h"

namespace plots {
namespace {

// Layout is in points: a study row is at most 18 points high and a pooled row 14.4. DrawFigure
// scales points to pixels for PNG.
constexpr double kPointsPerInch = 72;
constexpr double kRow = 0.25 * kPointsPerInch;  // one study
constexpr double kHeader = 0.25 * kPointsPerInch;
constexpr double kPooledRow = 0.2 * kPointsPerInch;
constexpr double kFontSize = 8;
constexpr std::size_t kLabelCharacters = 40;
// Cairo's image surfaces take at most 32767 pixels a side.
constexpr double kMaxPngPixels = 32767;

std::size_t Shown(const stats::StudyEffects& e, const FigureOptions& o) {
  return o.all ? e.studies.size() : std::min(e.studies.size(), kFigureStudyLimit);
}

// A label cut to 40 characters with "…", control characters as '?'.
std::string FigureLabel(const std::string& utf8) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the other bytes raise the
    // count and a cut falls between characters.
    if ((b & 0xC0) != 0x80) {
      if (++chars > kLabelCharacters) {  // the 40th character gives way to the ellipsis
        // Takes off the whole 40th character, its continuation bytes first and then its lead byte.
        // With the ellipsis the result is again 40 characters.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
          out.pop_back();
        if (!out.empty()) out.pop_back();
        return out + "\xE2\x80\xA6";
      }
    }
    out += b < 0x20 || b == 0x7F ? '?' : utf8[i];
  }
  return out;
}

// The label as cairo can draw it: valid UTF-8 only.
std::string ValidUtf8(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2 announces three bytes. C0, C1 and F5 upwards never
    // start valid UTF-8 and get 0, as do stray continuation bytes.
    const int n = b < 0x80                 ? 1
                  : b >= 0xC2 && b <= 0xDF ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
    bool ok = n > 0 && i + static_cast<std::size_t>(n) <= s.size();
    for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    // Only one byte is given up, so a valid character right after a bad byte survives.
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(s, i, static_cast<std::size_t>(n));
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Cairo's stream callback. The closure is the address of figure.bytes, which must stay in place
// until the surface is finished.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// The image as an RGB PNG, written with fast compression (a figure of 300 dpi has millions of
// pixels; the default compression takes several times as long for a few per cent less).
bool WritePng(cairo_surface_t* image, std::string& out) {
  // Pending drawing must reach the image before its memory is read directly.
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  // A row in memory may be longer than its pixels, so rows are addressed by stride, not by width.
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // After a libpng error control jumps back here with a nonzero value. The output may then hold
  // part of an image, which DrawFigure clears. The row buffer is built before setjmp, so it exists
  // on both paths.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Opaque ARGB32 in native order: the pixel is a 32-bit 0xAARRGGBB.
    const auto* pixels =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // The casts keep the low eight bits: 0xFF3366CC gives the bytes 33, 66 and CC, and alpha is
      // dropped.
      const std::uint32_t p = pixels[x];
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The align value is the share of the text's width that lies left of x: 0 starts the text at x,
// 0.5 centres it and 1 ends it there. y is the baseline.
void Text(cairo_t* cr, double x, double y, const std::string& text, double align) {
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_move_to(cr, x - align * ext.x_advance, y);
  cairo_show_text(cr, text.c_str());
}

void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void Diamond(cairo_t* cr, const ForestGeometry& g, const stats::PooledCorrelation& p, double y) {
  const double h = 0.07 * kPointsPerInch;
  cairo_move_to(cr, g.X(p.lower), y);
  cairo_line_to(cr, g.X(p.r), y - h);
  cairo_line_to(cr, g.X(p.upper), y);
  cairo_line_to(cr, g.X(p.r), y + h);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// An r of 0.31 with limits 0.12 and 0.48 reads ".31 [.12, .48]".
std::string Interval(double r, double lo, double hi) {
  return RText(r) + " [" + RText(lo) + ", " + RText(hi) + "]";
}

// A white page, black ink, the text font and the line width every figure uses.
void StartPage(cairo_t* cr) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  cairo_set_line_width(cr, 0.75);
}

// A filled arrowhead with its tip at (x, y), pointing left (direction -1) or right (+1).
void Arrowhead(cairo_t* cr, double x, double y, int direction) {
  constexpr double a = 3;
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x - direction * a, y - a);
  cairo_line_to(cr, x - direction * a, y + a);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Expects g from ForestFigureGeometry for the same effects, since it reads one row_y entry for
// each shown study.
void DrawForest(cairo_t* cr, const stats::StudyEffects& e, const std::vector<std::string>& labels,
                const ForestGeometry& g) {
  StartPage(cr);
  const double left = 0.1 * kPointsPerInch, right = g.width - 0.1 * kPointsPerInch;
  // Sets the baseline 2.8 points below a row's centre, so that 8-point text looks centred on the
  // row.
  const double baseline = kFontSize * 0.35;
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  Text(cr, left, kHeader * 0.7, "Study", 0);
  Text(cr, right - 0.55 * kPointsPerInch, kHeader * 0.7, "r [95% CI]", 1);
  Text(cr, right, kHeader * 0.7, "Weight", 1);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The largest weight among the shown studies sets the marker scale; studies left out have no
  // influence.
  double max_weight = 0;
  for (std::size_t i = 0; i < g.shown; ++i)
    max_weight = std::max(max_weight, e.studies[i].weight_percent);
  for (std::size_t i = 0; i < g.shown; ++i) {
    const stats::StudyEffect& s = e.studies[i];
    const double y = g.row_y[i];
    Text(cr, left, y + baseline, ValidUtf8(FigureLabel(StudyName(labels, s.row))), 0);
    Text(cr, right - 0.55 * kPointsPerInch, y + baseline, Interval(s.r, s.lower, s.upper), 1);
    char weight[32];
    std::snprintf(weight, sizeof weight, "%.1f%%", s.weight_percent);
    Text(cr, right, y + baseline, weight, 1);
    // The line is clipped to the plot area, which keeps it out of the text columns on either side.
    const double x1 = std::max(g.X(s.lower), g.plot_left);
    const double x2 = std::min(g.X(s.upper), g.plot_right);
    Line(cr, x1, y, x2, y);
    // An interval beyond the axis ends in an arrowhead at the axis end.
    if (g.X(s.lower) < g.plot_left) Arrowhead(cr, x1, y, -1);
    if (g.X(s.upper) > g.plot_right) Arrowhead(cr, x2, y, +1);
    // The square root damps differences in weight: sides run from 2 to 8 points, and a quarter of
    // the largest weight gives 2 + 6 * 0.5 = 5. If no weight is positive, the side is 8.
    const double side = 2 + 6 * (max_weight > 0 ? std::sqrt(s.weight_percent / max_weight) : 1);
    cairo_rectangle(cr, g.X(s.r) - side / 2, y - side / 2, side, side);
    cairo_fill(cr);
  }
  if (e.pooled) {
    Text(cr, left, g.fixed_y + baseline, "Fixed effect", 0);
    Text(cr, right - 0.55 * kPointsPerInch, g.fixed_y + baseline,
         Interval(e.fixed.r, e.fixed.lower, e.fixed.upper), 1);
    Diamond(cr, g, e.fixed, g.fixed_y);
    Text(cr, left, g.random_y + baseline, "Random effects (DerSimonian-Laird)", 0);
    Text(cr, right - 0.55 * kPointsPerInch, g.random_y + baseline,
         Interval(e.random.r, e.random.lower, e.random.upper), 1);
    Text(cr, right, g.random_y + baseline, "100.0%", 1);
    Diamond(cr, g, e.random, g.random_y);
    Text(cr, left, g.prediction_y + baseline, "Prediction interval", 0);
    Text(cr, right - 0.55 * kPointsPerInch, g.prediction_y + baseline,
         "[" + RText(e.prediction_lower) + ", " + RText(e.prediction_upper) + "]", 1);
    // Clipped like the study intervals, but the end strokes are drawn at the clipped ends instead
    // of arrowheads.
    const double p1 = std::max(g.X(e.prediction_lower), g.plot_left);
    const double p2 = std::min(g.X(e.prediction_upper), g.plot_right);
    Line(cr, p1, g.prediction_y, p2, g.prediction_y);
    Line(cr, p1, g.prediction_y - 3, p1, g.prediction_y + 3);
    Line(cr, p2, g.prediction_y - 3, p2, g.prediction_y + 3);
  }
  // The axis with its ticks, and a dashed line at 0.
  const double axis_y = g.height - 0.35 * kPointsPerInch;
  Line(cr, g.plot_left, axis_y, g.plot_right, axis_y);
  // Ticks are evenly spaced, so the first gap is the step that decides the decimals. A lone tick
  // falls back to 1, which gives none.
  const double step = g.axis.ticks.size() > 1 ? g.axis.ticks[1] - g.axis.ticks[0] : 1;
  for (const double t : g.axis.ticks) {
    Line(cr, g.X(t), axis_y, g.X(t), axis_y + 3);
    Text(cr, g.X(t), axis_y + 3 + kFontSize, TickText(t, step), 0.5);
  }
  Text(cr, (g.plot_left + g.plot_right) / 2, g.height - 0.06 * kPointsPerInch, "Correlation r",
       0.5);
  // Drawn only when 0 lies strictly inside the axis. The dash pattern is reset afterwards, or
  // later lines would be dashed too.
  if (g.axis.lo < 0 && g.axis.hi > 0) {
    const double dash[] = {2, 2};
    cairo_set_dash(cr, dash, 2, 0);
    Line(cr, g.X(0), kHeader, g.X(0), axis_y);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  if (g.left_out > 0) {
    char note[96];
    std::snprintf(note, sizeof note, "%zu studies not shown", g.left_out);
    Text(cr, left, g.height - 0.06 * kPointsPerInch, note, 0);
  }
}

void DrawFunnel(cairo_t* cr, const stats::StudyEffects& e, double width, double height,
                std::size_t shown) {
  StartPage(cr);
  const double left = 0.7 * kPointsPerInch, right = width - 0.3 * kPointsPerInch;
  const double top = 0.3 * kPointsPerInch, bottom = height - 0.6 * kPointsPerInch;
  // Starting zlo and zhi at 0 keeps r = 0 within the range whatever the studies are.
  double max_se = 0, zlo = 0, zhi = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    max_se = std::max(max_se, e.studies[i].se);
    zlo = std::min(zlo, e.studies[i].z);
    zhi = std::max(zhi, e.studies[i].z);
  }
  // Without a positive standard error 0.5 stands in, so the axis has a height to divide by.
  if (max_se == 0) max_se = 0.5;
  const Axis se_axis = NiceAxis(0, max_se, 5, 0, 1e9);
  // The centre is the fixed-effect estimate in z; without pooling it is the first study's z, or 0
  // when no study is shown.
  const double centre = e.pooled ? std::atanh(e.fixed.r) : (shown ? e.studies[0].z : 0.0);
  // The 95% limits are widest at the largest standard error on the axis, so the range is taken out
  // to their ends there.
  zlo = std::min(zlo, centre - stats::kZ975 * se_axis.hi);
  zhi = std::max(zhi, centre + stats::kZ975 * se_axis.hi);
  const double pad = 0.05 * (zhi - zlo);
  const double lo = zlo - pad, hi = zhi + pad;
  const Axis r_axis = RTicksWithin(lo, hi, 6);
  // Takes z, not r, so the r ticks go through atanh before they are placed.
  auto X = [&](double z) { return left + (z - lo) / (hi - lo) * (right - left); };
  // Standard error 0 is at the top and larger values lie lower, so more precise studies stand
  // higher.
  auto Y = [&](double se) { return top + se / se_axis.hi * (bottom - top); };
  const double dash[] = {3, 2};
  cairo_set_dash(cr, dash, 2, 0);
  // On the z scale the limits are straight lines in the standard error, so two points are enough
  // for each.
  Line(cr, X(centre), Y(0), X(centre - stats::kZ975 * se_axis.hi), Y(se_axis.hi));
  Line(cr, X(centre), Y(0), X(centre + stats::kZ975 * se_axis.hi), Y(se_axis.hi));
  cairo_set_dash(cr, nullptr, 0, 0);
  Line(cr, X(centre), Y(0), X(centre), Y(se_axis.hi));
  for (std::size_t i = 0; i < shown; ++i) {
    cairo_arc(cr, X(e.studies[i].z), Y(e.studies[i].se), 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  Line(cr, left, bottom, right, bottom);
  Line(cr, left, top, left, bottom);
  const double r_step = r_axis.ticks.size() > 1 ? r_axis.ticks[1] - r_axis.ticks[0] : 0.1;
  for (const double t : r_axis.ticks) {
    Line(cr, X(std::atanh(t)), bottom, X(std::atanh(t)), bottom + 3);
    Text(cr, X(std::atanh(t)), bottom + 3 + kFontSize, TickText(t, r_step), 0.5);
  }
  const double se_step = se_axis.ticks.size() > 1 ? se_axis.ticks[1] - se_axis.ticks[0] : 0.1;
  for (const double t : se_axis.ticks) {
    Line(cr, left - 3, Y(t), left, Y(t));
    Text(cr, left - 5, Y(t) + kFontSize * 0.35, TickText(t, se_step), 1);
  }
  Text(cr, (left + right) / 2, height - 0.1 * kPointsPerInch,
       "Correlation r (on the scale of Fisher's z)", 0.5);
  cairo_save(cr);
  cairo_move_to(cr, 0.2 * kPointsPerInch, (top + bottom) / 2);
  cairo_rotate(cr, -M_PI / 2);
  Text(cr, 0, 0, "Standard error", 0.5);
  cairo_restore(cr);
}

}  // namespace

ForestGeometry ForestFigureGeometry(const stats::StudyEffects& e, const FigureOptions& o) {
  ForestGeometry g;
  g.shown = Shown(e, o);
  g.left_out = e.studies.size() - g.shown;
  g.width = o.width_in * kPointsPerInch;
  const double pooled_rows = e.pooled ? 3 : 0;
  // Without a given height each study adds 0.25 inch to a base of 1.2: 10 studies make 3.7 inches,
  // or 266.4 points.
  g.height = o.height_in ? *o.height_in * kPointsPerInch
                         : (1.2 + 0.25 * static_cast<double>(g.shown)) * kPointsPerInch;
  const double axis_space = 0.35 * kPointsPerInch;
  const double available = g.height - kHeader - axis_space - pooled_rows * kPooledRow - 6;
  // Rows shrink when the height is short: 10 studies with pooled rows at 266.4 points leave 174,
  // so 17.4 each. With no study the division is skipped.
  const double row = g.shown ? std::min(kRow, available / static_cast<double>(g.shown)) : kRow;
  for (std::size_t i = 0; i < g.shown; ++i) {
    g.row_y.push_back(kHeader + row * (static_cast<double>(i) + 0.5));
  }
  const double after = kHeader + row * static_cast<double>(g.shown) + 4;
  // These heights are filled in even when nothing is pooled; DrawForest reads them only under
  // e.pooled.
  g.fixed_y = after + kPooledRow * 0.5;
  g.random_y = after + kPooledRow * 1.5;
  g.prediction_y = after + kPooledRow * 2.5;
  g.plot_left = g.width * 0.38;
  g.plot_right = g.width * 0.70;
  // Single studies widen the axis by their r alone, not by their intervals, so one wide interval
  // cannot squeeze the plot. Starting from 0 keeps r = 0 in range.
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < g.shown; ++i) {
    lo = std::min(lo, e.studies[i].r);
    hi = std::max(hi, e.studies[i].r);
  }
  if (e.pooled) {
    lo = std::min({lo, e.fixed.lower, e.random.lower, e.prediction_lower});
    hi = std::max({hi, e.fixed.upper, e.random.upper, e.prediction_upper});
  }
  g.axis = NiceAxis(lo, hi, 5, -1, 1);
  return g;
}

Figure DrawFigure(const stats::StudyEffects& e, const std::vector<std::string>& labels,
                  const FigureOptions& o) {
  Figure figure;
  // Needed for a funnel too, which takes its shown and left_out counts from here.
  const ForestGeometry g = ForestFigureGeometry(e, o);
  figure.studies_not_shown = g.left_out;
  const double width = o.width_in * kPointsPerInch;
  const double height =
      o.kind == PlotKind::kForest ? g.height : (o.height_in ? *o.height_in : 5.0) * kPointsPerInch;
  // Written as a negated test so that NaN, which fails every comparison, is refused as well.
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    figure.error = "the figure's width and height must be positive";
    return figure;
  }
  cairo_surface_t* surface = nullptr;
  // At 300 dpi this is about 4.17 pixels a point; SVG and PDF stay in points.
  const double scale = o.format == FigureFormat::kPng ? o.dpi / kPointsPerInch : 1.0;
  if (o.format == FigureFormat::kSvg) {
    surface = cairo_svg_surface_create_for_stream(Append, &figure.bytes, width, height);
  } else if (o.format == FigureFormat::kPdf) {
    surface = cairo_pdf_surface_create_for_stream(Append, &figure.bytes, width, height);
  } else {
    // Rounded up so that a fractional last pixel is not cut off. The limits are tested on doubles,
    // before the casts to int, which would be undefined for values out of range.
    const double pw = std::ceil(width * scale), ph = std::ceil(height * scale);
    if (pw > kMaxPngPixels || ph > kMaxPngPixels || pw * ph > 4e8) {
      figure.error =
          "too large for a PNG image at this resolution: choose SVG or PDF, or a "
          "smaller --dpi";
      return figure;
    }
    surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph));
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  if (o.kind == PlotKind::kForest) {
    DrawForest(cr, e, labels, g);
  } else {
    DrawFunnel(cr, e, width, height, g.shown);
  }
  cairo_destroy(cr);
  if (o.format == FigureFormat::kPng && !WritePng(surface, figure.bytes)) {
    figure.error = "the PNG image could not be made";
  }
  // Finishing makes cairo write what remains of an SVG or PDF through Append, so it comes before
  // the status is read. WritePng has to run earlier, while the image can still be read.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // A cairo error replaces any earlier text.
  if (status != CAIRO_STATUS_SUCCESS) figure.error = cairo_status_to_string(status);
  if (!figure.error.empty()) figure.bytes.clear();
  return figure;
}

}  // namespace plots
