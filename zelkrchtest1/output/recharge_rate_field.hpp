// The delayed recharge rate as the flow model reads it back: an F10.8 field
// of ten characters, eight decimals and no blank ("0.00012345",
// "-.99999994"). The MODFLOW-2005 recharge package file reads it with that
// format, the MODFLOW 6 file as free-format text; both writers put the same
// strings through the functions here, so that the two files carry the
// recharge digit for digit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "zelkrchtest1/support/checked_array.hpp"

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

}  // namespace zelkrchtest1
