// The steps of a run, in the order the run sequence takes them. A stop names
// the step it happened in by number and title ("run stopped in step 9
// (precipitation file)"); benchmarks time the phases the steps make up.
#pragma once

#include <string_view>

namespace zelkrchtest1 {

enum class Step : int {
  none = -1,  // before the first step
  // In a model folder (one with a control file), the result files of an
  // earlier run are removed before anything is read.
  remove_earlier_results = 0,
  open_control_file = 1,
  read_dimensions,
  derive_dimensions,
  show_dimensions,
  allocate_arrays,
  set_constants,
  read_zone_coefficients,
  read_zone_file,
  read_precipitation_file,
  read_return_flow_file,
  read_fraction_file,
  compute_surface_recharge,
  read_land_surface_file,
  read_kernel_parameters,
  read_active_cells_file,
  close_control_file,
  read_heads_and_depth,
  delayed_recharge,
  write_result_files,
};

/// The number a stop shows for the step.
constexpr int step_number(Step step) noexcept { return static_cast<int>(step); }

/// The title a stop shows for the step.
constexpr std::string_view step_title(Step step) noexcept {
  switch (step) {
    case Step::none:
      return "";
    case Step::remove_earlier_results:
      return "earlier results";
    case Step::open_control_file:
    case Step::close_control_file:
      return "control file";
    case Step::read_dimensions:
    case Step::show_dimensions:
      return "run dimensions";
    case Step::derive_dimensions:
      return "derived dimensions";
    case Step::allocate_arrays:
      return "array allocation";
    case Step::set_constants:
      return "constants";
    case Step::read_zone_coefficients:
      return "zone coefficients";
    case Step::read_zone_file:
      return "recharge zone file";
    case Step::read_precipitation_file:
      return "precipitation file";
    case Step::read_return_flow_file:
      return "return-flow file";
    case Step::read_fraction_file:
      return "irrigation fraction file";
    case Step::compute_surface_recharge:
      return "surface recharge";
    case Step::read_land_surface_file:
      return "land-surface elevation file";
    case Step::read_kernel_parameters:
      return "kernel parameters";
    case Step::read_active_cells_file:
      return "active-cells file";
    case Step::read_heads_and_depth:
      return "head file and depth to water";
    case Step::delayed_recharge:
      return "delayed recharge";
    case Step::write_result_files:
      return "result files";
  }
  return "";
}

/// The parts of a run whose cost a benchmark reports separately. The input
/// side interleaves reading and computing (surface recharge comes between
/// the fraction file and the land-surface file), so a phase may begin more
/// than once.
enum class RunPhase {
  reading_input,     // control file and the six data files
  surface_recharge,  // precipitation recharge, enhancement, total rates
  head_file,         // head file and depth to water
  delayed_recharge,  // the integrals, the diagnostics table, drch and zelkrdt
  result_files,      // recharge package file, summary table, delayed-years file
  finished,          // the run has ended (normally or at a stop)
};

/// The phase a step belongs to.
constexpr RunPhase phase_of(Step step) noexcept {
  switch (step) {
    case Step::compute_surface_recharge:
      return RunPhase::surface_recharge;
    case Step::read_heads_and_depth:
      return RunPhase::head_file;
    case Step::delayed_recharge:
      return RunPhase::delayed_recharge;
    case Step::write_result_files:
      return RunPhase::result_files;
    default:
      return RunPhase::reading_input;
  }
}

}  // namespace zelkrchtest1
