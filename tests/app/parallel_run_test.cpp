// The delayed-recharge pass on several threads: every output file, the
// console and the error stream are byte for byte those of a one-thread run,
// also when the pass stops at year 299; the observer sees the cells in order
// on the calling thread.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/grid_model.hpp"
#include "app/model_folder.hpp"
#include "zelkrchtest1/compute/delayed_recharge.hpp"
#include "zelkrchtest1/run/run.hpp"

namespace {

using zelk_test::GridModel;
using zelk_test::TempFolder;

using zelk_test::tev;
const auto& output_files = zelk_test::output_paths;
const std::filesystem::path diagnostics_file = output_files[0];

struct Outcome {
  int status = -1;
  std::string out, err;
  std::map<std::filesystem::path, std::string> files;  // the output files that exist
};

/// The diagnostics table as a run that stops writes it before the stop (see
/// zelk_test::open_kept_copy).
const std::filesystem::path kept_diagnostics = tev / "QAG_integration.txt.partial.kept";

Outcome run_with_threads(const GridModel& model, int threads,
                         zelkrchtest1::RunObserver* observer = nullptr,
                         std::FILE* (*open_output)(const std::filesystem::path&) = nullptr) {
  TempFolder folder;
  model.write_to(folder);
  std::ostringstream out, err;
  Outcome outcome;
  outcome.status = zelkrchtest1::run_program(
      folder.path(), out, err,
      {.threads = threads, .observer = observer, .open_output = open_output});
  outcome.out = out.str();
  outcome.err = err.str();
  for (const auto& name : output_files)
    if (std::filesystem::exists(folder.path() / name)) outcome.files[name] = folder.read(name);
  if (std::filesystem::exists(folder.path() / kept_diagnostics))
    outcome.files[kept_diagnostics] = folder.read(kept_diagnostics);
  return outcome;
}

/// Lines of a CR LF file, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

int field(const std::string& record, std::size_t column, std::size_t width) {
  return std::stoi(record.substr(column, width));
}

/// Node numbers of the diagnostics records, in file order, one per cell.
std::vector<int> record_nodes(const std::string& diagnostics) {
  std::vector<int> nodes;
  const std::vector<std::string> lines = lines_of(diagnostics);
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const int node = field(lines[n], 0, 6);
    if (nodes.empty() || nodes.back() != node) nodes.push_back(node);
  }
  return nodes;
}

void expect_same(const Outcome& one, const Outcome& many, int threads) {
  EXPECT_EQ(many.status, one.status) << threads << " threads";
  EXPECT_EQ(many.out, one.out) << threads << " threads";
  EXPECT_EQ(many.err, one.err) << threads << " threads";
  ASSERT_EQ(many.files.size(), one.files.size()) << threads << " threads";
  for (const auto& [name, text] : one.files) {
    const auto found = many.files.find(name);
    ASSERT_NE(found, many.files.end()) << name << ", " << threads << " threads";
    // Compared as a whole (not with EXPECT_EQ, whose report of a long
    // difference would fill the log).
    EXPECT_TRUE(found->second == text) << name << " differs with " << threads << " threads";
  }
}

TEST(ParallelRun, OutputsAreByteIdenticalForAnyThreadCount) {
  const GridModel model;
  const Outcome one = run_with_threads(model, 1);
  ASSERT_EQ(one.status, 0) << one.err;
  // The model has several hundred processed cells, each with a record per
  // year, in row-then-column order.
  const std::vector<int> expected_nodes = GridModel::processed_nodes();
  ASSERT_GT(expected_nodes.size(), 400u);
  EXPECT_EQ(record_nodes(one.files.at(diagnostics_file)), expected_nodes);
  // Enough years that the cells differ in cost and a window of slots wraps.
  EXPECT_GT(lines_of(one.files.at(diagnostics_file)).size(), 3 * expected_nodes.size());

  for (const int threads : {2, 3, 7}) expect_same(one, run_with_threads(model, threads), threads);
}

TEST(ParallelRun, StopAtYear299LeavesTheRecordsOfAOneThreadRun) {
  GridModel model;
  model.deep_row = 11;  // a processed cell in the middle of the grid
  model.deep_col = 16;
  ASSERT_EQ(GridModel::iac(11, 16), 1);
  const int deep_node = GridModel::node(11, 16);

  const auto run = [&](int threads) {
    return run_with_threads(model, threads, nullptr, zelk_test::open_kept_copy);
  };
  const Outcome one = run(1);
  EXPECT_EQ(one.status, 2);
  EXPECT_NE(one.err.find("Index '301' of dimension 3 of array 'zelkrdt' above upper bound of 300"),
            std::string::npos)
      << one.err;
  // No output file exists; the diagnostics table as written up to the stop
  // holds every cell before the deep one, then the deep cell's years
  // 0 ... 298, nothing after.
  ASSERT_EQ(one.files.size(), 1u);
  const std::string& diagnostics = one.files.at(kept_diagnostics);
  std::vector<int> expected_nodes;
  for (const int node : GridModel::processed_nodes())
    if (node <= deep_node) expected_nodes.push_back(node);
  EXPECT_EQ(record_nodes(diagnostics), expected_nodes);
  const std::vector<std::string> lines = lines_of(diagnostics);
  ASSERT_GT(lines.size(), 299u);
  for (std::size_t n = lines.size() - 299, kk = 0; n < lines.size(); ++n, ++kk) {
    EXPECT_EQ(field(lines[n], 0, 6), deep_node);
    EXPECT_EQ(field(lines[n], 18, 6), static_cast<int>(kk));
  }

  for (const int threads : {2, 3, 7}) expect_same(one, run(threads), threads);
}

void replace_text(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

/// The last line of a console text.
std::string last_line(const std::string& text) {
  const std::size_t end = text.size() > 0 && text.back() == '\n' ? text.size() - 1 : text.size();
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
}

// With several threads the return-flow, fraction, land-surface and
// active-cell files are read while the precipitation file is; whatever stops
// the run there must stop it as the steps one after the other do: the first
// stop in the order of the steps, at its step, after the console lines of
// the steps before it and of its own step up to the failing read.
TEST(ParallelRun, InputStopsAreThoseOfAOneThreadRun) {
  using zelk_test::TinyModel;
  struct Case {
    const char* what;
    void (*change)(TinyModel&);
    const char* message;                 // part of the stop message
    const char* last_console = nullptr;  // part of the last console line
  };
  const Case cases[] = {
      {"return-flow file missing",
       [](TinyModel& m) { replace_text(m.control, "rflow.txt", "gone.txt"); },
       "File 'gone.txt' does not exist"},
      {"precipitation stops first",
       [](TinyModel& m) {
         replace_text(m.control, "rflow.txt", "gone.txt");
         m.precip += "3 1 0 1.0\n";  // row 3 of a 2-row grid
       },
       "array 'prcp' above upper bound of 2"},
      {"empty return-flow file", [](TinyModel& m) { m.rflow.clear(); }, "End of file"},
      {"bad return-flow amount",
       [](TinyModel& m) { replace_text(m.rflow, "1947 0 0 0 58400", "1947 0 0 0 x"); },
       "Bad real number in item 7 of list input"},
      {"return-flow row outside the grid",
       [](TinyModel& m) { replace_text(m.rflow, "1 1 1947", "9 1 1947"); },
       "array 'rtrn' above upper bound of 2"},
      {"return-flow file one record short",
       [](TinyModel& m) { m.rflow.erase(m.rflow.rfind("2 3 ")); }, "End of file"},
      {"control file ends before the return-flow name",
       [](TinyModel& m) { m.control.erase(m.control.find("rflow.txt")); }, "End of file"},
      {"fraction file missing",
       [](TinyModel& m) { replace_text(m.control, "fraction.txt", "nofrac.txt"); },
       "File 'nofrac.txt' does not exist", "release file name: release.txt"},
      {"fraction row outside the grid",
       [](TinyModel& m) { replace_text(m.fraction, "    2    1 1946", "    3    1 1946"); },
       "array 'ifrc' above upper bound of 2", "release file name: release.txt"},
      {"bad enhf entry", [](TinyModel& m) { replace_text(m.control, "2.0          enhf", "x"); },
       "11 (enhf)", "release file name: release.txt"},
      {"land-surface file missing",
       [](TinyModel& m) { replace_text(m.control, "surface.txt", "nosurf.txt"); },
       "File 'nosurf.txt' does not exist", "Land surface elevation"},
      {"land-surface file one record short",
       [](TinyModel& m) { m.surface.erase(m.surface.rfind("2 3 ")); }, "End of file",
       "Land surface elevation"},
      {"active-cells file missing",
       [](TinyModel& m) { replace_text(m.control, "active.txt", "noactive.txt"); },
       "File 'noactive.txt' does not exist", "active cells"},
      {"control file ends before the active-cells name",
       [](TinyModel& m) { m.control.erase(m.control.find("active.txt")); }, "End of file",
       "active cells"},
      {"bad vlct stops before a missing active-cells file",
       [](TinyModel& m) {
         replace_text(m.control, "5.0          vlct", "0.0");
         replace_text(m.control, "active.txt", "noactive.txt");
       },
       "vlct must be a positive finite number", "vlct="},
      {"return-flow stop before a missing land-surface file",
       [](TinyModel& m) {
         replace_text(m.rflow, "1947 0 0 0 58400", "1947 0 0 0 x");
         replace_text(m.control, "surface.txt", "nosurf.txt");
       },
       "Bad real number in item 7 of list input", "nrecs"},
      {"fraction stop before a missing active-cells file",
       [](TinyModel& m) {
         replace_text(m.fraction, "    2    1 1946", "    3    1 1946");
         replace_text(m.control, "active.txt", "noactive.txt");
       },
       "array 'ifrc' above upper bound of 2", "release file name: release.txt"},
      {"precipitation stop before every later file's",
       [](TinyModel& m) {
         m.precip += "3 1 0 1.0\n";
         m.rflow.clear();
         replace_text(m.control, "fraction.txt", "nofrac.txt");
         m.surface.clear();
         m.active.clear();
       },
       "array 'prcp' above upper bound of 2", "Precipitation, inches per season"},
  };
  for (const Case& c : cases) {
    TinyModel model;
    c.change(model);
    std::array<Outcome, 2> outcomes;
    for (const int threads : {1, 2}) {
      TempFolder folder;
      model.write_to(folder);
      std::ostringstream out, err;
      Outcome& o = outcomes[threads - 1];
      o.status = zelkrchtest1::run_program(folder.path(), out, err, {.threads = threads});
      o.out = out.str();
      o.err = err.str();
    }
    EXPECT_EQ(outcomes[0].status, 2) << c.what;
    EXPECT_NE(outcomes[0].err.find(c.message), std::string::npos)
        << c.what << ": " << outcomes[0].err;
    if (c.last_console != nullptr) {
      EXPECT_NE(last_line(outcomes[0].out).find(c.last_console), std::string::npos)
          << c.what << ": " << outcomes[0].out;
    }
    EXPECT_EQ(outcomes[1].status, outcomes[0].status) << c.what;
    EXPECT_EQ(outcomes[1].out, outcomes[0].out) << c.what;
    EXPECT_EQ(outcomes[1].err, outcomes[0].err) << c.what;
  }
}

/// Records what the observer is told.
class Recorder : public zelkrchtest1::RunObserver {
 public:
  void phase_started(zelkrchtest1::RunPhase phase, const zelkrchtest1::RunData&) override {
    phases.push_back(phase);
  }
  void cell_stored(const zelkrchtest1::CellInput& cell,
                   const zelkrchtest1::CellSeries& series) override {
    nodes.push_back(cell.node);
    if (std::this_thread::get_id() != caller) ++calls_elsewhere;
    records += static_cast<std::int64_t>(series.records.size());
  }
  void pass_finished(const zelkrchtest1::PassStatistics& statistics) override {
    finished = statistics;
    ++pass_ends;
  }

  std::thread::id caller = std::this_thread::get_id();
  std::vector<zelkrchtest1::RunPhase> phases;
  std::vector<int> nodes;
  int calls_elsewhere = 0;
  std::int64_t records = 0;
  zelkrchtest1::PassStatistics finished;
  int pass_ends = 0;
};

TEST(ParallelRun, ObserverSeesEveryCellInOrderOnTheCallingThread) {
  using zelkrchtest1::RunPhase;
  const GridModel model;
  for (const int threads : {1, 3}) {
    Recorder recorder;
    const Outcome outcome = run_with_threads(model, threads, &recorder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Surface recharge interrupts the input side between the fraction file
    // and the land-surface file.
    const std::vector<RunPhase> phases = {RunPhase::reading_input,    RunPhase::surface_recharge,
                                          RunPhase::reading_input,    RunPhase::head_file,
                                          RunPhase::delayed_recharge, RunPhase::result_files,
                                          RunPhase::finished};
    EXPECT_EQ(recorder.phases, phases) << threads << " threads";
    EXPECT_EQ(recorder.nodes, GridModel::processed_nodes()) << threads << " threads";
    EXPECT_EQ(recorder.calls_elsewhere, 0) << threads << " threads";
    ASSERT_EQ(recorder.pass_ends, 1);

    // The counts of the pass, against the diagnostics table: one record per
    // year; qag's evaluations of both integrals (one integral in the first
    // year, whose two integrals are the same), and five kernel samples per
    // record of which the first of each year after the first is the
    // previous year's last.
    const std::vector<std::string> lines = lines_of(outcome.files.at(diagnostics_file));
    std::int64_t evaluations = 0;
    for (std::size_t n = 1; n < lines.size(); ++n) {
      const bool first_year = field(lines[n], 18, 6) == 0;
      const int neval = field(lines[n], 135, 7), neval2 = field(lines[n], 162, 7);
      if (first_year) {
        EXPECT_EQ(neval2, neval) << lines[n];
      }
      evaluations += first_year ? neval + 5 : neval + neval2 + 4;
    }
    EXPECT_EQ(recorder.finished.cells, static_cast<std::int64_t>(recorder.nodes.size()));
    EXPECT_EQ(recorder.finished.records, static_cast<std::int64_t>(lines.size() - 1));
    EXPECT_EQ(recorder.records, recorder.finished.records);
    EXPECT_EQ(recorder.finished.kernel_evaluations, evaluations);
  }
}

/// What the pass computed without the table: the kernel samples and the
/// evaluations of each cell.
class SampleRecorder : public zelkrchtest1::RunObserver {
 public:
  void cell_stored(const zelkrchtest1::CellInput& cell,
                   const zelkrchtest1::CellSeries& series) override {
    if (cell.samples) ++sampled_cells;
    for (const zelkrchtest1::YearRecord& r : series.records) {
      for (const float sample : r.samples)
        if (sample != 0.0f) ++nonzero_samples;
      integrator_evaluations += r.kk == 0 ? r.neval : r.neval + r.neval2;
    }
    years.push_back(static_cast<std::int64_t>(series.records.size()));
  }
  void pass_finished(const zelkrchtest1::PassStatistics& statistics) override {
    finished = statistics;
  }

  int sampled_cells = 0;
  std::int64_t nonzero_samples = 0;
  std::int64_t integrator_evaluations = 0;
  std::vector<std::int64_t> years;
  zelkrchtest1::PassStatistics finished;
};

TEST(ParallelRun, WithoutTheTableNoRecordIsFormattedAndNoKernelSampled) {
  const GridModel model;
  SampleRecorder full;
  const Outcome with_table = run_with_threads(model, 1, &full);
  ASSERT_EQ(with_table.status, 0) << with_table.err;
  ASSERT_GT(full.nonzero_samples, 0);
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    SampleRecorder recorder;
    TempFolder folder;
    model.write_to(folder);
    std::ostringstream out, err;
    const int status = zelkrchtest1::run_program(
        folder.path(), out, err, {.threads = threads, .diagnostics = false, .observer = &recorder});
    ASSERT_EQ(status, 0) << err.str();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / diagnostics_file));
    EXPECT_EQ(recorder.sampled_cells, 0);
    EXPECT_EQ(recorder.nonzero_samples, 0);
    // The same years, but only qag's evaluations: none for the five samples
    // of each record (four after a cell's first year, whose first sample is
    // the year before's last).
    EXPECT_EQ(recorder.years, full.years);
    EXPECT_EQ(recorder.finished.kernel_evaluations, recorder.integrator_evaluations);
    std::int64_t samples = 0;
    for (const std::int64_t years : full.years) samples += 5 + 4 * (years - 1);
    EXPECT_EQ(full.finished.kernel_evaluations - recorder.finished.kernel_evaluations, samples);
    // Nothing formatted or written, on any thread.
    EXPECT_EQ(recorder.finished.writing_seconds, 0.0);
  }
}

#ifdef _WIN32
TEST(ParallelRun, ThreadCountFollowsTheAffinityMask) {
  // The process on its lowest CPU only (as `start /affinity 1`), then back.
  DWORD_PTR process = 0, system = 0;
  ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system), 0);
  const DWORD_PTR lowest = process & (~process + 1);
  ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), lowest), 0);
  const int seen = zelkrchtest1::available_cpus();
  SetProcessAffinityMask(GetCurrentProcess(), process);
  EXPECT_EQ(seen, 1);
  EXPECT_GE(zelkrchtest1::available_cpus(), 1);
}
#else
TEST(ParallelRun, ThreadCountFollowsTheAffinityMask) {
  // Run on one CPU only (as under `taskset -c 0`), in a thread of its own so
  // that the test process keeps its mask.
  int seen = 0;
  std::thread probe([&seen] {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    seen = zelkrchtest1::available_cpus();
  });
  probe.join();
  EXPECT_EQ(seen, 1);
  EXPECT_GE(zelkrchtest1::available_cpus(), 1);
}
#endif

}  // namespace
