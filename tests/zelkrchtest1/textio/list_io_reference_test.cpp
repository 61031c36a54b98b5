// gfortran as an independent reference for free-format reads.
//
// When gfortran is on the PATH, a small Fortran program reads generated
// records (values, blanks, tabs, commas, null values, repeat counts, slashes,
// bad values, values spread over several lines) list-directed into four
// integers or four reals, and reports the values and the error message. A
// ListRead of the same text must give the same values and message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1::textio {
namespace {

namespace fs = std::filesystem;

// Exchanges two text files with the test. cases.txt holds the number of cases, then for each a
// header with kind (1 for reals) and line count, followed by the lines. results.txt gets two lines
// per case: a status with four integers, and the message, which may be empty. Reals are passed as
// their bit patterns through transfer, so no decimal rounding disturbs the comparison. The targets
// are preset to -1 to make null values visible. At most 4 lines of 60 characters fit, so longer
// generated records would need larger arrays.
constexpr const char* reference_program = R"(program list_reference
  implicit none
  integer :: ncases, c, n, i, ios, kind, status
  character(len=60) :: lines(4)
  integer :: iv(4)
  real :: rv(4)
  character(len=200) :: msg
  open(10, file='cases.txt', status='old')
  open(11, file='results.txt', status='replace')
  read(10, *) ncases
  do c = 1, ncases
    read(10, '(i1,1x,i1)') kind, n
    do i = 1, n
      read(10, '(a)') lines(i)
    end do
    msg = ''
    if (kind == 0) then
      iv = -1
      read(lines(1:n), *, iostat=ios, iomsg=msg) iv
    else
      rv = -1.0
      read(lines(1:n), *, iostat=ios, iomsg=msg) rv
      iv = transfer(rv, iv)
    end if
    status = 0
    if (ios < 0) status = -1
    if (ios > 0) status = 1
    write(11, '(i2,4(1x,i12))') status, iv
    write(11, '(a)') trim(msg)
  end do
  close(11)
  close(10)
end program list_reference
)";

// One read statement: the type of its four targets and the lines it reads from.
struct Case {
  bool reals;
  std::vector<std::string> lines;
};

std::vector<Case> reference_cases() {
  // Values at and just beyond the 4-byte limits stand beside repeat counts, valid and not, and
  // tokens that are no integers, so that successes and each kind of failure mix within one record.
  const std::vector<std::string> integer_tokens = {
      "12",          "-3",          "+4", "0",   "007", "2147483647", "-2147483648", "2147483648",
      "-2147483649", "1.5",         "x",  "3*7", "2*",  "0*1",        "*3",          "1*-5",
      "a*2",         "99999999999", "5",  "6",   "7",   "8",          "-",           "1e3"};
  const std::vector<std::string> real_tokens = {
      "1.5", "-2",   "3e2",   "1.5-3", "2d2", "-.5", ".5",  "inf",   "-Infinity", "nan", "1e50",
      "x",   "1.5e", "2*3.5", "3*",    "1q2", "+7.", "0.1", "1e-50", "12345678",  "4",   "5.25"};
  const std::vector<std::string> separators = {" ", "  ", ",", " , ", ", ", "\t", " ,", ",,"};
  // A fixed seed gives the same cases on every run; changing the token lists or the order of the
  // calls changes the cases.
  std::mt19937 random(31337);
  std::vector<Case> cases;
  for (int c = 0; c < 1500; ++c) {
    Case one;
    // Every third case reads reals: 500 of the 1500.
    one.reals = c % 3 == 2;
    const auto& tokens = one.reals ? real_tokens : integer_tokens;
    // One to three lines, within the four the Fortran program can hold.
    const int line_count = 1 + static_cast<int>(random() % 3);
    for (int l = 0; l < line_count; ++l) {
      std::string line;
      if (random() % 4 == 0) line += " ";
      const int token_count = static_cast<int>(random() % 4);  // 0: a blank line
      for (int t = 0; t < token_count; ++t) {
        // The ",," separator puts a null value between two tokens.
        if (t > 0) line += separators[random() % separators.size()];
        line += tokens[random() % tokens.size()];
      }
      // A slash ends the read, so the 9 after it must not reach a target.
      if (random() % 12 == 0) line += " / 9";
      if (random() % 6 == 0) line += ",";
      one.lines.push_back(line);
    }
    cases.push_back(one);
  }
  return cases;
}

// Gives the reader the same lines that the Fortran program gets as an array, each one closed by
// LF.
std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The shell returns 0 only if it finds the command, so the test can be skipped where there is no
// compiler.
bool gfortran_available() { return std::system("command -v gfortran >/dev/null 2>&1") == 0; }

TEST(ListReadReference, AgreesWithGfortran) {
  if (!gfortran_available()) GTEST_SKIP() << "gfortran is not on the PATH";
  // The process id in the name keeps test runs at the same time out of each other's files. A
  // folder left by an earlier process with the same id is removed first.
  const fs::path dir =
      fs::temp_directory_path() / ("textio_list_reference_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the source is complete before the
  // compiler starts.
  std::ofstream(dir / "list_reference.f90") << reference_program;
  const std::vector<Case> cases = reference_cases();
  {
    // The enclosing block closes this stream, and so flushes it, before the program reads the
    // file.
    std::ofstream out(dir / "cases.txt");
    out << cases.size() << "\n";
    for (const Case& c : cases) {
      out << (c.reals ? 1 : 0) << " " << c.lines.size() << "\n";
      for (const std::string& line : c.lines) out << line << "\n";
    }
  }
  // The change of folder is needed because the program opens its files by bare names. Joined by
  // &&, a failure of any step gives a nonzero result, and the output of both tools is kept in log
  // files.
  const std::string command = "cd '" + dir.string() +
                              "' && gfortran -O0 -o list_reference list_reference.f90"
                              " >compile.log 2>&1 && ./list_reference >run.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the reference program did not compile or run";
  std::ifstream results(dir / "results.txt");

  int mismatches = 0;
  int known_differences = 0;
  int failures_compared = 0;
  for (const Case& c : cases) {
    std::string numbers, message;
    // Both lines are taken for every case, even when the message is empty; otherwise all later
    // cases would be compared with the wrong results.
    ASSERT_TRUE(std::getline(results, numbers));
    ASSERT_TRUE(std::getline(results, message));
    int status = 0;
    std::int32_t theirs[4] = {};
    std::istringstream(numbers) >> status >> theirs[0] >> theirs[1] >> theirs[2] >> theirs[3];

    LineReader in = LineReader::from_text(join_lines(c.lines));
    ListRead read(in);
    // The same presets as in the Fortran program, so that targets skipped by null values or a
    // slash compare equal.
    std::int32_t ours[4] = {-1, -1, -1, -1};
    float our_reals[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ReadStatus first_failure;
    // Four calls on one ListRead correspond to one Fortran statement with an array of four. Only
    // the first failure is kept, as later calls repeat it.
    for (int k = 0; k < 4; ++k) {
      const ReadStatus s = c.reals ? read.read(our_reals[k]) : read.read(ours[k]);
      if (!s.ok() && first_failure.ok()) first_failure = s;
    }
    if (c.reals) {
      for (int k = 0; k < 4; ++k) ours[k] = std::bit_cast<std::int32_t>(our_reals[k]);
    }
    // Items before a failure hold what was read; gfortran leaves the rest
    // undefined, so only those are compared.
    const int compared = first_failure.ok() ? 4 : first_failure.item - 1;
    bool same = true;
    // Items count from 1, so a failure at item 3 leaves two values to compare. Reals are compared
    // by bits, which tells -0 from 0; two NaNs count as equal whatever their bits.
    for (int k = 0; k < compared; ++k) {
      const bool both_nan = c.reals && std::isnan(std::bit_cast<float>(ours[k])) &&
                            std::isnan(std::bit_cast<float>(theirs[k]));
      if (ours[k] != theirs[k] && !both_nan) same = false;
    }
    // Follows the sign of iostat: negative at the end of the input, positive for an error.
    const int our_status = first_failure.ok()                              ? 0
                           : first_failure.error == ReadError::end_of_file ? -1
                                                                           : 1;
    same = same && our_status == status;
    // Messages are compared only if values and status already agree, so a case is counted as one
    // mismatch at most.
    if (same && status != 0) {
      ++failures_compared;
      if (first_failure.message() != message) {
        // Known difference: a real without digits (".", "-.") is reported
        // by gfortran with its conversion message; it is a bad real here.
        if (message == "Error during floating point read" &&
            first_failure.error == ReadError::bad_list_real) {
          ++known_differences;
          continue;
        }
        // Known difference: a repeat count beyond the 4-byte range is a bad
        // repeat count here; gfortran calls it a repeat count overflow.
        if (message.starts_with("Repeat count overflow") &&
            first_failure.error == ReadError::bad_repeat_count) {
          ++known_differences;
          continue;
        }
        same = false;
      }
    }
    // The count goes up for every mismatch, but only the first 20 are printed in full.
    if (!same && ++mismatches <= 20) {
      std::string shown;
      for (const std::string& line : c.lines) shown += "[" + line + "]";
      ADD_FAILURE() << (c.reals ? "reals " : "integers ") << shown << "\n  ours: " << ours[0] << " "
                    << ours[1] << " " << ours[2] << " " << ours[3] << " status " << our_status
                    << " \"" << first_failure.message() << "\"\n  gfortran: " << theirs[0] << " "
                    << theirs[1] << " " << theirs[2] << " " << theirs[3] << " status " << status
                    << " \"" << message << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << cases.size() << " records";
  EXPECT_GT(failures_compared, 100);  // the cases exercise the failure messages
  // Fewer than 75 of the 1500 cases may fall under the known differences, so a wider disagreement
  // cannot hide behind them.
  EXPECT_LT(known_differences, static_cast<int>(cases.size()) / 20);
  // With an error code the removal does not throw, so leftover files cannot fail the test. A
  // failed ASSERT returns before this point and leaves the folder with its logs.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace zelkrchtest1::textio
