#include "zelkrchtest1/run.hpp"

namespace zelkrchtest1 {

int run_program(const std::filesystem::path&, std::ostream&, std::ostream&) { return 0; }

}  // namespace zelkrchtest1
