#include "zelkrchtest1/run/command_line.hpp"

#include <ostream>

#include "zelkrchtest1/run/run.hpp"
#include "zelkrchtest1/run/version.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

const std::string_view usage_text =
    "Usage: zelkrchtest1 [--help | --version]\n"
    "\n"
    "Computes the delayed recharge of a MODFLOW model's first stress period.\n"
    "Run it without arguments in the model folder: it reads rchcontrol.txt\n"
    "and the files it names there, and the heads from trans/1946P.HDS, and\n"
    "writes 1946P.RCH, 1946P.ACH, 1946P_zelkrdt.txt and QAG_integration.txt\n"
    "into the folder TEV_test, which must exist.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text\n"
    "  --version   show the version\n";

namespace {

bool is_help(std::string_view arg) { return arg == "--help" || arg == "-h"; }
bool is_version(std::string_view arg) { return arg == "--version"; }

}  // namespace

int run_command(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return run_program(".", out, err);
  if (args.size() == 1 && is_help(args[0])) {
    out << usage_text;
    out.flush();
    return exit_normal;
  }
  if (args.size() == 1 && is_version(args[0])) {
    out << "zelkrchtest1 " << version << '\n';
    out.flush();
    return exit_normal;
  }
  // The message names the first argument that is not a request; a request
  // is only answered alone ("--help --version" names the second).
  std::string_view unexpected = args.size() > 1 ? args[1] : args[0];
  for (const std::string_view arg : args) {
    if (!is_help(arg) && !is_version(arg)) {
      unexpected = arg;
      break;
    }
  }
  err << "zelkrchtest1: unexpected argument '" << unexpected
      << "': a run takes no arguments; start it in the model folder\n"
      << usage_text;
  err.flush();
  return exit_usage_error;
}

}  // namespace zelkrchtest1
