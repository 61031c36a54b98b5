// The one way the recharge program stops early.
//
// Any failure (bad input, a missing file, an index outside an array, an
// allocation that cannot be made) throws a Stop. It travels up to
// run_program, which prints the location line and the message on the error
// stream and returns the exit status. Nothing else ends the run.
//
// A Stop is raised where the failure is detected, which often knows little
// about where the run is: an array knows its own name but not which file
// record named the index. Callers that know more add the place on the way
// up (the file and line being read); the run sequence adds the step.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace zelkrchtest1 {

/// Exit statuses of the program.
inline constexpr int exit_normal = 0;
inline constexpr int exit_allocation_failure = 1;
inline constexpr int exit_input_error = 2;  // input, open or bounds failure

class Stop : public std::exception {
 public:
  Stop(std::string message, int status) : message_(std::move(message)), status_(status) {}

  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  [[nodiscard]] int status() const noexcept { return status_; }
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

  /// Where in the input the failure happened ("line 5 of file 'zones.txt'");
  /// empty when the failure is not tied to an input position.
  [[nodiscard]] const std::string& place() const noexcept { return place_; }
  /// Sets the place unless one is set already (the innermost knows best).
  void add_place(std::string place) {
    if (place_.empty()) place_ = std::move(place);
  }
  /// Adds detail to the place ("..., control entry 3 (ncol)").
  void extend_place(std::string_view detail) { place_ += detail; }

 private:
  std::string message_;
  int status_;
  std::string place_;
};

/// A stop for bad input (exit status 2).
[[noreturn]] void stop_input(std::string message);

/// The message for an input value that is infinite or not a number, which
/// would reach the result files as Infinity or NaN: "<what> is infinite" or
/// "<what> is not a number".
std::string not_finite_message(std::string what, float value);
/// A stop with that message (exit status 2).
[[noreturn]] void stop_not_finite(std::string what, float value);

// Places within an input file, worded for the location line.
std::string place_opening(std::string_view file);
std::string place_at_line(std::string_view file, std::int64_t line);
std::string place_at_end(std::string_view file, std::int64_t last_line);
std::string place_at_byte(std::string_view file, std::int64_t offset);

/// The location line printed before every stop message: the step of the run
/// and, when known, the place in the input.
std::string location_line(int step, std::string_view step_title, std::string_view place);

}  // namespace zelkrchtest1
