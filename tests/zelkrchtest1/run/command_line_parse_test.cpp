// The command line as a table: every accepted command line gives its run
// options, in any order of the options; every refused one says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "zelkrchtest1/run/command_line.hpp"

namespace zelkrchtest1 {
namespace {

using Request = CommandLine::Request;

CommandLine parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return parse_command_line(views);
}

std::string shown(const std::vector<std::string>& args) {
  std::string text = "[";
  for (const std::string& arg : args) text += " '" + arg + "'";
  return text + " ]";
}

TEST(CommandLineParse, AcceptedCommandLines) {
  struct Case {
    std::vector<std::string> args;
    Request request;
    bool modflow6 = false;
    bool diagnostics = true;
    int threads = 0;  // 0: every CPU
  };
  const Case cases[] = {
      {{}, Request::run},
      {{"--help"}, Request::help},
      {{"-h"}, Request::help},
      {{"--version"}, Request::version},
      {{"--modflow6"}, Request::run, true},
      {{"--no-diagnostics"}, Request::run, false, false},
      {{"--threads", "1"}, Request::run, false, true, 1},
      {{"--threads=3"}, Request::run, false, true, 3},
      {{"--threads", "1024"}, Request::run, false, true, 1024},
      {{"--threads", "007"}, Request::run, false, true, 7},
      {{"--threads=0001"}, Request::run, false, true, 1},
      {{"--modflow6", "--threads", "2"}, Request::run, true, true, 2},
      {{"--no-diagnostics", "--modflow6"}, Request::run, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.options.modflow6, c.modflow6);
    EXPECT_EQ(line.options.diagnostics, c.diagnostics);
    EXPECT_EQ(line.options.threads, c.threads);
    EXPECT_EQ(line.options.observer, nullptr);
    EXPECT_EQ(line.options.open_output, nullptr);
  }
}

TEST(CommandLineParse, TheThreeOptionsInEveryOrder) {
  // Each option as one group of arguments; --threads in both of its forms.
  for (const std::vector<std::string>& threads :
       {std::vector<std::string>{"--threads", "5"}, std::vector<std::string>{"--threads=5"}}) {
    std::array<std::vector<std::string>, 3> groups = {std::vector<std::string>{"--modflow6"},
                                                      std::vector<std::string>{"--no-diagnostics"},
                                                      threads};
    std::sort(groups.begin(), groups.end());
    int orders = 0;
    do {
      std::vector<std::string> args;
      for (const auto& group : groups) args.insert(args.end(), group.begin(), group.end());
      SCOPED_TRACE(shown(args));
      const CommandLine line = parse(args);
      EXPECT_EQ(line.request, Request::run) << line.error;
      EXPECT_TRUE(line.options.modflow6);
      EXPECT_FALSE(line.options.diagnostics);
      EXPECT_EQ(line.options.threads, 5);
      ++orders;
    } while (std::next_permutation(groups.begin(), groups.end()));
    EXPECT_EQ(orders, 6);
  }
}

TEST(CommandLineParse, RefusedCommandLinesSayWhy) {
  const std::string threads_value = "option '--threads' takes a number of threads, 1 to 1024, not ";
  const std::string no_name = ": a run takes no file or folder name; start it in the model folder";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      // A number of threads that is none: 0, negative, not a number, with
      // trailing characters, beyond the bound, beyond any integer.
      {{"--threads", "0"}, threads_value + "'0'"},
      {{"--threads", "-1"}, threads_value + "'-1'"},
      {{"--threads", "+2"}, threads_value + "'+2'"},
      {{"--threads", "two"}, threads_value + "'two'"},
      {{"--threads", "2x"}, threads_value + "'2x'"},
      {{"--threads", "2.0"}, threads_value + "'2.0'"},
      {{"--threads", " 2"}, threads_value + "' 2'"},
      {{"--threads", ""}, threads_value + "''"},
      {{"--threads", "1025"}, threads_value + "'1025'"},
      {{"--threads", "99999999999999999999"}, threads_value + "'99999999999999999999'"},
      {{"--threads="}, threads_value + "''"},
      {{"--threads=0"}, threads_value + "'0'"},
      {{"--threads", "--modflow6"}, threads_value + "'--modflow6'"},
      {{"--modflow6", "--threads"}, "option '--threads' needs a number of threads, 1 to 1024"},
      // An option given twice.
      {{"--threads", "2", "--threads=2"}, "option '--threads' given twice"},
      {{"--modflow6", "--modflow6"}, "option '--modflow6' given twice"},
      {{"--no-diagnostics", "--threads", "1", "--no-diagnostics"},
       "option '--no-diagnostics' given twice"},
      // A file or folder name, as a habit from other programs.
      {{"."}, "unexpected argument '.'" + no_name},
      {{"C:\\models\\demo"}, "unexpected argument 'C:\\models\\demo'" + no_name},
      {{"/home/user/demo"}, "unexpected argument '/home/user/demo'" + no_name},
      {{""}, "unexpected argument ''" + no_name},
      {{"-"}, "unexpected argument '-'" + no_name},
      {{"--modflow6", "demo"}, "unexpected argument 'demo'" + no_name},
      {{"demo", "--help"}, "unexpected argument 'demo'" + no_name},
      {{"--threads", "2", "rchcontrol.txt"}, "unexpected argument 'rchcontrol.txt'" + no_name},
      // Options that are not the program's.
      {{"--Version"}, "unknown option '--Version'"},
      {{"-v"}, "unknown option '-v'"},
      {{"--modflow"}, "unknown option '--modflow'"},
      {{"--no_diagnostics"}, "unknown option '--no_diagnostics'"},
      {{"--threads2"}, "unknown option '--threads2'"},
      {{"--modflow6=yes"}, "unknown option '--modflow6=yes'"},
      // A request is only answered alone. (The first argument that cannot
      // stand is named, from the left.)
      {{"--help", "extra"}, "'--help' is answered alone, without other arguments"},
      {{"--help", "--modflow6"}, "'--help' is answered alone, without other arguments"},
      {{"--modflow6", "--version"}, "'--version' is answered alone, without other arguments"},
      {{"--version", "--help"}, "'--version' is answered alone, without other arguments"},
      {{"-h", "-h"}, "'-h' is answered alone, without other arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.args));
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.request, Request::refused);
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLineParse, UsageHasOneLineForEachOption) {
  // The options' lines, each of them exactly once, none wider than a
  // classic terminal.
  const std::string usage(usage_text);
  for (const char* option : {"\n  --modflow6 ", "\n  --no-diagnostics ", "\n  --threads N ",
                             "\n  -h, --help ", "\n  --version "}) {
    const std::size_t at = usage.find(option);
    ASSERT_NE(at, std::string::npos) << option;
    EXPECT_EQ(usage.find(option, at + 1), std::string::npos) << option;
  }
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the usage ends with a line feed";
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace zelkrchtest1
