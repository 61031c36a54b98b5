#include "zelkrchtest1/output/result_files.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "zelkrchtest1/output/delayed_years_file.hpp"
#include "zelkrchtest1/output/diagnostics_table.hpp"
#include "zelkrchtest1/output/modflow6_recharge.hpp"
#include "zelkrchtest1/output/output_file.hpp"
#include "zelkrchtest1/output/recharge_package.hpp"
#include "zelkrchtest1/output/summary_table.hpp"
#include "zelkrchtest1/support/stop.hpp"

namespace zelkrchtest1 {

std::vector<std::string> result_file_names() {
  return {diagnostics_file_name(), recharge_package_file_name(), summary_table_file_name(),
          delayed_years_file_name(), modflow6_recharge_file_name()};
}

namespace {

void remove_file(const ModelFolder& folder, const std::string& name) {
  const std::filesystem::path path = folder.path_of(name);
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // Not there (nor its folder, or TEV_test is a file): nothing to remove.
  if (error || !std::filesystem::exists(status) || std::filesystem::is_directory(status)) return;
  if (std::filesystem::remove(path, error) || !error) return;
  // The reason in the C library's words, as the other messages give it.
  const std::string reason = error.category() == std::generic_category()
                                 ? std::string(std::strerror(error.value()))
                                 : error.message();
  Stop stop("Cannot remove file '" + name + "' of an earlier run: " + reason, exit_input_error);
  stop.add_place("removing file '" + name + "'");
  throw stop;
}

}  // namespace

void remove_earlier_results(const ModelFolder& folder) {
  for (const std::string& name : result_file_names()) {
    remove_file(folder, name);
    remove_file(folder, temporary_name(name));
  }
}

}  // namespace zelkrchtest1
