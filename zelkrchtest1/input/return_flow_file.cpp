// The irrigation return-flow file.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "quadrature/single.hpp"
#include "zelkrchtest1/input/data_files.hpp"
#include "zelkrchtest1/support/stop.hpp"
#include "zelkrchtest1/textio/list_io.hpp"
#include "zelkrchtest1/textio/message_text.hpp"

namespace zelkrchtest1 {

using quadrature::wide;
using textio::decimal;

namespace {

bool fits_integer(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

/// The console line of the return-flow reader: 70, " yrs rf data ", nodes,
/// " nodes ", nrecs, " nrecs".
std::string return_flow_line(std::int32_t nyrs2, std::int64_t nodes, std::int64_t nrecs) {
  if (fits_integer(nodes) && fits_integer(nrecs))
    return textio::list_write({nyrs2, " yrs rf data ", static_cast<std::int32_t>(nodes), " nodes ",
                               static_cast<std::int32_t>(nrecs), " nrecs"});
  // Counts beyond the 4-byte range (only from absurd grid dimensions) keep
  // the layout of free-format integers: right-justified in 11 characters.
  const auto field = [](std::int64_t value) {
    std::string text = decimal(value);
    if (text.size() < 11) text.insert(0, 11 - text.size(), ' ');
    return text;
  };
  return textio::list_write({nyrs2, " yrs rf data "}) + " " + field(nodes) + "  nodes  " +
         field(nrecs) + "  nrecs";
}

}  // namespace

void announce_return_flow(const Console& console, RunDimensions& dimensions,
                          const std::string& header) {
  std::string line = " ";
  line += header;
  console.say(line);
  dimensions.nyrs2 = return_flow_years;
  console.say(
      return_flow_line(dimensions.nyrs2, dimensions.nodes, return_flow_records(dimensions.nodes)));
}

std::int64_t return_flow_records(std::int64_t nodes) noexcept {
  return std::int64_t{return_flow_years} * nodes;
}

void read_return_flow_records(InputFile& file, std::int64_t nodes, RealArray3& rtrn,
                              const std::atomic<bool>* cancel) {
  const std::int64_t nrecs = return_flow_records(nodes);
  // Only the fourth real, the return-flow amount, is used.
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t year = 0;
  float unused1 = 0.0f;
  float unused2 = 0.0f;
  float unused3 = 0.0f;
  float amount = 0.0f;
  file.guard([&] {
    for (std::int64_t n = 0; n < nrecs; ++n) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return;
      textio::ListRead list(file.lines());
      file.require(list.read(row));
      file.require(list.read(col));
      file.require(list.read(year));
      file.require(list.read(unused1));
      file.require(list.read(unused2));
      file.require(list.read(unused3));
      file.require(list.read(amount));
      // An infinite or NaN amount would reach the recharge rates of the
      // result files.
      if (!std::isfinite(amount))
        stop_not_finite("Return flow of row " + decimal(row) + ", column " + decimal(col) +
                            ", year " + decimal(year),
                        amount);
      store_in_year_slot(rtrn, col, row, year, wide(amount) * wide(return_flow_factor));
    }
  });
  file.close();
}

}  // namespace zelkrchtest1
