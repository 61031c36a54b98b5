// The delayed recharge rate as the flow model reads it back: an F10.8 field
// of ten characters, eight decimals and no blank ("0.00012345",
// "-.99999994"). The MODFLOW-2005 recharge package file reads it with that
// format, the MODFLOW 6 file as free-format text; both writers put the same
// strings through the functions here, so that the two files carry the
// recharge digit for digit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zelkrchtest1/support/checked_array.hpp"
#include "zelkrchtest1/support/model_folder.hpp"

namespace zelkrchtest1 {

/// Characters of a rate's field.
inline constexpr std::size_t recharge_rate_width = 10;

/// Writes `rate` in its field (recharge_rate_width characters) at `out`;
/// returns the end of the field. A rate that does not fit is written as
/// asterisks: require_recharge_rates_fit keeps such a rate from a file.
char* put_recharge_rate(char* out, float rate) noexcept;

/// Stops the run when a rate of the ncol x nrow grid does not fit its field
/// (10 or more after rounding, -1 or less, infinite or NaN), which the flow
/// model would read as garbage or not at all. The message names the first
/// such cell in rows-then-columns order, its value and the file `file_name`
/// that was to hold it; the place is the writing of that file.
void require_recharge_rates_fit(std::int32_t ncol, std::int32_t nrow, const RealArray2& drch,
                                const std::string& file_name);

/// Writes the result file `file_name` of the model folder: the lines of
/// `head`, then the rate of every cell of the ncol x nrow grid, one field a
/// line, rows outer and columns inner, then the lines of `tail`. Checks the
/// rates first (require_recharge_rates_fit), so that a rate that does not
/// fit never opens the file.
void write_recharge_rate_file(const ModelFolder& folder, const std::string& file_name,
                              std::int32_t ncol, std::int32_t nrow, const RealArray2& drch,
                              std::span<const std::string_view> head,
                              std::span<const std::string_view> tail);

}  // namespace zelkrchtest1
