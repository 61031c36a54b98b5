// The rchmap command: arguments in, maps written, exit status out.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace rchmap {

inline constexpr int exit_maps_written = 0;
inline constexpr int exit_bad_usage_or_input = 2;

/// Names of the three maps, written into the maps folder.
inline constexpr const char* recharge_map_name = "1946P_recharge.svg";
inline constexpr const char* depth_map_name = "1946P_depth_to_water.svg";
inline constexpr const char* years_map_name = "1946P_delayed_years.svg";

/// Runs rchmap with its arguments (without the program name). Lists the
/// maps written on `out`; usage errors and unreadable inputs go to `err`.
/// Every map that can be drawn is written; the status is 2 when any input
/// failed.
int run_rchmap(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace rchmap
