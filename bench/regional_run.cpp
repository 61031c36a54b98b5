// Runs the recharge program in-process on a model folder and reports what
// the run cost: wall time, peak memory, the time of each phase, the kernel
// evaluations and bytes read and written, and rates derived from them.
//
//   regional_run FOLDER [--threads N] [--no-diagnostics] [--floor] [--console FILE]
//                [--count-exp-paths]
//
// --threads N   threads of the delayed-recharge pass (default: every CPU the
//               process may run on, as the program itself uses)
// --no-diagnostics
//               the run without the diagnostics table (the program's
//               --no-diagnostics)
// --floor       afterwards, time the same number of kernel evaluations in a
//               bare loop on one thread (the scalar kernel with the C
//               library's expf, one call at a time): the yardstick of the
//               pass and of the whole run
// --console F   write the program's console lines to F (to compare runs)
// --count-exp-paths
//               replay every kernel evaluation of the pass (each stored
//               cell's integrals and samples, one time at a time) and count
//               those whose exp took its accurate path
//
// Figures are printed one per line as "name: value unit", for
// bench/run_regional.sh and bench/RESULTS.md.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quadrature/qag.hpp"
#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/compute/travel_time_kernel.hpp"
#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/support/simd_choice.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using zelkrchtest1::RunPhase;

constexpr double megabyte = 1.0e6;

std::string_view phase_name(RunPhase phase) {
  switch (phase) {
    case RunPhase::reading_input:
      return "reading input";
    case RunPhase::surface_recharge:
      return "surface recharge";
    case RunPhase::head_file:
      return "head file";
    case RunPhase::delayed_recharge:
      return "delayed-recharge pass";
    case RunPhase::result_files:
      return "result files";
    case RunPhase::finished:
      break;
  }
  return "finished";
}

/// Bytes of the twelve arrays of a run: rseg (nzon x 3 x 2); prcp and trate
/// (ncol x nrow x (ntrs + 1)); rtrn (ncol x nrow x (nyrs + 2)); ifrc
/// (ncol x nrow x nyrs); izone, surf, iac, heads, dpth and drch (ncol x
/// nrow); zelkrdt (ncol x nrow x 300); 4 bytes an element, nyrs = ntrs / 2 + 1.
std::int64_t twelve_array_bytes(std::int64_t ntrs, std::int64_t nrow, std::int64_t ncol,
                                std::int64_t nzon) {
  const std::int64_t nyrs = ntrs / 2 + 1;
  const std::int64_t planes = 2 * (ntrs + 1) + (nyrs + 2) + nyrs + 6 + 300;
  return 4 * (nzon * 3 * 2 + ncol * nrow * planes);
}

/// The yardstick of the pass: the travel-time kernel as the plain scalar
/// formula with the C library's expf, one call at a time. Written out here
/// rather than taken from the program, so that the yardstick stays the same
/// whatever the program's kernel becomes.
inline float bare_kernel(const zelkrchtest1::KernelContext& c, float t) {
  if (!(t > 1.0e-15f)) return 0.0f;
  const double lag = double{c.depth} - double{t} * double{c.vlct} / 365.0;
  const auto w = static_cast<float>(lag * lag);
  const auto spread = static_cast<float>(double{c.dfst} * double{c.pi} * double{t});
  const auto q = static_cast<float>(0.5 / double{sqrtf(spread)});
  const auto exponent = static_cast<float>(-double{w} / (double{c.dfst} * 4.0 * double{t}));
  const float e = expf(exponent);
  return static_cast<float>(double{e} * double{q} * double{c.vlct} / 365.0);
}

/// Times the phases and keeps, per cell, what the floor loop needs.
class Meter : public zelkrchtest1::RunObserver {
 public:
  struct Cell {
    float depth;
    std::int32_t years;
    std::int64_t evaluations;
  };

  void phase_started(RunPhase phase, const zelkrchtest1::RunData& data) override {
    const Clock::time_point now = Clock::now();
    if (running_) seconds_[current_] += std::chrono::duration<double>(now - since_).count();
    current_ = phase;
    since_ = now;
    running_ = phase != RunPhase::finished;
    if (phase == RunPhase::head_file) {
      // The control file's dimensions, before the head record replaces the
      // grid counts: the twelve arrays as they are allocated.
      const zelkrchtest1::RunDimensions& d = data.dimensions;
      array_bytes_ = twelve_array_bytes(d.ntrs, d.nrow, d.ncol, d.nzon);
    }
    if (phase == RunPhase::delayed_recharge) {
      kernel_ = {};
      kernel_.pi = data.parameters.pi;
      kernel_.vlct = data.parameters.vlct;
      kernel_.dfst = data.parameters.dfst;
    }
  }
  void cell_stored(const zelkrchtest1::CellInput& cell,
                   const zelkrchtest1::CellSeries& series) override {
    cells_.push_back({cell.kernel.depth, static_cast<std::int32_t>(series.records.size()),
                      series.kernel_evaluations});
    if (count_exp_paths_) replay(cell, series);
  }
  void pass_finished(const zelkrchtest1::PassStatistics& statistics) override {
    statistics_ = statistics;
  }

  [[nodiscard]] double seconds(RunPhase phase) const {
    const auto found = seconds_.find(phase);
    return found == seconds_.end() ? 0.0 : found->second;
  }
  [[nodiscard]] const zelkrchtest1::PassStatistics& statistics() const { return statistics_; }
  [[nodiscard]] std::int64_t array_bytes() const { return array_bytes_; }

  void count_exp_paths() { count_exp_paths_ = true; }
  [[nodiscard]] std::uint64_t exp_accurate_paths() const { return exp_accurate_paths_; }
  [[nodiscard]] std::uint64_t replayed_evaluations() const { return replayed_evaluations_; }

  /// Seconds for the pass's number of kernel evaluations in a plain loop:
  /// each cell's evaluations at evenly spaced times over the years its
  /// series covered (so underflowing early times and the arrival peak come
  /// in about the proportions the integrals meet them), on this thread.
  double floor_seconds(double& checksum) const {
    double sum = 0.0;
    const Clock::time_point start = Clock::now();
    for (const Cell& cell : cells_) {
      zelkrchtest1::KernelContext kernel = kernel_;
      kernel.depth = cell.depth;
      const double step = 365.0 * cell.years / static_cast<double>(cell.evaluations);
      for (std::int64_t m = 0; m < cell.evaluations; ++m)
        sum += bare_kernel(kernel, static_cast<float>((static_cast<double>(m) + 0.5) * step));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    checksum = sum;
    return seconds;
  }

 private:
  /// The kernel's exp, counting the calls that take exp's accurate path.
  struct CountingExp {
    std::uint64_t* accurate;
    float operator()(float x) const noexcept { return quadrature::exp(x, *accurate); }
  };

  /// Evaluates the kernel again at every time the pass evaluated it for
  /// this cell: both integrals of each year (the first year's is one call)
  /// and the record samples.
  void replay(const zelkrchtest1::CellInput& cell, const zelkrchtest1::CellSeries& series) {
    const CountingExp exp{&exp_accurate_paths_};
    const auto kernel = [&](float t) {
      ++replayed_evaluations_;
      return zelkrchtest1::travel_time_kernel(cell.kernel, t, exp);
    };
    float result = 0.0f, abserr = 0.0f;
    int neval = 0, ier = 0;
    for (const zelkrchtest1::YearRecord& r : series.records) {
      quadrature::qag(kernel, r.a, r.b, zelkrchtest1::delayed_epsabs, zelkrchtest1::delayed_epsrel,
                      zelkrchtest1::delayed_key, result, abserr, neval, ier);
      if (r.kk > 0) {
        quadrature::qag(kernel, 0.0f, r.b, zelkrchtest1::delayed_epsabs,
                        zelkrchtest1::delayed_epsrel, zelkrchtest1::delayed_key, result, abserr,
                        neval, ier);
      }
      // The record samples, made for the diagnostics table only. The first
      // sample of a year is the last of the year before.
      if (!cell.samples) continue;
      if (r.kk == 0) kernel(r.a);
      for (const double offset : {91.25, 182.5, 273.75}) kernel(static_cast<float>(r.a + offset));
      kernel(r.b);
    }
  }

  bool count_exp_paths_ = false;
  std::uint64_t exp_accurate_paths_ = 0;
  std::uint64_t replayed_evaluations_ = 0;
  std::map<RunPhase, double> seconds_;
  RunPhase current_ = RunPhase::finished;
  Clock::time_point since_;
  bool running_ = false;
  zelkrchtest1::KernelContext kernel_;
  std::vector<Cell> cells_;
  zelkrchtest1::PassStatistics statistics_;
  std::int64_t array_bytes_ = 0;
};

std::int64_t size_of(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

/// Bytes of the input text: every file at the top of the model folder (the
/// control file and the data files it names), and of the head file.
void input_bytes(const std::filesystem::path& folder, std::int64_t& text, std::int64_t& binary) {
  text = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) text += size_of(entry.path());
  binary = size_of(folder / "trans" / "1946P.HDS");
}

void figure(std::string_view name, double value, std::string_view unit, int decimals = 3) {
  std::printf("%-34s %.*f %.*s\n", (std::string(name) + ":").c_str(), decimals, value,
              static_cast<int>(unit.size()), unit.data());
}

int usage() {
  std::fprintf(stderr,
               "usage: regional_run FOLDER [--threads N] [--no-diagnostics] [--floor] "
               "[--console FILE] [--count-exp-paths]\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::filesystem::path folder = argv[1];
  zelkrchtest1::RunOptions options;
  bool floor = false;
  bool count_exp_paths = false;
  std::string console_file;
  for (int a = 2; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--threads" && a + 1 < argc) {
      options.threads = std::atoi(argv[++a]);
    } else if (arg == "--no-diagnostics") {
      options.diagnostics = false;
    } else if (arg == "--floor") {
      floor = true;
    } else if (arg == "--console" && a + 1 < argc) {
      console_file = argv[++a];
    } else if (arg == "--count-exp-paths") {
      count_exp_paths = true;
    } else {
      return usage();
    }
  }
  const int threads = options.threads > 0 ? options.threads : zelkrchtest1::available_cpus();

  Meter meter;
  if (count_exp_paths) meter.count_exp_paths();
  options.observer = &meter;
  std::ostringstream console;
  const Clock::time_point start = Clock::now();
  const int status = zelkrchtest1::run_program(folder, console, std::cerr, options);
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (!console_file.empty()) std::ofstream(console_file, std::ios::binary) << console.str();
  if (status != 0) {
    std::fprintf(stderr, "regional_run: the run ended with exit status %d\n", status);
    return status;
  }

  std::int64_t text_in = 0, binary_in = 0;
  input_bytes(folder, text_in, binary_in);
  const std::filesystem::path tev = folder / "TEV_test";
  const std::int64_t diagnostics_out = size_of(tev / "QAG_integration.txt");
  const std::int64_t results_out =
      size_of(tev / "1946P.RCH") + size_of(tev / "1946P.ACH") + size_of(tev / "1946P_zelkrdt.txt");
  const auto& pass = meter.statistics();
  const double reading = meter.seconds(RunPhase::reading_input);
  const double delayed = meter.seconds(RunPhase::delayed_recharge);
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB

  std::printf("threads:                           %d\n", threads);
  std::printf("vector path:                       %s\n",
              quadrature::simd_path_name(zelkrchtest1::simd_path_of_run()));
  if (count_exp_paths) {
    std::printf("kernel exp, accurate paths:        %llu of %llu evaluations\n",
                static_cast<unsigned long long>(meter.exp_accurate_paths()),
                static_cast<unsigned long long>(meter.replayed_evaluations()));
  }
  figure("wall time", wall, "s");
  figure("cpu time (user + system)",
         static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             1.0e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec),
         "s");
  figure("peak memory", peak / megabyte, "MB", 1);
  figure("the twelve arrays", static_cast<double>(meter.array_bytes()) / megabyte, "MB", 1);
  figure("peak memory / arrays", peak / static_cast<double>(meter.array_bytes()), "", 3);
  for (const RunPhase phase :
       {RunPhase::reading_input, RunPhase::surface_recharge, RunPhase::head_file,
        RunPhase::delayed_recharge, RunPhase::result_files})
    figure("phase " + std::string(phase_name(phase)), meter.seconds(phase), "s");
  std::printf("%-34s %lld\n", "cells:", static_cast<long long>(pass.cells));
  std::printf("%-34s %lld\n", "diagnostics records:", static_cast<long long>(pass.records));
  std::printf("%-34s %lld\n",
              "kernel evaluations:", static_cast<long long>(pass.kernel_evaluations));
  figure("bytes read, text", static_cast<double>(text_in) / megabyte, "MB", 1);
  figure("bytes read, head file", static_cast<double>(binary_in) / megabyte, "MB", 3);
  figure("bytes written, diagnostics", static_cast<double>(diagnostics_out) / megabyte, "MB", 1);
  figure("bytes written, result files", static_cast<double>(results_out) / megabyte, "MB", 2);
  figure("input parsed", static_cast<double>(text_in) / megabyte / reading, "MB/s", 1);
  if (options.diagnostics) {
    figure("diagnostics written (format+write)",
           static_cast<double>(diagnostics_out) / megabyte / pass.writing_seconds, "MB/s", 1);
  }
  figure("  time formatting and writing", pass.writing_seconds, "s");
  figure("  store waiting for cells", pass.scheduling.store_waiting_seconds, "s");
  figure("  helpers waiting for room", pass.scheduling.helper_waiting_seconds, "s");
  std::printf("%-34s %lld\n", "  cells computed by the store:",
              static_cast<long long>(pass.scheduling.cells_computed_by_store));
  figure("pass per kernel evaluation",
         1.0e9 * delayed / static_cast<double>(pass.kernel_evaluations), "ns", 2);
  if (floor) {
    double checksum = 0.0;
    const double bare = meter.floor_seconds(checksum);
    figure("bare-loop floor", bare, "s");
    figure("floor per kernel evaluation",
           1.0e9 * bare / static_cast<double>(pass.kernel_evaluations), "ns", 2);
    figure("pass / floor", delayed / bare, "", 3);
    figure("whole run / floor", wall / bare, "", 3);
    std::printf("%-34s %.6g\n", "(floor checksum)", checksum);
  }
  return 0;
}
