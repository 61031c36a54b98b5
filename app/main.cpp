// The recharge program: runs in the working directory; arguments are ignored.
#include <iostream>

#include "zelkrchtest1/run.hpp"

int main() { return zelkrchtest1::run_program(".", std::cout, std::cerr); }
