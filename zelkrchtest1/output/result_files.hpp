// The result files of a run as a set: a run removes those of an earlier run
// before it reads anything, so that a run which stops leaves no result of
// another run behind for a run manager to take as its own.
#pragma once

#include <string>
#include <vector>

#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// Every result file a run may write, in the order it writes them: the
/// diagnostics table, the recharge package file, the summary table, the
/// delayed-years file and the MODFLOW 6 recharge file.
std::vector<std::string> result_file_names();

/// Removes every result file and the temporary of each (see
/// output_file.hpp; a run killed while writing leaves one behind) from the
/// model folder. Names that are not there, or whose folder is not, are
/// passed over; so is a folder under a result's name, which the writing of
/// that result reports. A file that cannot be removed stops the run with
/// "Cannot remove file '<name>' of an earlier run: <reason>" (exit status 2).
void remove_earlier_results(const ModelFolder& folder);

}  // namespace zelkrchtest1
