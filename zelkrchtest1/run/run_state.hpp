// Everything a run holds: the run scalars, the twelve arrays and where the
// run reads and writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/checked_array.hpp"

namespace zelkrchtest1 {

struct CellInput;
struct CellSeries;
struct RunState;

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

/// What scheduling the delayed-recharge pass's cells over threads cost
/// (measured for benchmarks only).
struct ScheduleTimes {
  /// Formatting diagnostics records on the threads that computed.
  double formatting_seconds = 0.0;
  /// The storing thread waiting for the next cell to store, with nothing
  /// left to compute within its share of the window.
  double store_waiting_seconds = 0.0;
  /// Helper threads waiting for room in the window (summed over helpers).
  double helper_waiting_seconds = 0.0;
  /// Cells the storing thread computed itself between stores.
  std::int64_t cells_computed_by_store = 0;
};

/// What the delayed-recharge pass did, for benchmarks.
struct PassStatistics {
  std::int64_t cells = 0;
  std::int64_t records = 0;
  /// Calls of the travel-time kernel: by qag and for the record samples.
  std::int64_t kernel_evaluations = 0;
  /// Time spent formatting and writing diagnostics records, summed over the
  /// threads that did it.
  double writing_seconds = 0.0;
  /// The times of the cell scheduler.
  ScheduleTimes scheduling;
};

/// Looks on at a run without changing it: phase boundaries and the cells of
/// the delayed-recharge pass as they are stored. Used by benchmarks and
/// progress displays; the program itself runs without one.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  /// The run enters `phase` (and so leaves the one before).
  virtual void phase_started(RunPhase /*phase*/, const RunState& /*state*/) {}
  /// A cell of the delayed-recharge pass has been written and stored. Called
  /// on the thread that writes, in cell order, once the cell's records are
  /// in the diagnostics table and its drch and zelkrdt are set.
  virtual void cell_stored(const CellInput& /*cell*/, const CellSeries& /*series*/) {}
  /// The delayed-recharge pass has ended normally.
  virtual void pass_finished(const PassStatistics& /*statistics*/) {}
};

/// Number of planes of `zelkrdt`: a cell's delayed-recharge series holds at
/// most 299 years.
inline constexpr std::int64_t zelkrdt_planes = 300;

struct RunState {
  RunState(std::filesystem::path model_folder, std::ostream& console_stream)
      : folder(std::move(model_folder)), console(&console_stream) {}

  /// Model folder: every file name of the run is relative to it.
  std::filesystem::path folder;
  /// Console lines go here, one per write.
  std::ostream* console;
  /// Notices go here (the error stream of the program): a run that goes on
  /// but has left input lines unread says so. Null: notices are dropped.
  std::ostream* notices = nullptr;

  /// Threads of the delayed-recharge pass (1: the calling thread alone).
  int threads = 1;
  /// Optional onlooker (benchmarks); null in a plain run.
  RunObserver* observer = nullptr;
  /// Opens an output file for writing in binary mode; null opens the named
  /// file. Tests hand in a stream whose writes fail, a fault every system
  /// has, where Linux alone has a device that is always full.
  std::FILE* (*open_output)(const std::filesystem::path& path) = nullptr;

  /// The step of the run in progress, for the location line of a stop.
  int step = 0;
  std::string_view step_title;

  // Control-file values and the values derived from them.
  std::int32_t ntrs = 0;  // last stress period; periods 0 ... ntrs
  std::int32_t nrow = 0;  // grid rows (replaced by the head record's count)
  std::int32_t ncol = 0;  // grid columns (replaced by the head record's count)
  std::int32_t nzon = 0;  // recharge zones
  // nrow * ncol, formed without overflow (a product too large for the arrays
  // stops the run at allocation).
  std::int64_t nodes = 0;
  std::int32_t nyrs = 0;   // year slots: ntrs / 2 + 1
  std::int32_t nyrs2 = 0;  // nyrs + 2 at allocation; 70 once return flows are read
  std::int32_t nramp = 0;
  float pi = 0.0f;
  float enhf = 0.0f;
  float vlct = 0.0f;
  float dfst = 0.0f;

  // The arrays, in allocation order. Grid arrays are indexed (column, row).
  RealArray3 rseg;     // (zone, 1..3, season): threshold, coefficient, exponent
  RealArray3 prcp;     // (j, i, k + 1): precipitation, then precipitation recharge
  RealArray3 rtrn;     // (j, i, year slot): irrigation return-flow recharge
  RealArray2 izone;    // (j, i): recharge zone number
  RealArray3 ifrc;     // (j, i, year slot): irrigation fraction, then enhancement
  RealArray3 trate;    // (j, i, k + 1): total surface recharge rate
  RealArray2 surf;     // (j, i): land-surface elevation
  IntArray2 iac;       // (j, i): active-cell flag
  RealArray2 heads;    // (j, i): head of the head file's first array
  RealArray2 dpth;     // (j, i): depth to water
  RealArray2 drch;     // (j, i): delayed recharge rate
  RealArray3 zelkrdt;  // (j, i, 1..300): delayed-recharge integration record

  /// Writes one console line (the line end is added here).
  void say(std::string_view line) const { *console << line << '\n'; }
  /// Writes one notice line, after "zelkrchtest1: "; an empty text says
  /// nothing.
  void notice(std::string_view line) const {
    if (notices != nullptr && !line.empty()) *notices << "zelkrchtest1: " << line << '\n';
  }

  /// Full path of a file name relative to the model folder.
  [[nodiscard]] std::filesystem::path path_of(std::string_view name) const {
    return folder / std::filesystem::path(name);
  }
};

/// Allocates the twelve arrays in order from ntrs, nrow, ncol, nzon and the
/// derived nyrs and nyrs2 (all already set).
void allocate_arrays(RunState& state);

/// A fixed relative file name such as "./trans/1946P.HDS", with the leading
/// "." kept. The slash separates folders on Linux and on Windows alike, so
/// the name, and every message that shows it, reads the same on both.
std::string fixed_file_name(std::initializer_list<std::string_view> parts);

}  // namespace zelkrchtest1
