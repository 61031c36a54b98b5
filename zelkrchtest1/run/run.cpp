#include "zelkrchtest1/run/run.hpp"

#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "quadrature/constants.hpp"
#include "zelkrchtest1/input/control_file.hpp"
#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/input/head_file.hpp"
#include "zelkrchtest1/input/input_file.hpp"
#include "zelkrchtest1/output/delayed_years_file.hpp"
#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/output/modflow6_recharge.hpp"
#include "zelkrchtest1/output/recharge_package.hpp"
#include "zelkrchtest1/output/result_files.hpp"
#include "zelkrchtest1/output/summary_table.hpp"
#include "zelkrchtest1/parallel/read_ahead.hpp"
#include "zelkrchtest1/run/delayed_recharge_pass.hpp"
#include "zelkrchtest1/support/platform.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;

namespace {

void enter_step(RunContext& c, const RunData& d, Step step) {
  const bool new_phase = c.step == Step::none || phase_of(c.step) != phase_of(step);
  c.step = step;
  if (c.observer != nullptr && new_phase) c.observer->phase_started(phase_of(step), d);
}

/// Raises what a job read ahead threw, if anything.
void rethrow_failure(const std::exception_ptr& failure) {
  if (failure) std::rethrow_exception(failure);
}

/// The return-flow file's header, once read (a job read ahead).
struct ReturnFlowAhead {
  bool header_read = false;
  std::string header;
};

/// Step 0: in a model folder, the result files of an earlier run go. A
/// folder without the control file is left alone: the run stops at once
/// (step 1), and a program started in the wrong folder removes nothing.
void remove_earlier_results_of_model(const RunContext& c) {
  std::error_code ignored;
  if (std::filesystem::exists(c.files.path_of(ControlFile::file_name), ignored))
    remove_earlier_results(c.files);
}

/// Step 19: the three result files, each opened, written and closed before
/// the next, and the MODFLOW 6 recharge file when asked for.
void write_result_files(const RunContext& c, const RunData& d) {
  const std::int32_t ncol = d.dimensions.ncol;
  const std::int32_t nrow = d.dimensions.nrow;
  write_recharge_package(c.files, ncol, nrow, d.delayed.drch);
  write_summary_table(c.files, ncol, nrow, d.surface, d.water, d.delayed);
  write_delayed_years(c.files, ncol, nrow, d.delayed.zelkrdt);
  if (c.modflow6) write_modflow6_recharge(c.files, ncol, nrow, d.delayed.drch);
}

}  // namespace

void run_input_side(RunContext& c, RunData& d) {
  const Console& console = c.console;
  RunDimensions& dims = d.dimensions;

  enter_step(c, d, Step::open_control_file);
  ControlFile control = ControlFile::open(c.files);

  enter_step(c, d, Step::read_dimensions);
  control.read("1 (ntrs)", dims.ntrs);
  control.read("2 (nrow)", dims.nrow);
  control.read("3 (ncol)", dims.ncol);
  control.read("4 (nzon)", dims.nzon);

  enter_step(c, d, Step::derive_dimensions);
  dims.derive();

  enter_step(c, d, Step::show_dimensions);
  console.say(
      textio::list_write({" ntrs=", dims.ntrs, " nyrs=", dims.nyrs, " nyrs2=", dims.nyrs2}));

  enter_step(c, d, Step::allocate_arrays);
  allocate_arrays(d);

  enter_step(c, d, Step::set_constants);
  d.parameters.pi = quadrature::pi;

  enter_step(c, d, Step::read_zone_coefficients);
  RealArray3& rseg = d.inputs.rseg;
  for (std::int64_t z = 1; z <= dims.nzon; ++z) {
    for (std::int64_t season = 1; season <= 2; ++season) {
      const std::string entry = "5 (zone " + decimal(z) + ", season " + decimal(season) + ")";
      control.read(entry, rseg(z, 1, season), rseg(z, 2, season), rseg(z, 3, season));
      const std::string cell = " of zone " + decimal(z) + ", season " + decimal(season);
      control.require_finite(entry, "Threshold" + cell, rseg(z, 1, season));
      control.require_finite(entry, "Coefficient" + cell, rseg(z, 2, season));
      control.require_finite(entry, "Exponent" + cell, rseg(z, 3, season));
    }
  }

  enter_step(c, d, Step::read_zone_file);
  {
    const std::string name = control.read_name("6 (recharge zone file name)");
    console.say(textio::list_write({" Open recharge zone file " + name}));
    InputFile file = InputFile::open(c.files, name);
    read_zone_file(console, file, d.inputs.izone);
  }

  enter_step(c, d, Step::read_precipitation_file);
  // The four files after the precipitation file fill arrays of their own
  // (rtrn, ifrc, surf, iac) that nothing reads before their steps: on
  // several threads they are read while the precipitation file is. Each
  // step below shows what reading its file there would have shown.
  std::optional<LaterEntries> later;
  ReturnFlowAhead return_flow;
  FractionRecords fraction_read;
  std::size_t return_flow_job = 0, fraction_job = 0, land_surface_job = 0, active_job = 0;
  // Declared after everything its jobs write, so that a stop leaving this
  // function waits for the job in hand before those go.
  ReadAhead ahead;
  {
    InputFile file = InputFile::open(c.files, control.read_name("7 (precipitation file name)"));
    const LaterEntries& e = later.emplace(control);
    const ModelFolder& files = c.files;
    const std::int64_t nodes = dims.nodes;
    if (e.has(8)) {
      return_flow_job = ahead.add([&files, &e, &return_flow, &ahead, nodes, &d] {
        InputFile rflow = InputFile::open(files, e.return_flow);
        return_flow.header = read_header_text(rflow);
        return_flow.header_read = true;
        read_return_flow_records(rflow, nodes, d.inputs.rtrn, &ahead.cancelled());
      });
    }
    if (e.has(10)) {
      fraction_job = ahead.add([&files, &e, &fraction_read, &d] {
        InputFile fraction = InputFile::open(files, e.fraction);
        fraction_read = read_fraction_records(fraction, d.inputs.ifrc);
      });
    }
    if (e.has(12)) {
      land_surface_job = ahead.add([&files, &e, nodes, &d] {
        InputFile surface = InputFile::open(files, e.land_surface);
        read_land_surface_file(surface, nodes, d.water.surf);
      });
    }
    if (e.has(16)) {
      active_job = ahead.add([&files, &e, nodes, &d] {
        InputFile active = InputFile::open(files, e.active);
        read_active_cells_file(active, nodes, d.water.iac);
      });
    }
    ahead.start(c.threads > 1);
    read_precipitation_file(console, file, d.inputs.prcp);
  }
  const LaterEntries& e = *later;

  enter_step(c, d, Step::read_return_flow_file);
  e.require(8);
  {
    const std::exception_ptr failure = ahead.await(return_flow_job);
    if (!return_flow.header_read) rethrow_failure(failure);
    announce_return_flow(console, dims, return_flow.header);
    rethrow_failure(failure);
  }

  enter_step(c, d, Step::read_fraction_file);
  // Entry 9 is only echoed: no file of that name is opened.
  e.require(9);
  console.say(textio::list_write({"delayed storage release file name: " + e.release}));
  e.require(10);
  e.require(11);
  d.inputs.enhf = e.enhf;
  rethrow_failure(ahead.await(fraction_job));
  console.notice(fraction_read.notice);
  console.say(fraction_line(fraction_read.irec, e.fraction));

  enter_step(c, d, Step::compute_surface_recharge);
  compute_surface_recharge(console, dims, d.inputs, d.surface);

  enter_step(c, d, Step::read_land_surface_file);
  console.say(textio::list_write({"Land surface elevation"}));
  e.require(12);
  rethrow_failure(ahead.await(land_surface_job));

  enter_step(c, d, Step::read_kernel_parameters);
  DelayedParameters& p = d.parameters;
  e.require(13);
  p.nramp = e.nramp;
  e.require(14);
  p.vlct = e.vlct;
  e.require(15);
  p.dfst = e.dfst;
  console.say(textio::list_write({"vlct=", p.vlct, " dfst=", p.dfst}));
  ControlFile::require_positive_finite(p.vlct, "vlct", 14);
  ControlFile::require_positive_finite(p.dfst, "dfst", 15);

  enter_step(c, d, Step::read_active_cells_file);
  console.say(textio::list_write({"active cells"}));
  e.require(16);
  rethrow_failure(ahead.await(active_job));

  enter_step(c, d, Step::close_control_file);
  control.close();

  enter_step(c, d, Step::read_heads_and_depth);
  read_heads_and_depth(c, d);
}

void read_heads_and_depth(const RunContext& c, RunData& d) {
  c.console.say(textio::list_write({"Computing delayed recharge for stress # 1 with iniH"}));
  const HeadFileRead head = read_head_file(c.files, c.console, d.water.heads);
  const HeadRecord& record = head.record;
  // The record's counts govern the loops from here on.
  d.dimensions.ncol = record.ncol;
  d.dimensions.nrow = record.nrow;
  try {
    compute_depth_to_water(d.water, record.ncol, record.nrow);
  } catch (Stop& stop) {
    // Counts beyond the grid stop the step at the first cell outside it
    // with that array's bounds message; the place says whose counts they were.
    stop.add_place("head record of file '" + head_file_name() + "' (" + decimal(record.ncol) +
                   " columns, " + decimal(record.nrow) + " rows; the control file's grid has " +
                   decimal(d.water.iac.upper(1)) + " columns, " + decimal(d.water.iac.upper(2)) +
                   " rows)");
    throw;
  }
  // An infinite or NaN head of a cell whose depth is formed would reach the
  // result files.
  if (const std::optional<GridCell> cell =
          first_nonfinite_head(d.water, record.ncol, record.nrow)) {
    const std::int64_t index =
        (std::int64_t{cell->row} - 1) * d.water.heads.upper(1) + (cell->col - 1);
    Stop stop(not_finite_message("Head of layer " + decimal(record.ilay) + ", row " +
                                     decimal(cell->row) + ", column " + decimal(cell->col),
                                 d.water.heads(cell->col, cell->row)),
              exit_input_error);
    stop.add_place(place_of_head(head, index));
    throw stop;
  }
}

int available_cpus() noexcept { return platform::available_cpus(); }

int run_program(const std::filesystem::path& folder, std::ostream& out, std::ostream& err,
                const RunOptions& options) {
  // A write past a file-size limit then fails and the run stops naming the
  // file, instead of the process being killed halfway through it.
  platform::ignore_file_size_signal();
  RunContext context(folder, out);
  context.console.notices = &err;
  context.files.open_output = options.open_output;
  context.threads = options.threads > 0 ? options.threads : available_cpus();
  context.diagnostics = options.diagnostics;
  context.modflow6 = options.modflow6;
  context.observer = options.observer;
  RunData data;
  const auto finish = [&] {
    if (context.observer != nullptr) context.observer->phase_started(RunPhase::finished, data);
  };
  const auto report = [&](const std::string& place, const std::string& message, int status) {
    finish();
    out.flush();
    err << location_line(step_number(context.step), step_title(context.step), place) << '\n'
        << message << '\n';
    err.flush();
    return status;
  };
  try {
    enter_step(context, data, Step::remove_earlier_results);
    remove_earlier_results_of_model(context);
    run_input_side(context, data);
    enter_step(context, data, Step::delayed_recharge);
    if (!context.diagnostics)
      context.console.say(textio::list_write(
          {"Diagnostics file " + diagnostics_file_name() + " not written (--no-diagnostics)"}));
    delayed_recharge_pass(context, data);
    enter_step(context, data, Step::write_result_files);
    write_result_files(context, data);
    finish();
    out.flush();
    return exit_normal;
  } catch (const Stop& stop) {
    return report(stop.place(), stop.message(), stop.status());
  } catch (const std::bad_alloc&) {
    return report("",
                  "Operating system error: Cannot allocate memory\n"
                  "Allocation would exceed memory limit",
                  exit_allocation_failure);
  }
}

}  // namespace zelkrchtest1
