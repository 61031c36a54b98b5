// An empty routine: no arguments, no effect. It exists so that the library's
// routine catalogue is complete for callers that link against it by name.
#pragma once

namespace quadrature {

inline void aaaa() noexcept {}

}  // namespace quadrature
