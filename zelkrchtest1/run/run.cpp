#include "zelkrchtest1/run/run.hpp"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

#include "zelkrchtest1/input/control_file.hpp"
#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/input/head_file.hpp"
#include "zelkrchtest1/input/input_file.hpp"
#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/support/platform.hpp"
#include "zelkrchtest1/parallel/read_ahead.hpp"
#include "zelkrchtest1/output/result_files.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/compute/surface_recharge.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;
using textio::shortest;

namespace {

RunPhase phase_of_step(int step) noexcept {
  switch (step) {
    case 12:
      return RunPhase::surface_recharge;
    case 17:
      return RunPhase::head_file;
    case 18:
      return RunPhase::delayed_recharge;
    case 19:
      return RunPhase::result_files;
    default:
      return RunPhase::reading_input;
  }
}

void enter_step(RunState& s, int step, std::string_view title) {
  const bool new_phase = s.step == 0 || phase_of_step(s.step) != phase_of_step(step);
  s.step = step;
  s.step_title = title;
  if (s.observer != nullptr && new_phase) s.observer->phase_started(phase_of_step(step), s);
}

/// The kernel's velocity and dispersion must be positive and finite: the
/// travel-time bound divides by vlct, and the kernel takes the square root
/// of and divides by a multiple of dfst.
void require_positive_finite(float value, std::string_view name, int entry) {
  if (value > 0.0f && std::isfinite(value)) return;
  Stop stop(std::string(name) + " must be a positive finite number, but control entry " +
                decimal(entry) + " gives " + shortest(value),
            exit_input_error);
  stop.add_place("control entry " + decimal(entry) + " (" + std::string(name) + ") of file '" +
                 std::string(ControlFile::file_name) + "'");
  throw stop;
}

/// Control entries 8 to 16, read as the precipitation file is opened so
/// that the files they name can be read ahead. Reading stops at the first
/// entry that fails; its stop is raised at that entry's own step.
class LaterEntries {
 public:
  static constexpr int first = 8;

  explicit LaterEntries(ControlFile& control) {
    try {
      return_flow = control.read_name("8 (return-flow file name)");
      ++read_;
      release = control.read_name("9 (delayed storage release file name)");
      ++read_;
      fraction = control.read_name("10 (irrigation fraction file name)");
      ++read_;
      control.read("11 (enhf)", enhf);
      control.require_finite("11 (enhf)", "enhf", enhf);
      ++read_;
      land_surface = control.read_name("12 (land-surface elevation file name)");
      ++read_;
      control.read("13 (nramp)", nramp);
      ++read_;
      control.read("14 (vlct)", vlct);
      ++read_;
      control.read("15 (dfst)", dfst);
      ++read_;
      active = control.read_name("16 (active-cells file name)");
      ++read_;
    } catch (const Stop&) {
      failure_ = std::current_exception();
    }
  }

  /// True when `entry` was read.
  [[nodiscard]] bool has(int entry) const noexcept { return entry < first + read_; }
  /// At the step that reads `entry`: raises the stop of reading it, if any.
  void require(int entry) const {
    if (!has(entry)) std::rethrow_exception(failure_);
  }

  std::string return_flow, release, fraction, land_surface, active;
  float enhf = 0.0f;
  std::int32_t nramp = 0;
  float vlct = 0.0f;
  float dfst = 0.0f;

 private:
  int read_ = 0;
  std::exception_ptr failure_;
};

/// Raises what a job read ahead threw, if anything.
void rethrow_failure(const std::exception_ptr& failure) {
  if (failure) std::rethrow_exception(failure);
}

/// The return-flow file's header, once read (a job read ahead).
struct ReturnFlowAhead {
  bool header_read = false;
  std::string header;
};

}  // namespace

void run_input_side(RunState& s) {
  enter_step(s, 1, "control file");
  ControlFile control = ControlFile::open(s);

  enter_step(s, 2, "run dimensions");
  control.read("1 (ntrs)", s.ntrs);
  control.read("2 (nrow)", s.nrow);
  control.read("3 (ncol)", s.ncol);
  control.read("4 (nzon)", s.nzon);

  enter_step(s, 3, "derived dimensions");
  s.nodes = std::int64_t{s.nrow} * s.ncol;
  s.nyrs = s.ntrs / 2 + 1;
  s.nyrs2 = s.nyrs + 2;

  enter_step(s, 4, "run dimensions");
  s.say(textio::list_write({" ntrs=", s.ntrs, " nyrs=", s.nyrs, " nyrs2=", s.nyrs2}));

  enter_step(s, 5, "array allocation");
  allocate_arrays(s);

  enter_step(s, 6, "constants");
  s.pi = run_pi;

  enter_step(s, 7, "zone coefficients");
  for (std::int64_t z = 1; z <= s.nzon; ++z) {
    for (std::int64_t season = 1; season <= 2; ++season) {
      const std::string entry = "5 (zone " + decimal(z) + ", season " + decimal(season) + ")";
      control.read(entry, s.rseg(z, 1, season), s.rseg(z, 2, season), s.rseg(z, 3, season));
      const std::string cell = " of zone " + decimal(z) + ", season " + decimal(season);
      control.require_finite(entry, "Threshold" + cell, s.rseg(z, 1, season));
      control.require_finite(entry, "Coefficient" + cell, s.rseg(z, 2, season));
      control.require_finite(entry, "Exponent" + cell, s.rseg(z, 3, season));
    }
  }

  enter_step(s, 8, "recharge zone file");
  {
    const std::string name = control.read_name("6 (recharge zone file name)");
    s.say(textio::list_write({" Open recharge zone file " + name}));
    InputFile file = InputFile::open(s, name);
    read_zone_file(s, file);
  }

  enter_step(s, 9, "precipitation file");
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
    InputFile file = InputFile::open(s, control.read_name("7 (precipitation file name)"));
    const LaterEntries& e = later.emplace(control);
    if (e.has(8)) {
      return_flow_job = ahead.add([&s, &e, &return_flow, &ahead] {
        InputFile rflow = InputFile::open(s, e.return_flow);
        return_flow.header = read_header_text(rflow);
        return_flow.header_read = true;
        read_return_flow_records(s, rflow, &ahead.cancelled());
      });
    }
    if (e.has(10)) {
      fraction_job = ahead.add([&s, &e, &fraction_read] {
        InputFile fraction = InputFile::open(s, e.fraction);
        fraction_read = read_fraction_records(s, fraction);
      });
    }
    if (e.has(12)) {
      land_surface_job = ahead.add([&s, &e] {
        InputFile surface = InputFile::open(s, e.land_surface);
        read_land_surface_file(s, surface);
      });
    }
    if (e.has(16)) {
      active_job = ahead.add([&s, &e] {
        InputFile active = InputFile::open(s, e.active);
        read_active_cells_file(s, active);
      });
    }
    ahead.start(s.threads > 1);
    read_precipitation_file(s, file);
  }
  const LaterEntries& e = *later;

  enter_step(s, 10, "return-flow file");
  e.require(8);
  {
    const std::exception_ptr failure = ahead.await(return_flow_job);
    if (!return_flow.header_read) rethrow_failure(failure);
    announce_return_flow(s, return_flow.header);
    rethrow_failure(failure);
  }

  enter_step(s, 11, "irrigation fraction file");
  // Entry 9 is only echoed: no file of that name is opened.
  e.require(9);
  s.say(textio::list_write({"delayed storage release file name: " + e.release}));
  e.require(10);
  e.require(11);
  s.enhf = e.enhf;
  rethrow_failure(ahead.await(fraction_job));
  s.notice(fraction_read.notice);
  s.say(fraction_line(fraction_read.irec, e.fraction));

  enter_step(s, 12, "surface recharge");
  compute_surface_recharge(s);

  enter_step(s, 13, "land-surface elevation file");
  s.say(textio::list_write({"Land surface elevation"}));
  e.require(12);
  rethrow_failure(ahead.await(land_surface_job));

  enter_step(s, 14, "kernel parameters");
  e.require(13);
  s.nramp = e.nramp;
  e.require(14);
  s.vlct = e.vlct;
  e.require(15);
  s.dfst = e.dfst;
  s.say(textio::list_write({"vlct=", s.vlct, " dfst=", s.dfst}));
  require_positive_finite(s.vlct, "vlct", 14);
  require_positive_finite(s.dfst, "dfst", 15);

  enter_step(s, 15, "active-cells file");
  s.say(textio::list_write({"active cells"}));
  e.require(16);
  rethrow_failure(ahead.await(active_job));

  enter_step(s, 16, "control file");
  control.close();

  enter_step(s, 17, "head file and depth to water");
  read_heads_and_depth(s);
}

int available_cpus() noexcept { return platform::available_cpus(); }

int run_program(const std::filesystem::path& folder, std::ostream& out, std::ostream& err,
                const RunOptions& options) {
  // A write past a file-size limit then fails and the run stops naming the
  // file, instead of the process being killed halfway through it.
  platform::ignore_file_size_signal();
  RunState state(folder, out);
  state.notices = &err;
  state.threads = options.threads > 0 ? options.threads : available_cpus();
  state.observer = options.observer;
  state.open_output = options.open_output;
  const auto finish = [&state] {
    if (state.observer != nullptr) state.observer->phase_started(RunPhase::finished, state);
  };
  const auto report = [&](const std::string& place, const std::string& message, int status) {
    finish();
    out.flush();
    err << location_line(state.step, state.step_title, place) << '\n' << message << '\n';
    err.flush();
    return status;
  };
  try {
    run_input_side(state);
    enter_step(state, 18, "delayed recharge");
    delayed_recharge_pass(state);
    enter_step(state, 19, "result files");
    write_result_files(state);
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
