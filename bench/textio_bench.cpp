// Speed of the text layer: the field writers used for the result files
// (about 10^8 fields in a large run), free-format reads of data records
// (millions of records) and raw line reading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"
#include "zelkrchtest1/textio/line_reader.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace {

using namespace zelkrchtest1::textio;

/// 4096 values of magnitude 10^lo ... 10^hi, spread evenly in the exponent;
/// every other one negative when `both_signs`.
std::vector<float> log_spread(unsigned seed, double lo, double hi, bool both_signs) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> exponent(lo, hi);
  std::vector<float> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float x = static_cast<float>(std::pow(10.0, exponent(random)));
    values[i] = both_signs && i % 2 == 0 ? -x : x;
  }
  return values;
}

// Magnitudes spread over 10^-12 ... 10^12, both signs: both forms of G.
std::vector<float> general_values() { return log_spread(1, -12.0, 12.0, true); }
// Recharge rates: small positive values as in the recharge package file.
std::vector<float> rate_values() { return log_spread(2, -6.0, 0.0, false); }
// Magnitudes 10^-30 ... 10^-5: error estimates and kernel samples far from
// the arrival peak, nearly half the G fields of the diagnostics table.
std::vector<float> small_values() { return log_spread(3, -30.0, -5.0, false); }

/// One real field of width w with d digits, written by `put` (put_general or
/// put_fixed) for each of the values in turn.
using RealFieldWriter = char* (*)(char*, int, int, float) noexcept;
void BM_PutReal(benchmark::State& state, RealFieldWriter put, std::vector<float> (*values_of)(),
                int w, int d) {
  const std::vector<float> values = values_of();
  char out[32];
  std::size_t i = 0;
  for (auto _ : state) {
    put(out, w, d, values[i++ & 4095]);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_PutReal, G15_8, put_general, general_values, 15, 8);
BENCHMARK_CAPTURE(BM_PutReal, G15_8_Small, put_general, small_values, 15, 8);
BENCHMARK_CAPTURE(BM_PutReal, F10_8, put_fixed, rate_values, 10, 8);
BENCHMARK_CAPTURE(BM_PutReal, F15_10, put_fixed, rate_values, 15, 10);

void BM_PutInteger_I6(benchmark::State& state) {
  std::int32_t k = 0;
  char out[8];
  for (auto _ : state) {
    put_integer(out, 6, -1, k++ & 0xffff);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutInteger_I6);

void BM_FormatRecord_Diagnostics(benchmark::State& state) {
  const Format format = Format::parse("(5i6,6g15.8,g15.8,i7,i5,g15.8,i7,i5,5g15.8)");
  const std::vector<float> v = general_values();
  std::string line;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::int32_t k = static_cast<std::int32_t>(i & 255);
    const Item items[] = {k,
                          k,
                          k,
                          k,
                          k + 1,
                          v[i & 4095],
                          v[(i + 1) & 4095],
                          v[(i + 2) & 4095],
                          v[(i + 3) & 4095],
                          v[(i + 4) & 4095],
                          v[(i + 5) & 4095],
                          v[(i + 6) & 4095],
                          std::int32_t{21},
                          std::int32_t{0},
                          v[(i + 7) & 4095],
                          std::int32_t{21},
                          std::int32_t{0},
                          v[(i + 8) & 4095],
                          v[(i + 9) & 4095],
                          v[(i + 10) & 4095],
                          v[(i + 11) & 4095],
                          v[(i + 12) & 4095]};
    line.clear();
    format_record(format, items, line);
    benchmark::DoNotOptimize(line.data());
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * 22);
}
BENCHMARK(BM_FormatRecord_Diagnostics);

// A free-format read of a return-flow record: row, column, year, four reals.
void BM_ListRead_ReturnFlowRecord(benchmark::State& state) {
  const std::string record = "  12   34 1951  1.5 2.5 3.5 1234.5\r\n";
  constexpr int records = 10000;
  std::string text;
  for (int r = 0; r < records; ++r) text += record;
  std::int64_t sum = 0;
  for (auto _ : state) {
    LineReader in = LineReader::from_text(text);
    for (int r = 0; r < records; ++r) {
      ListRead read(in);
      std::int32_t row = 0, column = 0, year = 0;
      float a = 0, b = 0, c = 0, amount = 0;
      read.read(row);
      read.read(column);
      read.read(year);
      read.read(a);
      read.read(b);
      read.read(c);
      read.read(amount);
      sum += row + column + year + static_cast<std::int64_t>(amount);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * records * static_cast<std::int64_t>(record.size()));
}
BENCHMARK(BM_ListRead_ReturnFlowRecord);

// A fixed-column read of a fraction record "(i6,3i5,f10.7)".
void BM_ParseRecord_Fraction(benchmark::State& state) {
  const Format format = Format::parse("(i6,3i5,f10.7)");
  const std::string line = "   123    3    4 1950 0.2500000";
  std::int32_t node = 0, row = 0, column = 0, year = 0;
  float fraction = 0;
  const Target targets[] = {&node, &row, &column, &year, &fraction};
  for (auto _ : state) {
    benchmark::DoNotOptimize(parse_record(format, line, targets));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseRecord_Fraction);

// Raw line reading of a 64 MB file of 36-byte records (from the page cache).
void BM_LineReader_File(benchmark::State& state) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("textio_bench_" + std::to_string(::getpid()));
  const std::string record = "  12   34 1951  1.5 2.5 3.5 1234.5\r\n";
  const std::size_t count = (64u << 20) / record.size();
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      state.SkipWithError("cannot create the temporary file");
      return;
    }
    std::string block;
    for (int i = 0; i < 4096; ++i) block += record;
    for (std::size_t written = 0; written < count; written += 4096) {
      std::fwrite(block.data(), 1, block.size(), file);
    }
    std::fclose(file);
  }
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  std::size_t lines = 0;
  for (auto _ : state) {
    LineReader reader(path);
    std::string_view line;
    while (reader.next_line(line)) ++lines;
  }
  benchmark::DoNotOptimize(lines);
  state.SetBytesProcessed(state.iterations() * bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LineReader_File)->Unit(benchmark::kMillisecond);

}  // namespace
