/*
 * Builds a complete SVG page as one string from a grid of cells and its captions. A first pass
 * over the cells finds the range of the usable values, which gives the colour scale and its ticks.
 * The page size is worked out next, because the opening svg element already states it, and then
 * the parts are appended from top to bottom: titles, cells, colour bar, legend and footer. Caption
 * text goes through xml_escaped and coordinates through number, which keeps the markup well formed
 * and compact.
 */
#include "rchmap/svg_map.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "rchmap/colour_scale.hpp"

namespace rchmap {

namespace {

// Page geometry in CSS pixels.
constexpr double margin = 24.0;
constexpr double map_top = 84.0;  // below the title and two subtitle lines
constexpr double largest_map_width = 760.0;
constexpr double largest_map_height = 600.0;
// Keeps a grid of a few cells from being blown up to the full map size.
constexpr double largest_cell = 24.0;
constexpr double bar_gap = 36.0;  // between the map and the colour bar
constexpr double bar_width = 18.0;
// A map of one or two rows would otherwise leave no room for the tick labels.
constexpr double smallest_bar_height = 200.0;
constexpr double tick_length = 5.0;
constexpr double label_char_width = 7.0;   // of the 11 px tick labels, generous
constexpr double title_char_width = 10.5;  // of the 18 px bold title, generous

/// A coordinate: at most three decimals, no trailing zeros.
std::string number(double value) {
  // Rounding comes first, so a tiny negative value turns into -0 and is caught by the last test
  // below.
  const double rounded = std::round(value * 1000.0) / 1000.0;
  char buffer[48];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
  std::string text(buffer, r.ptr);
  // The fixed format puts a point in the text, which stops the erasing before the whole part:
  // "100.000" becomes "100." and then "100", while "12.500" becomes "12.5".
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

std::string integer(long long value) {
  // Room for the sign and 19 digits of a 64-bit number.
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

/// A value for the info line: four significant digits.
std::string short_value(double value) {
  // The general format picks the notation by size: 0.00021347 gives "0.0002135" and 15234 gives
  // "1.523e+04".
  char buffer[48];
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
  return std::string(buffer, r.ptr);
}

// The limits start inverted so that the first value sets both. They are meaningful only when cells
// is above zero.
struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  long long cells = 0;
  long long unreadable = 0;
  long long inactive = 0;
};

Range range_of(const CellGrid& grid) {
  Range range;
  for (std::size_t n = 0; n < grid.values.size(); ++n) {
    const double v = grid.values[n];
    // The state is tested before the value, because an inactive cell may store 0.0, which would
    // pull the low end of the scale down. Infinities and NaN count as unreadable, so the range is
    // finite whenever there is a value.
    if (grid.states[n] == CellState::inactive) {
      ++range.inactive;
    } else if (grid.states[n] == CellState::unreadable || !std::isfinite(v)) {
      ++range.unreadable;
    } else {
      ++range.cells;
      range.low = std::min(range.low, v);
      range.high = std::max(range.high, v);
    }
  }
  return range;
}

}  // namespace

// Escapes the five characters special to XML, for use in both text and attributes. The other bytes
// pass unchanged, and since no byte of a multi-byte UTF-8 character equals one of the five, such
// characters stay whole.
std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string render_svg(const CellGrid& grid, const MapText& text) {
  const Range range = range_of(grid);
  const bool has_values = range.cells > 0;
  // scale_over needs finite ends, which an empty range lacks; the default scale has no ticks, so
  // the label loop below does nothing.
  const ValueScale scale = has_values ? scale_over(range.low, range.high) : ValueScale{};

  const double ncol = grid.size.ncol;
  const double nrow = grid.size.nrow;
  // The tightest of the three limits wins. For 100 columns and 50 rows it is min(7.6, 12, 24) =
  // 7.6, rounded down to 7, which makes a map of 700 by 350 pixels. With 1000 columns the size
  // stays at 0.76, as rounding down would give 0.
  double cell = std::min({largest_map_width / ncol, largest_map_height / nrow, largest_cell});
  if (cell >= 1.0) cell = std::floor(cell);  // whole pixels where the grid allows
  const double map_width = cell * ncol;
  const double map_height = cell * nrow;

  const double bar_x = margin + map_width + bar_gap;
  const double bar_top = map_top;
  const double bar_height = std::max(map_height, smallest_bar_height);
  // Counted in characters and turned into pixels below. Each tick label gets two characters of
  // spare room.
  std::size_t widest_label = text.unit.size();
  for (const double t : scale.ticks)
    widest_label = std::max(widest_label, tick_label(t, scale.decimals).size() + 2);
  // The legend sits below the map and the colour bar.
  const double legend_top = map_top + std::max(map_height, bar_height) + 28.0;
  // Three extra characters, 21 px, cover the 18 px by which the legend text is set in behind its
  // colour square.
  std::size_t legend_chars = text.inactive_label.size() + 3;
  // The fixed wording of the unreadable entry takes 27 characters, which leaves 9 for the count
  // and the indent.
  if (range.unreadable > 0) legend_chars = std::max<std::size_t>(legend_chars, 36);
  // The widest of three parts sets the page width: the colour bar with its labels, the legend or
  // the title.
  const double width =
      std::max({bar_x + bar_width + tick_length + 6.0 +
                    label_char_width * static_cast<double>(widest_label) + margin,
                margin * 2 + label_char_width * static_cast<double>(legend_chars),
                margin * 2 + title_char_width * static_cast<double>(text.title.size())});
  // The second legend entry needs 20 px more; the condition has to match the one that draws it
  // near the end.
  const double legend_bottom = legend_top + (range.unreadable > 0 ? 40.0 : 20.0);
  const double height = legend_bottom + 40.0;

  std::string svg;
  // A cell with one-digit coordinates and a "#rrggbb" fill takes 56 bytes. This is only an
  // estimate to save reallocations, and the string still grows when coordinates are longer.
  svg.reserve(grid.values.size() * 56 + 4096);
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) +
         "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif\">\n";
  svg += "<title>" + xml_escaped(text.title + " (" + text.source + ")") + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + number(margin) + "\" y=\"32\" font-size=\"18\" font-weight=\"bold\">" +
         xml_escaped(text.title) + "</text>\n";
  std::string subtitle = text.source;
  if (!text.context.empty()) subtitle += "  \u00b7  " + text.context;
  subtitle += "  \u00b7  " + integer(grid.size.nrow) + " rows \u00d7 " + integer(grid.size.ncol) +
              " columns";
  svg += "<text x=\"" + number(margin) + "\" y=\"54\" font-size=\"12\" fill=\"#333333\">" +
         xml_escaped(subtitle) + "</text>\n";
  std::string info = integer(range.cells) + " cells with a value";
  if (has_values)
    info += ", from " + short_value(range.low) + " to " + short_value(range.high) + " " + text.unit;
  svg += "<text x=\"" + number(margin) + "\" y=\"72\" font-size=\"12\" fill=\"#555555\">" +
         xml_escaped(info) + "</text>\n";

  // The cells, in grid units: column j, row i is the unit square at
  // (j - 1, i - 1).
  svg += "<g id=\"cells\" transform=\"translate(" + number(margin) + "," + number(map_top) +
         ") scale(" + number(cell) + ")\" shape-rendering=\"crispEdges\">\n";
  // Positions stay whole numbers because the group's transform does the scaling. With 7 px cells,
  // row 2, column 3 is written as x = 2, y = 1 and appears at 24 + 14 = 38, 84 + 7 = 91.
  for (std::int32_t i = 1; i <= grid.size.nrow; ++i) {
    for (std::int32_t j = 1; j <= grid.size.ncol; ++j) {
      const std::size_t n = grid.index(i, j);
      const double v = grid.values[n];
      std::string fill;
      // These tests must sort cells as range_of does: a cell that gets a colour was then counted
      // in the range, so its position lies between 0 and 1.
      if (grid.states[n] == CellState::inactive)
        fill = inactive_fill;
      else if (grid.states[n] == CellState::unreadable || !std::isfinite(v))
        fill = unreadable_fill;
      else
        fill = hex_colour(colour_at(scale.position(v)));
      svg += "<rect x=\"" + integer(j - 1) + "\" y=\"" + integer(i - 1) +
             "\" width=\"1\" height=\"1\" fill=\"" + fill + "\"/>\n";
    }
  }
  svg += "</g>\n";
  // The frame is drawn outside the scaled group, so its line width does not grow with the cell
  // size, and after the cells, so they do not cover it.
  svg += "<rect x=\"" + number(margin) + "\" y=\"" + number(map_top) + "\" width=\"" +
         number(map_width) + "\" height=\"" + number(map_height) +
         "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"0.75\"/>\n";

  // Colour bar: lowest value at the bottom.
  svg += "<defs><linearGradient id=\"colour-map\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">";
  // Offsets are evenly spaced, as colour_at assumes: with ten stops they run 0, 0.111, 0.222 and
  // so on up to 1.
  for (std::size_t k = 0; k < colour_map_stops.size(); ++k)
    svg += "<stop offset=\"" +
           number(static_cast<double>(k) / static_cast<double>(colour_map_stops.size() - 1)) +
           "\" stop-color=\"" + hex_colour(colour_map_stops[k]) + "\"/>";
  svg += "</linearGradient></defs>\n";
  svg += "<text x=\"" + number(bar_x) + "\" y=\"" + number(bar_top - 8.0) + "\" font-size=\"12\">" +
         xml_escaped(text.unit) + "</text>\n";
  if (has_values) {
    svg += "<rect id=\"colour-bar\" x=\"" + number(bar_x) + "\" y=\"" + number(bar_top) +
           "\" width=\"" + number(bar_width) + "\" height=\"" + number(bar_height) +
           "\" fill=\"url(#colour-map)\" stroke=\"#333333\" stroke-width=\"0.75\"/>\n";
    svg += "<g id=\"ticks\" font-size=\"11\" stroke-width=\"0.75\">\n";
    for (const double t : scale.ticks) {
      // scale_over accepts ticks a hair outside the range, and the clamp keeps those on the bar.
      // When all values are equal the position is 0.5, which puts the one tick at half height.
      const double position = std::clamp(scale.position(t), 0.0, 1.0);
      // SVG y grows downwards, hence the reversal: on a 350 px bar over values 0 to 10, tick 2 has
      // position 0.2 and lies at 84 + 350 * 0.8 = 364.
      const double y = bar_top + bar_height * (1.0 - position);
      const double x = bar_x + bar_width;
      svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" +
             number(x + tick_length) + "\" y2=\"" + number(y) + "\" stroke=\"#333333\"/>";
      // Text is placed by its baseline, so 4 px down centres the 11 px label on its tick line.
      svg += "<text x=\"" + number(x + tick_length + 3.0) + "\" y=\"" + number(y + 4.0) + "\">" +
             xml_escaped(tick_label(t, scale.decimals)) + "</text>\n";
    }
    svg += "</g>\n";
  } else {
    // Without values there is no range to label, so this note takes the place of the bar and its
    // ticks.
    svg += "<text x=\"" + number(bar_x) + "\" y=\"" + number(bar_top + 14.0) +
           "\" font-size=\"12\">no cell has a value</text>\n";
  }

  // Legend of the cells without a colour of the scale.
  svg += "<g id=\"legend\" font-size=\"11\">\n";
  // This entry is drawn even when no cell is inactive. The square starts 10 px above the text's
  // baseline and ends 2 px below it.
  svg += "<rect x=\"" + number(margin) + "\" y=\"" + number(legend_top - 10.0) +
         "\" width=\"12\" height=\"12\" fill=\"" + std::string(inactive_fill) +
         "\" stroke=\"#333333\" stroke-width=\"0.5\"/><text x=\"" + number(margin + 18.0) +
         "\" y=\"" + number(legend_top) + "\">" + xml_escaped(text.inactive_label) + "</text>\n";
  if (range.unreadable > 0)
    svg += "<rect x=\"" + number(margin) + "\" y=\"" + number(legend_top + 10.0) +
           "\" width=\"12\" height=\"12\" fill=\"" + std::string(unreadable_fill) +
           "\" stroke=\"#333333\" stroke-width=\"0.5\"/><text x=\"" + number(margin + 18.0) +
           "\" y=\"" + number(legend_top + 20.0) + "\">value not readable (" +
           integer(range.unreadable) + (range.unreadable == 1 ? " cell" : " cells") + ")</text>\n";
  svg += "</g>\n";
  // Placed from the page bottom, this line stays 24 px below legend_bottom whether the legend has
  // one entry or two.
  svg += "<text x=\"" + number(margin) + "\" y=\"" + number(height - 16.0) +
         "\" font-size=\"11\" fill=\"#555555\">row 1 at the top, column 1 at the left; one "
         "square per grid cell</text>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace rchmap
