// Entry point of the recharge program's run.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace zelkrchtest1 {

/// Runs the whole program in `folder` (the model folder; "." for the working
/// directory). Console lines go to `out`, stop messages to `err`. Returns the
/// exit status.
int run_program(const std::filesystem::path& folder, std::ostream& out, std::ostream& err);

}  // namespace zelkrchtest1
