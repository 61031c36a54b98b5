/*
 * Turns the command line into up to three SVG files and an exit status. The arguments become
 * optional folders, the defaults are filled in, and the grid size is read first because the result
 * readers lay out their cells by it. The delayed-years grid is then read once and shared by the
 * recharge and years maps, while the depth map needs only the grid size. From there on a
 * MapInputError is reported on the error stream and turns the status to 2, but the maps that do
 * not depend on the failed file are still drawn.
 */
#include "rchmap/command.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "rchmap/model_outputs.hpp"
#include "rchmap/svg_map.hpp"
#include "zelkrchtest1/run/version.hpp"

namespace rchmap {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view usage_text =
    "Usage: rchmap [--model DIR] [--outputs DIR] [--maps DIR]\n"
    "\n"
    "Draws SVG maps of the results of zelkrchtest1, one square per grid cell:\n"
    "  1946P_recharge.svg        delayed recharge rate (1946P.RCH), ft/d\n"
    "  1946P_depth_to_water.svg  depth to water (1946P.ACH), ft\n"
    "  1946P_delayed_years.svg   delayed-years count (1946P_zelkrdt.txt), years\n"
    "Run it in the model folder after the program; the grid size comes from\n"
    "rchcontrol.txt. Inactive cells are grey.\n"
    "\n"
    "Options:\n"
    "  --model DIR    model folder holding rchcontrol.txt (default: .)\n"
    "  --outputs DIR  folder of the program's outputs (default: MODEL/TEV_test)\n"
    "  --maps DIR     folder the maps are written to (default: the outputs folder)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n";

// Folders stay unset here because their defaults build on each other: outputs falls back to a
// folder under model, and maps falls back to outputs.
struct Options {
  std::optional<fs::path> model;
  std::optional<fs::path> outputs;
  std::optional<fs::path> maps;
  bool help = false;
  bool version = false;
};

/// Parses the arguments ("--model DIR" or "--model=DIR"); a message in
/// `error` when they are not usable.
Options parse(std::span<const std::string_view> args, std::string& error) {
  Options options;
  for (std::size_t n = 0; n < args.size(); ++n) {
    const std::string_view arg = args[n];
    // The flags do not end the parsing, so a bad argument after --help is still reported as an
    // error.
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // The split is at the first equals sign: "--maps=a=b" gives the name --maps and the folder
    // a=b.
    if (const std::size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    // Null for a name that takes no folder. "--help=x" ends up there too, because the flags above
    // match only the whole argument.
    std::optional<fs::path>* const target = name == "--model"     ? &options.model
                                            : name == "--outputs" ? &options.outputs
                                            : name == "--maps"    ? &options.maps
                                                                  : nullptr;
    if (target == nullptr) {
      error = "unknown argument '" + std::string(arg) + "'";
      return options;
    }
    // The next argument is taken as the folder whatever it looks like, and ++n keeps the loop from
    // reading it again as an option.
    if (!value && n + 1 < args.size()) value = args[++n];
    // Covers both an option that ends the command line and an empty value such as "--model=".
    if (!value || value->empty()) {
      error = std::string(name) + " needs a folder";
      return options;
    }
    *target = fs::path(*value);
  }
  return options;
}

/// The name of the model folder for the subtitle ("demo" for "." in demo/).
std::string folder_name(const fs::path& folder) {
  // The error_code overload reports failure by an empty path instead of an exception, so the
  // subtitle then just lacks a name.
  std::error_code ignored;
  fs::path full = fs::absolute(folder, ignored).lexically_normal();
  // Normalising "/home/demo/." leaves "/home/demo/", whose filename is empty; the parent path
  // drops the trailing separator and makes "demo" the last part.
  if (full.filename().empty()) full = full.parent_path();
  return full.filename().string();
}

void write_map(const fs::path& file, const std::string& svg) {
  std::ofstream out(file, std::ios::binary);
  out << svg;
  // Closing flushes the buffer, so the one check below sees a failed open, a failed write and a
  // full disk alike.
  out.close();
  if (!out) throw MapInputError("cannot write " + file.string());
}

}  // namespace

int run_rchmap(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  std::string error;
  const Options options = parse(args, error);
  if (!error.empty()) {
    err << "rchmap: " << error << "\n"
        << "Try 'rchmap --help'.\n";
    return exit_bad_usage_or_input;
  }
  if (options.help) {
    out << usage_text;
    return exit_maps_written;
  }
  if (options.version) {
    // rchmap is released with the program and shares its version.
    out << "rchmap " << zelkrchtest1::version << "\n";
    return exit_maps_written;
  }
  // Source names in the pictures are shown as the user gave the folders.
  const fs::path model = options.model.value_or(fs::path("."));
  const fs::path outputs = options.outputs.value_or(model / outputs_folder_name);
  // Differs from outputs only when --outputs is absent: with "--model demo" the files are read
  // from demo/TEV_test but shown as TEV_test/..., as the context already names the model folder.
  const fs::path shown_outputs = options.outputs.value_or(fs::path(outputs_folder_name));
  const fs::path maps = options.maps.value_or(outputs);
  const std::string context = "model folder " + folder_name(model);

  GridSize grid;
  try {
    grid = read_grid_size(model / control_file_name);
  } catch (const MapInputError& e) {
    err << "rchmap: " << e.what() << "\n";
    return exit_bad_usage_or_input;
  }

  // Only ever changes from 0 to 2, so a map that succeeds later does not hide an earlier failure.
  int status = exit_maps_written;
  const auto draw = [&](const char* map_name, auto&& make) {
    try {
      const fs::path file = maps / map_name;
      // make() runs before write_map opens the file, so an input that cannot be read leaves an
      // existing map as it was.
      write_map(file, make());
      out << "wrote " << file.string() << "\n";
    } catch (const MapInputError& e) {
      err << "rchmap: " << e.what() << "\n";
      status = exit_bad_usage_or_input;
    }
  };
  // Read outside draw because two maps need it. If it fails, the message appears once and both of
  // those maps are skipped.
  std::optional<CellGrid> years;
  try {
    years = read_delayed_years(outputs / delayed_years_file_name, grid);
  } catch (const MapInputError& e) {
    err << "rchmap: " << e.what() << "\n";
    status = exit_bad_usage_or_input;
  }
  if (years) {
    draw(recharge_map_name, [&] {
      return render_svg(read_recharge(outputs / recharge_file_name, *years),
                        {"Delayed recharge rate, first stress period",
                         (shown_outputs / recharge_file_name).generic_string(), context, "ft/d",
                         "inactive cell (no delayed recharge)"});
    });
  }
  draw(depth_map_name, [&] {
    return render_svg(read_depth_to_water(outputs / summary_file_name, grid),
                      {"Depth to water", (shown_outputs / summary_file_name).generic_string(),
                       context, "ft", "no summary line (active-cell flag not 1)"});
  });
  if (years) {
    draw(years_map_name, [&] {
      return render_svg(*years, {"Delayed years (cumulative arrival up to 0.9999)",
                                 (shown_outputs / delayed_years_file_name).generic_string(),
                                 context, "years", "inactive cell (no delayed recharge)"});
    });
  }
  return status;
}

}  // namespace rchmap
