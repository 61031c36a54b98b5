// The grid and period counts of a run: control entries 1 to 4 and the
// counts derived from them.
#pragma once

#include <cstdint>

namespace zelkrchtest1 {

struct RunDimensions {
  std::int32_t ntrs = 0;  // last stress period; periods 0 ... ntrs
  std::int32_t nrow = 0;  // grid rows (replaced by the head record's count)
  std::int32_t ncol = 0;  // grid columns (replaced by the head record's count)
  std::int32_t nzon = 0;  // recharge zones
  // nrow * ncol, formed without overflow (a product too large for the arrays
  // stops the run at allocation).
  std::int64_t nodes = 0;
  std::int32_t nyrs = 0;   // year slots: ntrs / 2 + 1
  std::int32_t nyrs2 = 0;  // nyrs + 2 at allocation; 70 once return flows are read

  /// The dimensions of control entries 1 to 4 with the counts derived from
  /// them.
  static RunDimensions of(std::int32_t ntrs, std::int32_t nrow, std::int32_t ncol,
                          std::int32_t nzon) noexcept {
    RunDimensions d;
    d.ntrs = ntrs;
    d.nrow = nrow;
    d.ncol = ncol;
    d.nzon = nzon;
    d.derive();
    return d;
  }

  /// Sets nodes, nyrs and nyrs2 from ntrs, nrow and ncol.
  void derive() noexcept {
    nodes = std::int64_t{nrow} * ncol;
    nyrs = ntrs / 2 + 1;
    nyrs2 = nyrs + 2;
  }
};

}  // namespace zelkrchtest1
