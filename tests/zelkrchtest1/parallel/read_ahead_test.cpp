// Jobs read ahead: they run in the order added, each once; what a job throws
// comes back from await(); a caller that finds its job in the helper's hands
// runs the jobs not yet begun instead of waiting; a stop cancels the rest.
#include "zelkrchtest1/parallel/read_ahead.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {
namespace {

/// The jobs that ran, in order, and on which thread.
struct Log {
  std::mutex mutex;
  std::vector<int> jobs;
  std::vector<std::thread::id> threads;
  void ran(int job) {
    const std::lock_guard lock(mutex);
    jobs.push_back(job);
    threads.push_back(std::this_thread::get_id());
  }
};

TEST(ReadAhead, WithoutHelperEachJobRunsWhenAwaitedOnTheCallingThread) {
  Log log;
  ReadAhead ahead;
  for (int n = 0; n < 4; ++n) ahead.add([&log, n] { log.ran(n); });
  ahead.start(false);
  EXPECT_EQ(ahead.await(1), nullptr);
  EXPECT_EQ(log.jobs, (std::vector<int>{0, 1}));  // job 0 was not awaited, but comes first
  EXPECT_EQ(ahead.await(1), nullptr);             // awaited again: not run again
  EXPECT_EQ(ahead.await(3), nullptr);
  EXPECT_EQ(log.jobs, (std::vector<int>{0, 1, 2, 3}));
  for (const std::thread::id id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(ReadAhead, AwaitReturnsWhatTheJobThrew) {
  for (const bool helper : {false, true}) {
    ReadAhead ahead;
    const std::size_t fine = ahead.add([] {});
    const std::size_t stops = ahead.add([] { throw Stop("bad record", 2); });
    const std::size_t fails = ahead.add([] { throw std::runtime_error("no memory"); });
    ahead.start(helper);
    EXPECT_EQ(ahead.await(fine), nullptr);
    const std::exception_ptr stop = ahead.await(stops);
    ASSERT_NE(stop, nullptr);
    try {
      std::rethrow_exception(stop);
    } catch (const Stop& s) {
      EXPECT_EQ(s.message(), "bad record");
    }
    EXPECT_THROW(std::rethrow_exception(ahead.await(fails)), std::runtime_error);
  }
}

TEST(ReadAhead, CallerRunsTheNextJobsWhileTheHelperHoldsItsJob) {
  Log log;
  std::atomic<bool> first_started{false};
  std::atomic<bool> release_first{false};
  ReadAhead ahead;
  // Job 0 holds the helper until job 2 has run; the caller, awaiting job 0,
  // must run jobs 1 and 2 itself, or it would wait for ever.
  const std::size_t first = ahead.add([&] {
    first_started = true;
    while (!release_first) std::this_thread::yield();
    log.ran(0);
  });
  ahead.add([&log] { log.ran(1); });
  ahead.add([&] {
    log.ran(2);
    release_first = true;
  });
  ahead.start(true);
  while (!first_started) std::this_thread::yield();
  EXPECT_EQ(ahead.await(first), nullptr);
  ASSERT_EQ(log.jobs, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(log.threads[0], std::this_thread::get_id());
  EXPECT_EQ(log.threads[1], std::this_thread::get_id());
  EXPECT_NE(log.threads[2], std::this_thread::get_id());
  EXPECT_EQ(ahead.await(1), nullptr);
  EXPECT_EQ(ahead.await(2), nullptr);
}

TEST(ReadAhead, LeavingCancelsTheJobInHandAndTheRest) {
  std::atomic<bool> started{false};
  std::atomic<int> later_runs{0};
  {
    ReadAhead ahead;
    // A long job that ends once cancelled, then jobs nobody awaits.
    ahead.add([&] {
      started = true;
      while (!ahead.cancelled()) std::this_thread::yield();
    });
    for (int n = 0; n < 3; ++n) ahead.add([&later_runs] { ++later_runs; });
    ahead.start(true);
    while (!started) std::this_thread::yield();
  }  // as a stop leaves the run sequence
  EXPECT_EQ(later_runs, 0);
}

}  // namespace
}  // namespace zelkrchtest1
