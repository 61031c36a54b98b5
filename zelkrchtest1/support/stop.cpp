/*
 * Words the messages and input places of a stop, and throws the stops for bad input. Both throwing
 * functions end in stop_input, so they share one exit status. The place functions only return
 * text, which takes effect once a caller adds it to a Stop or passes it to location_line.
 */
#include "zelkrchtest1/support/stop.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using textio::decimal;

void stop_input(std::string message) { throw Stop(std::move(message), exit_input_error); }

std::string not_finite_message(std::string what, float value) {
  // The value must already be known to be non-finite: anything but NaN is reported as infinite.
  what += std::isnan(value) ? " is not a number" : " is infinite";
  return what;
}

void stop_not_finite(std::string what, float value) {
  stop_input(not_finite_message(std::move(what), value));
}

namespace {
std::string quoted(std::string_view file) {
  std::string text = "file '";
  text += file;
  text += '\'';
  return text;
}
}  // namespace

std::string place_opening(std::string_view file) { return "opening " + quoted(file); }

std::string place_at_line(std::string_view file, std::int64_t line) {
  return "line " + decimal(line) + " of " + quoted(file);
}

std::string place_at_end(std::string_view file, std::int64_t last_line) {
  std::string text = "end of " + quoted(file);
  if (last_line > 0)
    text += " (after line " + decimal(last_line) + ")";
  else
    text += " (no line read)";
  return text;
}

std::string place_at_byte(std::string_view file, std::int64_t offset) {
  return "byte " + decimal(offset) + " of " + quoted(file);
}

std::string location_line(int step, std::string_view step_title, std::string_view place) {
  std::string line = "zelkrchtest1: run stopped in step " + decimal(step);
  if (!step_title.empty()) {
    line += " (";
    line += step_title;
    line += ')';
  }
  // Each optional part brings its own separator, so an empty one leaves no stray comma or
  // brackets.
  if (!place.empty()) {
    line += ", ";
    line += place;
  }
  return line;
}

}  // namespace zelkrchtest1
