// Outcome of one formatted or free-format read.
#pragma once

#include <string>

namespace zelkrchtest1::textio {

enum class ReadError {
  none,
  end_of_file,             // "End of file"
  bad_integer_field,       // "Bad value during integer read"           (Iw)
  integer_field_overflow,  // "Value overflowed during integer read"    (Iw)
  bad_real_field,          // "Bad value during floating point read"    (Fw.d)
  bad_list_integer,        // "Bad integer for item %d in list input"
  bad_list_real,           // "Bad real number in item %d of list input"
  bad_repeat_count,        // "Bad repeat count in item %d of list input"
  zero_repeat_count,       // "Zero repeat count in item %d of list input"
  list_integer_overflow,   // "Integer overflow while reading item %d"
};

struct ReadStatus {
  ReadError error = ReadError::none;
  int item = 0;  // position of the failing value within the read, from 1

  [[nodiscard]] bool ok() const noexcept { return error == ReadError::none; }
  explicit operator bool() const noexcept { return ok(); }
  /// The user-facing message of the failure (empty for success).
  [[nodiscard]] std::string message() const;
};

}  // namespace zelkrchtest1::textio
