/*
 * Lists the run's result files and clears away what an earlier run left under their names,
 * stopping if a file cannot be removed.
 */
#include "zelkrchtest1/output/result_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "zelkrchtest1/output/delayed_years_file.hpp"
#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/output/modflow6_recharge.hpp"
#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/output/recharge_package.hpp"
#include "zelkrchtest1/output/summary_table.hpp"
#include "zelkrchtest1/support/platform.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

// Removal works from this list, so a result file missing here would survive from an earlier run.
std::vector<std::string> result_file_names() {
  return {diagnostics_file_name(), recharge_package_file_name(), summary_table_file_name(),
          delayed_years_file_name(), modflow6_recharge_file_name()};
}

namespace {

void remove_result(const ModelFolder& folder, const std::string& name) {
  const std::filesystem::path path = folder.path_of(name);
  std::error_code ignored;
  // Looks at a symbolic link itself, not its target, so a dangling link still counts as present
  // and a link to a folder is not taken for a folder.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ignored);
  // Not there (nor its folder, or TEV_test is a file): nothing to remove.
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return;
  const int error = platform::remove_file(path);
  // ENOENT means the file vanished after the status query, which is the wanted outcome.
  if (error == 0 || error == ENOENT) return;
  Stop stop("Cannot remove file '" + name + "' of an earlier run: " + std::strerror(error),
            exit_input_error);
  stop.add_place("removing file '" + name + "'");
  throw stop;
}

}  // namespace

void remove_earlier_results(const ModelFolder& folder) {
  for (const std::string& name : result_file_names()) {
    remove_result(folder, name);
    // A run killed while writing can leave its temporary behind, so that name is cleared too.
    remove_result(folder, temporary_name(name));
  }
}

}  // namespace zelkrchtest1
