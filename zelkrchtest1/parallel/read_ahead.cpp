/*
 * Shares the added jobs between one helper thread and the thread that awaits them. Both claim the
 * next number from next_ under mutex_, so jobs begin in order and none is taken twice.
 */
#include "zelkrchtest1/parallel/read_ahead.hpp"

#include <system_error>
#include <utility>

namespace zelkrchtest1 {

ReadAhead::~ReadAhead() {
  cancelled_.store(true, std::memory_order_relaxed);
  if (helper_.joinable()) helper_.join();
}

std::size_t ReadAhead::add(std::function<void()> job) {
  jobs_.push_back({std::move(job), nullptr, false});
  return jobs_.size() - 1;
}

void ReadAhead::start(bool helper) {
  if (!helper || jobs_.empty()) return;
  try {
    helper_ = std::thread([this] { help(); });
  } catch (const std::system_error&) {
    // No thread to be had: the jobs run when awaited.
  }
}

void ReadAhead::run_job(std::size_t n) {
  Job& job = jobs_[n];
  try {
    job.body();
  } catch (...) {
    job.failure = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    // Set after failure and under the lock, so a thread that sees done there can read failure.
    job.done = true;
  }
  job_done_.notify_all();
}

void ReadAhead::help() {
  for (;;) {
    std::size_t n = 0;
    {
      const std::lock_guard lock(mutex_);
      if (next_ == jobs_.size() || cancelled_.load(std::memory_order_relaxed)) return;
      n = next_++;
    }
    run_job(n);
  }
}

std::exception_ptr ReadAhead::await(std::size_t n) {
  for (;;) {
    std::size_t taken = 0;
    {
      std::unique_lock lock(mutex_);
      if (jobs_[n].done) return jobs_[n].failure;
      if (next_ == jobs_.size()) {
        // Job n is in the helper's hands and nothing is left to begin.
        job_done_.wait(lock, [&] { return jobs_[n].done; });
        return jobs_[n].failure;
      }
      taken = next_++;
    }
    // This need not be job n: with next_ = 1 and n = 3, jobs 1 and 2 come first, unless the helper
    // takes them.
    run_job(taken);
  }
}

}  // namespace zelkrchtest1
