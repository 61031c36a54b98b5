/*
 * Takes the run's settings from one open file in sequence: each read consumes the next line or
 * lines, so calls must follow the order of the entries. A failure travels as a Stop whose place
 * text names the entry. The batch of later entries holds back its first failure until a caller
 * requires an entry that was not reached.
 */
#include "zelkrchtest1/input/control_file.hpp"

#include <cmath>

#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

ControlFile ControlFile::open(const ModelFolder& folder) {
  return ControlFile(InputFile::open(folder, std::string(file_name)));
}

std::string ControlFile::read_name(std::string_view entry) {
  std::string name;
  in_entry(entry, [&] { name = file_.read_text(name_length); });
  return name;
}

void ControlFile::require_finite(std::string_view entry, std::string_view what, float value) {
  if (std::isfinite(value)) return;
  Stop stop(not_finite_message(std::string(what), value), exit_input_error);
  // This check runs outside in_entry, so the entry label is added here.
  stop.add_place(file_.place_here() + ", control entry " + std::string(entry));
  throw stop;
}

void ControlFile::require_positive_finite(float value, std::string_view name, int entry) {
  // NaN fails the comparison with zero, and positive infinity fails the second test.
  if (value > 0.0f && std::isfinite(value)) return;
  Stop stop(std::string(name) + " must be a positive finite number, but control entry " +
                textio::decimal(entry) + " gives " + textio::shortest(value),
            exit_input_error);
  stop.add_place("control entry " + textio::decimal(entry) + " (" + std::string(name) +
                 ") of file '" + std::string(file_name) + "'");
  throw stop;
}

LaterEntries::LaterEntries(ControlFile& control) {
  try {
    return_flow = control.read_name("8 (return-flow file name)");
    ++read_;
    release = control.read_name("9 (delayed storage release file name)");
    ++read_;
    fraction = control.read_name("10 (irrigation fraction file name)");
    ++read_;
    control.read("11 (enhf)", enhf);
    control.require_finite("11 (enhf)", "enhf", enhf);
    // Counted only after the finite check: an infinite enhf leaves read_ at 3, so has(10) is true
    // and has(11) is false.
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

}  // namespace zelkrchtest1
