// Free-format (list-directed) writes and reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/read_status.hpp"

namespace zelkrchtest1::textio {

/// One free-format console line, without the line end: a leading blank,
/// integers right-justified in 11 characters and reals in 16 (put_list_real),
/// one blank between values and between a value and a text, none between
/// two texts (user guide, section 7, shows such lines).
std::string list_write(std::span<const Item> items);
std::string list_write(std::initializer_list<Item> items);

/// One free-format read statement. It begins at the start of a new line and
/// takes values item by item, so the caller may compute where an item goes
/// from the items read before it (a record's row and column select the array
/// element of its value). Null values, values after a slash and the items of
/// a failed read leave their targets unchanged. The remainder of the last
/// line used is discarded by finish() (or the destructor).
class ListRead {
 public:
  explicit ListRead(LineReader& in);
  ~ListRead();
  ListRead(const ListRead&) = delete;
  ListRead& operator=(const ListRead&) = delete;

  /// Reads the next item. After a failure further calls return the same
  /// failure and change nothing.
  ReadStatus read(std::int32_t& target);
  ReadStatus read(float& target);
  /// Ends the statement: the rest of the current line is discarded.
  void finish();

 private:
  // Finds the value for the next item: `token` is its text, or `null` is
  // set for a null value, a value after a slash, or a finished read.
  ReadStatus next_value(std::string_view& token, bool& null);
  ReadStatus fail(ReadError error);

  LineReader* in_;
  std::string_view line_;  // the current line, valid while have_line_
  std::size_t pos_ = 0;
  bool have_line_ = false;
  bool used_a_line_ = false;
  // A value was taken and the comma that may follow it (on this line or a
  // later one) is still part of its separator, not a null value.
  bool separator_pending_ = false;
  bool comma_seen_ = false;     // the last thing taken was a comma, not a value
  bool value_on_line_ = false;  // a value was taken from the current line
  bool slash_ = false;
  bool finished_ = false;
  int item_ = 0;
  int repeat_left_ = 0;  // copies of an r*v or r* still to hand out
  bool repeat_null_ = false;
  std::string_view repeat_value_;
  ReadStatus failure_;
};

}  // namespace zelkrchtest1::textio
