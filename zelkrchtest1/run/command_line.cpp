/*
 * Turns the arguments into one of three outcomes: a run, a printed answer or a refusal. Parsing
 * writes nothing and starts nothing; it hands back a CommandLine, and the first argument it cannot
 * accept ends it through refused(). run_command then acts on the request: the run's own exit
 * status is passed on, answers go to out, and a refusal goes to err with the usage below it.
 */
#include "zelkrchtest1/run/command_line.hpp"

#include <ostream>
#include <string>
#include <utility>

#include "zelkrchtest1/run/version.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

// The range "1 to 1024" is typed out here, not built from most_threads, so a change of that limit
// must be made in this text too.
const std::string_view usage_text =
    "Usage: zelkrchtest1 [--modflow6] [--no-diagnostics] [--threads N]\n"
    "       zelkrchtest1 --help | --version\n"
    "\n"
    "Computes the delayed recharge of a MODFLOW model's first stress period.\n"
    "Run it in the model folder: it reads rchcontrol.txt and the files it names\n"
    "there, and the heads from trans/1946P.HDS, and writes 1946P.RCH, 1946P.ACH,\n"
    "1946P_zelkrdt.txt and QAG_integration.txt into the folder TEV_test, which\n"
    "must exist. A run first removes these files and 1946P.rcha, so that one\n"
    "which stops leaves no result of an earlier run. Exit status: 0 at the end\n"
    "of a run, 2 when it stops on bad input or a file error, 1 out of memory.\n"
    "\n"
    "Options, in any order:\n"
    "  --modflow6        also write 1946P.rcha, the recharge for MODFLOW 6 (RCH6)\n"
    "  --no-diagnostics  do not write QAG_integration.txt, nor do its work\n"
    "  --threads N       use at most N threads, 1 to 1024 (default: every CPU)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n";

namespace {

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }
bool is_version(std::string_view arg) { return arg == "--version"; }

constexpr std::string_view threads_option = "--threads";

/// The number of threads N of "--threads N": digits only, 1 to most_threads;
/// 0 when the text is none.
int thread_count(std::string_view text) {
  if (text.empty()) return 0;
  int count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    count = count * 10 + (c - '0');
    // Tested after each digit, so count is at most 1024 before the next multiplication and cannot
    // overflow, however long the text. "2000" reaches 200, then 2000, and gives 0. Leading zeros
    // pass: "007" gives 7.
    if (count > most_threads) return 0;
  }
  return count;
}

// Starts from a fresh CommandLine, so options accepted before the bad argument are dropped.
CommandLine refused(std::string error) {
  CommandLine line;
  line.request = CommandLine::Request::refused;
  line.error = std::move(error);
  return line;
}

std::string quoted(std::string_view text) {
  // Appended in place: GCC 12 warns falsely (-Wrestrict) on a literal plus
  // a temporary string.
  std::string result = "'";
  result += text;
  result += '\'';
  return result;
}

const std::string thread_range = "1 to " + std::to_string(most_threads);

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
  CommandLine line;
  if (args.size() == 1 && is_help(args[0])) {
    line.request = CommandLine::Request::help;
    return line;
  }
  if (args.size() == 1 && is_version(args[0])) {
    line.request = CommandLine::Request::version;
    return line;
  }
  // Kept apart from the options' values, so that repeating an option is refused even when both
  // values agree.
  bool modflow6 = false, no_diagnostics = false, threads = false;
  // Marks an option as given; false when it was given before.
  const auto first_time = [](bool& given) { return !std::exchange(given, true); };
  for (std::size_t n = 0; n < args.size(); ++n) {
    const std::string_view arg = args[n];
    // A lone "-" and an empty argument count as names too, not as unknown options.
    if (!arg.starts_with('-') || arg == "-") {
      // A file or folder name, most likely the model folder given by habit.
      return refused("unexpected argument " + quoted(arg) +
                     ": a run takes no file or folder name; start it in the model folder");
    }
    if (is_help(arg) || is_version(arg))
      return refused(quoted(arg) + " is answered alone, without other arguments");
    if (arg == "--modflow6") {
      if (!first_time(modflow6)) return refused("option '--modflow6' given twice");
      line.options.modflow6 = true;
    } else if (arg == "--no-diagnostics") {
      if (!first_time(no_diagnostics)) return refused("option '--no-diagnostics' given twice");
      line.options.diagnostics = false;
    } else if (arg == threads_option || arg.starts_with("--threads=")) {
      if (!first_time(threads)) return refused("option '--threads' given twice");
      std::string_view value;
      if (arg == threads_option) {
        if (n + 1 == args.size())
          return refused("option '--threads' needs a number of threads, " + thread_range);
        // Moving n on keeps the value from being read as an argument of its own. Whatever follows
        // is taken: "--threads --modflow6" is refused because "--modflow6" is no number.
        value = args[++n];
      } else {
        // The 1 skips the equals sign: "--threads=8" leaves "8". "--threads=" leaves an empty
        // text, which thread_count turns into 0.
        value = arg.substr(threads_option.size() + 1);
      }
      line.options.threads = thread_count(value);
      // A 0 must stop here, since in RunOptions it stands for every CPU and would start a run.
      if (line.options.threads == 0)
        return refused("option '--threads' takes a number of threads, " + thread_range + ", not " +
                       quoted(value));
    } else {
      return refused("unknown option " + quoted(arg));
    }
  }
  return line;
}

int run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  const CommandLine line = parse_command_line(args);
  switch (line.request) {
    case CommandLine::Request::run:
      return run_program(".", out, err, line.options);
    case CommandLine::Request::help:
      out << usage_text;
      out.flush();
      return exit_normal;
    case CommandLine::Request::version:
      out << "zelkrchtest1 " << version << '\n';
      out.flush();
      return exit_normal;
    case CommandLine::Request::refused:
      // Only a refusal gets past the switch; the other requests have returned by then.
      break;
  }
  err << "zelkrchtest1: " << line.error << '\n' << usage_text;
  err.flush();
  return exit_usage_error;
}

}  // namespace zelkrchtest1
