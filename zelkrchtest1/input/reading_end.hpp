// The end of the reading loops of the data files that are read "until the
// first read that fails" (zones, precipitation, irrigation fraction), shared
// by their readers.
#pragma once

#include <cstdint>
#include <string>

#include "zelkrchtest1/input/input_file.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"
#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1 {

/// What the look at the rest of a file finds at its next record.
enum class RecordAhead {
  none,        // the end of the file
  readable,    // a record that reads
  unreadable,  // a line that does not read as a record (or a blank one)
};

/// One free-format record read into `items` (the lines it takes are
/// consumed; a record cut short by the end of the file counts as none).
template <class... Items>
RecordAhead free_format_record(InputFile& file, Items&... items) {
  textio::ListRead list(file.lines());
  textio::ReadStatus status;
  // After a failure every further item gives the same failure.
  ((status = list.read(items)), ...);
  if (status) return RecordAhead::readable;
  return status.error == textio::ReadError::end_of_file ? RecordAhead::none
                                                        : RecordAhead::unreadable;
}

/// The end of the reading loop of a file that is read "until the first read
/// that fails" (zones, precipitation, irrigation fraction).
///
/// A plain end of the file ends the reading silently. A record that does
/// not parse ends it too, but data after it would be lost without a word:
/// so the rest of the file is read ahead, record by record, resuming on the
/// line after each one that does not read. When a readable record follows,
/// the run stops at the damaged line; when none does (a footer, trailing
/// notes), the reading ends there and one notice line says how many lines
/// were not read.
class ReadingEnd {
 public:
  /// Passes `status` through; a failure is remembered with the line where
  /// it happened (the first failure counts).
  bool at(const textio::ReadStatus& status, const InputFile& file) {
    if (!status && failure_.ok()) {
      failure_ = status;
      line_ = file.line_number();
    }
    return status.ok();
  }

  /// After the reading loop (and after the failing read has given up its
  /// line): `next` reads one record ahead and tells what it found.
  /// Returns the notice line for a reading that ended before unreadable
  /// lines only, and an empty text when nothing is to be said.
  template <class Next>
  [[nodiscard]] std::string check_rest(InputFile& file, Next&& next) const {
    // Reading that ended at the end of the file (also inside a record) lost
    // nothing that could be read.
    if (failure_.ok() || failure_.error == textio::ReadError::end_of_file) return {};
    std::int64_t readable = 0;
    for (RecordAhead found = next(file); found != RecordAhead::none; found = next(file))
      if (found == RecordAhead::readable) ++readable;
    const std::string why = " does not parse as a record (" + failure_.message() + ")";
    if (readable > 0) {
      Stop stop("Line " + textio::decimal(line_) + " of file '" + file.name() + "'" + why +
                    ", but " + textio::decimal(readable) +
                    (readable == 1 ? " readable record follows it" : " readable records follow it"),
                exit_input_error);
      stop.add_place(place_at_line(file.name(), line_));
      throw stop;
    }
    const std::int64_t unread = file.line_number() - line_ + 1;
    return "reading of file '" + file.name() + "' ended at line " + textio::decimal(line_) +
           ", which" + why + "; lines not read: " + textio::decimal(unread) +
           ", none of them a readable record";
  }

 private:
  textio::ReadStatus failure_;
  std::int64_t line_ = 0;
};

}  // namespace zelkrchtest1
