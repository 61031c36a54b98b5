#include "zelkrchtest1/run.hpp"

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

#include "zelkrchtest1/control_file.hpp"
#include "zelkrchtest1/delayed_recharge.hpp"
#include "zelkrchtest1/head_file.hpp"
#include "zelkrchtest1/input_file.hpp"
#include "zelkrchtest1/input_files.hpp"
#include "zelkrchtest1/platform.hpp"
#include "zelkrchtest1/result_files.hpp"
#include "zelkrchtest1/stop.hpp"
#include "zelkrchtest1/surface_recharge.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1 {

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

/// Shortest text that reads back as the same float ("-1.5", "0", "nan").
std::string shortest(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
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

/// The return-flow file read on a thread of its own while the precipitation
/// file is read: the two largest inputs, independent of each other (the
/// records go to rtrn and prcp). Everything the read would show, a console
/// line or a stop, is held back and replayed at its own step, so the run
/// looks exactly as when the files are read one after the other. Its entry
/// of the control file (the next one) is read early for the same reason.
class ReturnFlowReadAhead {
 public:
  ReturnFlowReadAhead() = default;
  ReturnFlowReadAhead(const ReturnFlowReadAhead&) = delete;
  ReturnFlowReadAhead& operator=(const ReturnFlowReadAhead&) = delete;
  ~ReturnFlowReadAhead() {
    cancel_.store(true, std::memory_order_relaxed);
    if (reader_.joinable()) reader_.join();
  }

  /// Reads control entry 8, opens the file and starts reading it. A stop
  /// on the way is kept for finish().
  void start(RunState& s, ControlFile& control) {
    started_ = true;
    try {
      file_.emplace(InputFile::open(s, control.read_name(return_flow_entry)));
    } catch (const Stop&) {
      opening_failure_ = std::current_exception();
      return;
    }
    try {
      reader_ = std::thread([this, &s] { read(s); });
    } catch (const std::system_error&) {
      // No thread to be had: finish() reads the file.
    }
  }
  [[nodiscard]] bool started() const noexcept { return started_; }

  /// The return-flow step: what reading the file there would have shown.
  void finish(RunState& s) {
    if (opening_failure_) std::rethrow_exception(opening_failure_);
    if (!reader_.joinable()) {
      read_return_flow_file(s, *file_);
      return;
    }
    reader_.join();
    if (header_failure_) std::rethrow_exception(header_failure_);
    announce_return_flow(s, header_);
    if (records_failure_) std::rethrow_exception(records_failure_);
  }

  static constexpr std::string_view return_flow_entry = "8 (return-flow file name)";

 private:
  void read(RunState& s) {
    try {
      header_ = read_header_text(*file_);
    } catch (...) {
      header_failure_ = std::current_exception();
      return;
    }
    try {
      read_return_flow_records(s, *file_, &cancel_);
    } catch (...) {
      records_failure_ = std::current_exception();
    }
  }

  bool started_ = false;
  std::optional<InputFile> file_;
  std::exception_ptr opening_failure_;
  std::string header_;
  std::exception_ptr header_failure_;
  std::exception_ptr records_failure_;
  std::atomic<bool> cancel_{false};
  std::thread reader_;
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
  ReturnFlowReadAhead return_flow;
  {
    InputFile file = InputFile::open(s, control.read_name("7 (precipitation file name)"));
    if (s.threads > 1) return_flow.start(s, control);
    read_precipitation_file(s, file);
  }

  enter_step(s, 10, "return-flow file");
  if (return_flow.started()) {
    return_flow.finish(s);
  } else {
    InputFile file = InputFile::open(s, control.read_name(ReturnFlowReadAhead::return_flow_entry));
    read_return_flow_file(s, file);
  }

  enter_step(s, 11, "irrigation fraction file");
  {
    // Entry 9 is only echoed: no file of that name is opened.
    const std::string release = control.read_name("9 (delayed storage release file name)");
    s.say(textio::list_write({"delayed storage release file name: " + release}));
    const std::string name = control.read_name("10 (irrigation fraction file name)");
    control.read("11 (enhf)", s.enhf);
    InputFile file = InputFile::open(s, name);
    read_fraction_file(s, file);
  }

  enter_step(s, 12, "surface recharge");
  compute_surface_recharge(s);

  enter_step(s, 13, "land-surface elevation file");
  {
    s.say(textio::list_write({"Land surface elevation"}));
    InputFile file = InputFile::open(s, control.read_name("12 (land-surface elevation file name)"));
    read_land_surface_file(s, file);
  }

  enter_step(s, 14, "kernel parameters");
  control.read("13 (nramp)", s.nramp);
  control.read("14 (vlct)", s.vlct);
  control.read("15 (dfst)", s.dfst);
  s.say(textio::list_write({"vlct=", s.vlct, " dfst=", s.dfst}));
  require_positive_finite(s.vlct, "vlct", 14);
  require_positive_finite(s.dfst, "dfst", 15);

  enter_step(s, 15, "active-cells file");
  {
    s.say(textio::list_write({"active cells"}));
    InputFile file = InputFile::open(s, control.read_name("16 (active-cells file name)"));
    read_active_cells_file(s, file);
  }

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
