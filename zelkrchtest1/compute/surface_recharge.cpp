#include "zelkrchtest1/compute/surface_recharge.hpp"

#include <cstdint>

#include "quadrature/elementary_functions.hpp"
#include "quadrature/single.hpp"
#include "zelkrchtest1/textio/list_io.hpp"

namespace zelkrchtest1 {

using quadrature::single;
using quadrature::wide;

namespace {
constexpr float inches_per_foot = 12.0f;
constexpr float days_per_season = 182.5f;
constexpr float halves = 2.0f;

// Indices of the coefficient triple rseg(zone, *, season).
constexpr std::int64_t threshold = 1;
constexpr std::int64_t coefficient = 2;
constexpr std::int64_t exponent = 3;

/// a (P - P0)^b / 12 / 182.5 for P > P0. The difference and the power are
/// rounded to float on their own; the power is the correctly rounded one.
float power_law(float precipitation, float p0, float a, float b) {
  const float d = single(wide(precipitation) - wide(p0));
  const float p = quadrature::pow(d, b);
  return single(wide(p) * wide(a) / wide(inches_per_foot) / wide(days_per_season));
}
}  // namespace

void compute_precipitation_recharge(RunState& s) {
  s.say(textio::list_write({"Compute precip recharge and summer irr. enh."}));
  for (std::int64_t k = 0; k <= s.ntrs; ++k) {
    const bool summer = k % 2 == 0;
    const std::int64_t season = summer ? 1 : 2;
    const std::int64_t period = k + 1;
    const std::int64_t year = k / 2 + 1;
    for (std::int64_t i = 1; i <= s.nrow; ++i) {
      for (std::int64_t j = 1; j <= s.ncol; ++j) {
        bool matched = false;
        for (std::int64_t z = 1; z <= s.nzon; ++z) {
          // A zone number is compared with z as a real, exactly: 1.5 or NaN
          // match no zone.
          if (s.izone(j, i) != static_cast<float>(z)) continue;
          float& precipitation = s.prcp(j, i, period);
          if (!(precipitation > s.rseg(z, threshold, season))) continue;
          precipitation = power_law(precipitation, s.rseg(z, threshold, season),
                                    s.rseg(z, coefficient, season), s.rseg(z, exponent, season));
          if (summer) {
            float& enhancement = s.ifrc(j, i, year);
            enhancement = single(wide(precipitation) * wide(s.enhf) * wide(enhancement));
          }
          matched = true;
          break;
        }
        if (!matched) {
          s.prcp(j, i, period) = 0.0f;
          if (summer) s.ifrc(j, i, year) = 0.0f;
        }
      }
    }
  }
}

void compute_total_surface_recharge(RunState& s) {
  s.say(textio::list_write({"Total surface recharge"}));
  s.trate.fill(0.0f);
  for (std::int64_t i = 1; i <= s.nrow; ++i) {
    for (std::int64_t j = 1; j <= s.ncol; ++j) {
      const float p1 = s.prcp(j, i, 1);
      const float p2 = s.prcp(j, i, 2);
      s.trate(j, i, 1) = single((wide(p1) + wide(p2)) / wide(halves));
      const float e1 = s.ifrc(j, i, 1);
      const float r1 = s.rtrn(j, i, 1);
      s.trate(j, i, 2) = single((wide(p1) + wide(e1) + wide(r1) + wide(p2)) / wide(halves));
      for (std::int64_t k = 2; k <= s.ntrs; ++k) {
        const float p = s.prcp(j, i, k + 1);
        if (k % 2 == 0) {
          const std::int64_t year = k / 2 + 1;
          s.trate(j, i, k + 1) =
              single(wide(p) + wide(s.ifrc(j, i, year)) + wide(s.rtrn(j, i, year)));
        } else {
          s.trate(j, i, k + 1) = p;
        }
      }
    }
  }
}

void compute_surface_recharge(RunState& state) {
  compute_precipitation_recharge(state);
  compute_total_surface_recharge(state);
}

}  // namespace zelkrchtest1
