// rchmap: SVG maps of the recharge program's results. See `rchmap --help`.
#include <iostream>
#include <string_view>
#include <vector>

#include "rchmap/command.hpp"
#include "zelkrchtest1/support/platform.hpp"

int main(int argc, char** argv) {
  zelkrchtest1::platform::use_binary_standard_streams();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return rchmap::run_rchmap(args, std::cout, std::cerr);
}
