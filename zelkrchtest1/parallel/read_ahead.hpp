// Input files read ahead of their step of the run sequence.
//
// The data files after the precipitation file (return flow, irrigation
// fraction, land-surface elevation, active cells) each fill arrays of their
// own, which nothing reads before the step of that file. A ReadAhead runs
// such reads as jobs on a helper thread, in the order they were added, while
// the calling thread goes on with the steps before them. When the calling
// thread reaches a job's step it awaits the job: it runs the job itself if
// nobody has taken it yet, or, while the helper still has it in hand, takes
// the next jobs not yet begun, and waits only when none is left.
//
// A job shows nothing: a failure (a stop) is kept and returned by await(),
// and the caller replays the job's console lines and its stop at the job's
// step, so that a run looks exactly as when the files are read one after the
// other, with the first stop in sequential order winning.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkrchtest1 {

class ReadAhead {
 public:
  ReadAhead() = default;
  /// Sets cancelled() and waits for the job in the helper's hands.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Adds a job and returns its number. Only before start().
  std::size_t add(std::function<void()> job);

  /// Starts the helper thread when `helper`; without it (or when no thread
  /// can be had) every job runs on the calling thread when awaited.
  void start(bool helper);

  /// Returns once job `n` has run, with what it threw (null if nothing).
  std::exception_ptr await(std::size_t n);

  /// Set once the run no longer needs the jobs (it has stopped): a long job
  /// may poll it and return early.
  [[nodiscard]] const std::atomic<bool>& cancelled() const noexcept { return cancelled_; }

 private:
  struct Job {
    std::function<void()> body;
    std::exception_ptr failure;
    bool done = false;  // guarded by mutex_
  };

  void run_job(std::size_t n);
  void help();

  std::vector<Job> jobs_;
  std::mutex mutex_;
  std::condition_variable job_done_;
  std::size_t next_ = 0;  // the next job not yet taken; guarded by mutex_
  std::atomic<bool> cancelled_{false};
  std::thread helper_;
};

}  // namespace zelkrchtest1
