// A self-contained SVG map of one value per grid cell: one square per cell
// (row 1 at the top, column 1 at the left) coloured by its value on a scale
// from the smallest to the largest value, a colour bar with labelled ticks
// in the data's unit, inactive cells in grey, and the title and source file
// in the picture.
#pragma once

#include <string>

#include "rchmap/model_outputs.hpp"

namespace rchmap {

/// Fill of inactive cells and of cells whose value could not be read.
inline constexpr const char* inactive_fill = "#c8c8c8";
inline constexpr const char* unreadable_fill = "#ff00ff";

struct MapText {
  std::string title;           // "Delayed recharge rate"
  std::string source;          // "TEV_test/1946P.RCH"
  std::string context;         // further words for the subtitle, e.g. the model folder
  std::string unit;            // "ft/d", shown above the colour bar
  std::string inactive_label;  // legend text of the grey cells
};

/// The SVG document (UTF-8). The cell squares are the <rect> children of
/// the group with id "cells", in row-major order, each at x = column - 1,
/// y = row - 1 with width and height 1 in the group's scaled coordinates.
[[nodiscard]] std::string render_svg(const CellGrid& grid, const MapText& text);

/// Text with the five XML special characters escaped.
[[nodiscard]] std::string xml_escaped(std::string_view text);

}  // namespace rchmap
