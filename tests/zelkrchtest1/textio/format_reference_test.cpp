// gfortran as an independent reference for the I, F and G fields.
//
// When gfortran is on the PATH, a small Fortran program is compiled at test
// time. It writes a few thousand reals (given as bit patterns: neighbours of
// powers of ten, the form switch points of G, exact decimal ties, random bit
// patterns and random magnitudes) and integers with the edit descriptors the
// program uses, and reads generated field texts with F10.7 and I10. The text
// layer must produce the same characters and the same values.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_folder.hpp"
#include "zelkrchtest1/textio/field_reader.hpp"
#include "zelkrchtest1/textio/field_writer.hpp"

namespace zelkrchtest1::textio {
namespace {

namespace fs = std::filesystem;

constexpr const char* written_format =
    "(g15.8,a1,f10.8,a1,f15.10,a1,g12.4,a1,f8.3,a1,g10.3,a1,i11,a1,i6,a1,i3.3)";

constexpr const char* reference_program = R"(program reference
  implicit none
  integer :: n, i, bits, small, ios, value
  real :: x
  character(len=10) :: field
  open(10, file='values.txt', status='old')
  open(11, file='written.txt', status='replace')
  read(10, *) n
  do i = 1, n
    read(10, *) bits, small
    x = transfer(bits, x)
    write(11, '(g15.8,a1,f10.8,a1,f15.10,a1,g12.4,a1,f8.3,a1,g10.3,a1,i11,a1,i6,a1,i3.3)') &
      x, '|', x, '|', x, '|', x, '|', x, '|', x, '|', bits, '|', small, '|', small
  end do
  close(11)
  close(10)
  open(12, file='fields.txt', status='old')
  open(13, file='read.txt', status='replace')
  read(12, *) n
  do i = 1, n
    read(12, '(a10)') field
    read(field, '(f10.7)', iostat=ios) x
    if (ios /= 0) x = 0.0
    write(13, '(i2,1x,i12)') merge(1, 0, ios /= 0), transfer(x, bits)
    value = 0
    read(field, '(i10)', iostat=ios) value
    write(13, '(i2,1x,i12)') merge(1, 0, ios /= 0), value
  end do
  close(13)
  close(12)
end program reference
)";

bool gfortran_available() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

float float_from_decimal(const std::string& text) {
  float value = 0.0f;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<float> reference_values() {
  std::vector<float> values;
  const auto add_with_neighbours = [&](float x, int steps) {
    float below = x, above = x;
    values.push_back(x);
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, -std::numeric_limits<float>::infinity());
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
      values.push_back(below);
      values.push_back(above);
    }
  };
  using limits = std::numeric_limits<float>;
  for (const float special :
       {0.0f, -0.0f, limits::infinity(), -limits::infinity(), limits::quiet_NaN(),
        limits::denorm_min(), limits::min(), limits::max(), -limits::max()}) {
    values.push_back(special);
  }
  // Powers of ten and their neighbours, both signs.
  for (int k = -45; k <= 38; ++k) {
    const float p = float_from_decimal("1e" + std::to_string(k));
    add_with_neighbours(p, 2);
    add_with_neighbours(-p, 2);
  }
  // Switch points and field limits: G15.8 (0.0999999995, 10^8 - 0.5),
  // G12.4 (0.099995, 9999.5), G10.3 (0.09995, 999.5), F10.8 (10, -1),
  // F15.10 (10000, -1000), F8.3 (1000, -100), free-format limits (1e9 - 0.5).
  for (const char* point :
       {"0.0999999995", "99999999.5", "0.099995", "9999.5", "0.09995", "999.5", "9.999999995", "10",
        "9999.99999999995", "1000", "999.9995", "100", "999999999.5", "0.5", "1", "0.9999999995"}) {
    const float x = float_from_decimal(point);
    add_with_neighbours(x, 3);
    add_with_neighbours(-x, 3);
  }
  // Exact decimal ties: n/512 (F10.8), n/1024 (F15.10), n/16 (F8.3),
  // n/8 in [1, 100) (G10.3, G12.4), k + 0.25 and k + 0.75 in [2^21, 2^22) (G15.8).
  for (int n = 1; n < 4096; n += 2) values.push_back(static_cast<float>(n) / 512.0f);
  for (int n = 1; n < 2048; n += 2) values.push_back(-static_cast<float>(n) / 1024.0f);
  for (int n = 1; n < 400; n += 2) values.push_back(static_cast<float>(n) / 16.0f);
  for (int n = 8; n < 800; ++n) values.push_back(static_cast<float>(n) / 8.0f);
  for (int k = 0; k < 200; ++k) {
    const float base = 2097152.0f + static_cast<float>(k * 9973);
    values.push_back(base + 0.25f);
    values.push_back(base + 0.75f);
  }
  // Random bit patterns and random magnitudes between 1e-12 and 1e12.
  std::mt19937 random(20240607);
  for (int i = 0; i < 1500; ++i)
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  for (int i = 0; i < 1500; ++i) {
    const float x = static_cast<float>(std::pow(10.0, exponent(random)));
    values.push_back(i % 2 == 0 ? x : -x);
  }
  return values;
}

// Field texts of ten characters for the F10.7 and I10 reads.
std::vector<std::string> reference_fields() {
  std::vector<std::string> fields = {
      "          ",  "  0.250000", "   2500000", "  12345678", "         1", "         5",
      "1 2 3 4 5 ",  " -1.5E-3  ", "  1.5D+02 ", "  -.5e1   ", "  15e1    ", " 2147483647",
      "-2147483648", "2147483648", "   -      ", "         -", "    1.5-3 ", "   +7     ",
      "  1e-40   ",  " 3.4e38   ", " 3.5e38   ", "0000000001", "1.00000006", " 9.9999999"};
  for (std::string& f : fields) f.resize(10, ' ');
  std::mt19937 random(777);
  // Random numbers written out in valid forms, with blanks put in.
  std::uniform_real_distribution<double> exponent(-9.0, 9.0);
  for (int i = 0; i < 1200; ++i) {
    const double x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    char text[32];
    const int digits = 1 + static_cast<int>(random() % 7);
    const auto form = random() % 3 == 0 ? std::chars_format::scientific : std::chars_format::fixed;
    auto end = std::to_chars(text, text + sizeof text, x, form, digits).ptr;
    std::string s(text, end);
    if (random() % 4 == 0) {  // drop the point: implied decimals
      const auto point = s.find('.');
      if (point != std::string::npos) s.erase(point, 1);
    }
    if (random() % 3 == 0) {  // exponent letter D, or a sign alone
      const auto e = s.find('e');
      if (e != std::string::npos) {
        if (random() % 2)
          s[e] = 'D';
        else if (e + 1 < s.size() && (s[e + 1] == '-' || s[e + 1] == '+'))
          s.erase(e, 1);
      }
    }
    if (s.size() > 10) continue;
    while (s.size() < 10) {
      const std::size_t at = random() % (s.size() + 1);
      s.insert(at, 1, ' ');
    }
    fields.push_back(s);
  }
  // Random strings over the characters that matter to the readers.
  const std::string alphabet = "0123456789012345678901234567890123456789   ..+-eEdD";
  for (int i = 0; i < 1200; ++i) {
    std::string s(10, ' ');
    for (char& c : s) c = alphabet[random() % alphabet.size()];
    fields.push_back(s);
  }
  return fields;
}

// Known differences from gfortran, both in fields that do not occur in the
// program's files:
// - An I field holding only a sign and blanks reads as 0 by our field rule
//   (a sign followed only by blanks); gfortran reports an error.
bool sign_followed_by_blanks(std::string_view field) {
  const auto first = field.find_first_not_of(' ');
  return first != std::string_view::npos && (field[first] == '+' || field[first] == '-') &&
         first + 1 < field.size() &&
         field.find_first_not_of(' ', first + 1) == std::string_view::npos;
}

// - An F field whose decimal exponent (after the implied-decimal shift) has
//   a magnitude of 10000 or more is an error in gfortran (an internal limit);
//   we give the nearest real, infinity or zero.
bool exponent_beyond_gfortran_limit(std::string_view field) {
  std::string text;
  for (const char c : field) {
    if (c != ' ') text.push_back(c);
  }
  std::size_t at = text.find_first_of("eEdD");
  if (at == std::string::npos) {
    at = text.find_first_of("+-", 1);
    if (at == std::string::npos) return false;
  } else {
    ++at;
  }
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  long exponent = 0;
  const auto converted = std::from_chars(text.data() + at, text.data() + text.size(), exponent);
  if (converted.ec == std::errc::result_out_of_range) return true;
  if (converted.ec != std::errc{}) return false;
  if (negative) exponent = -exponent;
  if (text.find('.') == std::string::npos) exponent -= 7;
  return exponent >= 10000 || exponent <= -10000;
}

using zelk_test::TempFolder;

std::vector<std::string> read_lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GfortranReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gfortran_available()) return;
    folder_ = new TempFolder;
    const fs::path& dir = folder_->path();
    std::ofstream(dir / "reference.f90") << reference_program;

    values_ = reference_values();
    std::mt19937 random(99);
    std::ofstream value_file(dir / "values.txt");
    value_file << values_.size() << "\n";
    for (const float x : values_) {
      const auto bits = std::bit_cast<std::int32_t>(x);
      const auto small = static_cast<std::int32_t>(random() % 2400) - 1200;
      smalls_.push_back(small);
      value_file << bits << " " << small << "\n";
    }
    value_file.close();

    fields_ = reference_fields();
    std::ofstream field_file(dir / "fields.txt");
    field_file << fields_.size() << "\n";
    for (const std::string& f : fields_) field_file << f << "\n";
    field_file.close();

    const std::string command = "cd '" + dir.string() +
                                "' && gfortran -O0 -o reference reference.f90 >compile.log 2>&1 &&"
                                " ./reference >run.log 2>&1";
    ran_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override {
    if (folder_ == nullptr) GTEST_SKIP() << "gfortran is not on the PATH";
    ASSERT_TRUE(ran_) << "the reference program did not compile or run";
  }

  static TempFolder* folder_;
  static bool ran_;
  static std::vector<float> values_;
  static std::vector<std::int32_t> smalls_;
  static std::vector<std::string> fields_;
};

TempFolder* GfortranReference::folder_ = nullptr;
bool GfortranReference::ran_ = false;
std::vector<float> GfortranReference::values_;
std::vector<std::int32_t> GfortranReference::smalls_;
std::vector<std::string> GfortranReference::fields_;

TEST_F(GfortranReference, WrittenFieldsMatch) {
  const std::vector<std::string> expected = read_lines(folder_->path() / "written.txt");
  ASSERT_EQ(expected.size(), values_.size());
  const Format format = Format::parse(written_format);
  const std::string_view bar = "|";
  int mismatches = 0;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const float x = values_[i];
    const Item items[] = {x,
                          bar,
                          x,
                          bar,
                          x,
                          bar,
                          x,
                          bar,
                          x,
                          bar,
                          x,
                          bar,
                          std::bit_cast<std::int32_t>(x),
                          bar,
                          smalls_[i],
                          bar,
                          smalls_[i]};
    std::string line;
    format_record(format, items, line);
    if (line != expected[i] && ++mismatches <= 20) {
      ADD_FAILURE() << "value " << x << " (bits 0x" << std::hex << std::bit_cast<std::uint32_t>(x)
                    << std::dec << ")\n  ours:     " << line << "\n  gfortran: " << expected[i];
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << values_.size() << " lines";
}

TEST_F(GfortranReference, ReadFieldsMatch) {
  const std::vector<std::string> results = read_lines(folder_->path() / "read.txt");
  ASSERT_EQ(results.size(), 2 * fields_.size());
  int mismatches = 0;
  int known_differences = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const std::string& field = fields_[i];
    int real_failed = 0, integer_failed = 0;
    std::int32_t real_bits = 0, integer_value = 0;
    std::istringstream(results[2 * i]) >> real_failed >> real_bits;
    std::istringstream(results[2 * i + 1]) >> integer_failed >> integer_value;

    float ours = 0.0f;
    const bool real_ok = read_real_field(field, 7, ours).ok();
    const float theirs = std::bit_cast<float>(real_bits);
    const bool same_real = real_ok == (real_failed == 0) &&
                           (!real_ok || std::bit_cast<std::int32_t>(ours) == real_bits ||
                            (std::isnan(ours) && std::isnan(theirs)));
    std::int32_t our_integer = 0;
    const ReadStatus integer_status = read_integer_field(field, our_integer);
    const bool same_integer = integer_status.ok() == (integer_failed == 0) &&
                              (!integer_status.ok() || our_integer == integer_value);
    if (!same_integer && integer_failed != 0 && integer_status.ok() && our_integer == 0 &&
        sign_followed_by_blanks(field)) {
      ++known_differences;  // 0 by the field rule; gfortran rejects it
      continue;
    }
    if (!same_real && real_failed != 0 && real_ok && exponent_beyond_gfortran_limit(field)) {
      ++known_differences;
      continue;
    }
    if ((!same_real || !same_integer) && ++mismatches <= 20) {
      ADD_FAILURE() << "field \"" << field
                    << "\"\n  F10.7 ours: " << (real_ok ? std::to_string(ours) : "error")
                    << "  gfortran: " << (real_failed ? "error" : std::to_string(theirs))
                    << "\n  I10 ours: "
                    << (integer_status.ok() ? std::to_string(our_integer) : "error")
                    << "  gfortran: " << (integer_failed ? "error" : std::to_string(integer_value));
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << fields_.size() << " fields";
  // The two kinds of known difference must stay rare: most fields compare.
  EXPECT_LT(known_differences, static_cast<int>(fields_.size()) / 10);
}

}  // namespace
}  // namespace zelkrchtest1::textio
