// Free-format reads over arbitrary text, and the console form of a value
// read back by a free-format read.
//
// Input: byte 0 chooses integer or real for each of up to 8 items (bit n
// for item n + 1), byte 1 the number of items of a read statement, bytes 2-5
// an integer and bytes 6-9 a real for the write-and-read-back check; the
// rest is the text, read statement after statement until its end.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace {

using zelk_fuzz::require;
using zelkrchtest1::textio::LineReader;
using zelkrchtest1::textio::list_write;
using zelkrchtest1::textio::ListRead;
using zelkrchtest1::textio::ReadError;
using zelkrchtest1::textio::ReadStatus;

constexpr std::int32_t integer_sentinel = -123456789;
constexpr float real_sentinel = -9.87654e-21f;

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void check_failure(const ReadStatus& status, int item) {
  require(status.item == item, "a failed read names another item");
  const std::string message = status.message();
  require(!message.empty() && message.find('%') == std::string::npos,
          "a failed read has no message or an unfilled one");
}

/// Reads the text statement by statement with `items` targets of the kinds
/// in `reals`; checks what a failure leaves behind.
void read_statements(std::string_view text, std::uint8_t reals, int items) {
  LineReader in = LineReader::from_text(std::string(text));
  // Each statement consumes a line at least; one more than there are bytes
  // bounds the loop whatever happens.
  for (std::size_t statement = 0; statement <= text.size() + 1; ++statement) {
    const long line_before = in.line_number();
    ListRead list(in);
    ReadStatus failure;
    for (int n = 0; n < items; ++n) {
      const bool real = (reals >> n) & 1;
      std::int32_t integer = integer_sentinel;
      float value = real_sentinel;
      const ReadStatus status = real ? list.read(value) : list.read(integer);
      if (!failure.ok()) {
        // After a failure every further read gives that failure and
        // changes nothing.
        require(status.error == failure.error && status.item == failure.item,
                "a read after a failure gives another outcome");
      } else if (!status.ok()) {
        check_failure(status, n + 1);
        failure = status;
      }
      if (!status.ok()) {
        require(integer == integer_sentinel && same_bits(value, real_sentinel),
                "a failed read changed its target");
      }
    }
    list.finish();
    if (failure.error == ReadError::end_of_file) return;
    require(in.line_number() >= line_before, "line numbers went back");
    if (in.line_number() == line_before) return;  // no line left to consume
  }
  require(false, "more read statements than the text has bytes");
}

/// A value written in its console form reads back as the same value: the
/// nine significant digits of a real identify its 4-byte value.
void write_and_read_back(std::int32_t integer, float real) {
  const std::string line = list_write({integer, real}) + "\n";
  LineReader in = LineReader::from_text(line);
  ListRead list(in);
  std::int32_t integer_back = 0;
  float real_back = 0.0f;
  require(list.read(integer_back).ok(), "a written integer does not read back");
  require(list.read(real_back).ok(), "a written real does not read back");
  require(integer_back == integer, "an integer reads back as another");
  require(std::isnan(real) ? std::isnan(real_back) : same_bits(real_back, real),
          "a real reads back as another");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelk_fuzz::ByteSource in(data, size);
  const std::uint8_t reals = in.byte();
  const int items = 1 + in.byte() % 8;
  const auto integer = static_cast<std::int32_t>(in.word());
  const float real = std::bit_cast<float>(in.word());
  write_and_read_back(integer, real);
  read_statements(in.rest(), reals, items);
  return 0;
}
