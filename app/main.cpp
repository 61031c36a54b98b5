// The recharge program: runs in the working directory, with the options of
// zelkrchtest1/run/command_line.hpp (or answers --help and --version).
#include <iostream>
#include <string_view>
#include <vector>

#include "zelkrchtest1/run/command_line.hpp"
#include "zelkrchtest1/support/platform.hpp"

int main(int argc, char** argv) {
  zelkrchtest1::platform::use_binary_standard_streams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return zelkrchtest1::run_command(args, std::cout, std::cerr);
}
