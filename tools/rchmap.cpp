// rchmap: SVG maps of the recharge program's results. See `rchmap --help`.
#include <iostream>
#include <string_view>
#include <vector>

#include "rchmap/command.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return rchmap::run_rchmap(args, std::cout, std::cerr);
}
