/*
 * Turns seasonal precipitation into recharge with a power law per zone, then adds irrigation
 * enhancement and return flow to get the total rate of each plane. The first step takes over the
 * input arrays and overwrites them in place, and the second reads what it left, so their order is
 * fixed. Arithmetic runs in double and is rounded to float at set points, so regrouping an
 * expression can change result bits.
 */
#include "zelkrchtest1/compute/surface_recharge.hpp"

#include <cstdint>
#include <utility>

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
  // With a difference of 4, a = 2 and b = 1 this gives 4 * 2 / 12 / 182.5, about 0.00365.
  return single(wide(p) * wide(a) / wide(inches_per_foot) / wide(days_per_season));
}
}  // namespace

// Moves prcp, ifrc and rtrn out of the inputs, so a second call with the same inputs would not
// find them; rseg and izone are only read.
void compute_precipitation_recharge(const Console& console, const RunDimensions& d,
                                    SurfaceInputs& inputs, SurfaceRecharge& surface) {
  surface.precipitation_recharge = std::move(inputs.prcp);
  surface.enhancement = std::move(inputs.ifrc);
  surface.rtrn = std::move(inputs.rtrn);
  const RealArray3& rseg = inputs.rseg;
  const RealArray2& izone = inputs.izone;
  // Precipitation until replaced by its recharge; the fraction until
  // replaced by the enhancement.
  RealArray3& prcp = surface.precipitation_recharge;
  RealArray3& ifrc = surface.enhancement;
  console.say(textio::list_write({"Compute precip recharge and summer irr. enh."}));
  // Even k is summer and two seasons share a year: k = 3 gives season 2, period 4, year 2. The
  // bound is inclusive, so ntrs + 1 periods are filled.
  for (std::int64_t k = 0; k <= d.ntrs; ++k) {
    const bool summer = k % 2 == 0;
    const std::int64_t season = summer ? 1 : 2;
    const std::int64_t period = k + 1;
    const std::int64_t year = k / 2 + 1;
    for (std::int64_t i = 1; i <= d.nrow; ++i) {
      for (std::int64_t j = 1; j <= d.ncol; ++j) {
        bool matched = false;
        for (std::int64_t z = 1; z <= d.nzon; ++z) {
          // A zone number is compared with z as a real, exactly: 1.5 or NaN
          // match no zone.
          if (izone(j, i) != static_cast<float>(z)) continue;
          float& precipitation = prcp(j, i, period);
          // Written as a negation so that a NaN on either side also counts as no match; pow
          // therefore only gets a positive base.
          if (!(precipitation > rseg(z, threshold, season))) continue;
          precipitation = power_law(precipitation, rseg(z, threshold, season),
                                    rseg(z, coefficient, season), rseg(z, exponent, season));
          if (summer) {
            float& enhancement = ifrc(j, i, year);
            // Uses the recharge just stored, not the rainfall: recharge 0.01, enhf 0.5 and
            // fraction 0.2 give 0.001.
            enhancement = single(wide(precipitation) * wide(inputs.enhf) * wide(enhancement));
          }
          matched = true;
          break;
        }
        // Without this reset the raw precipitation and the irrigation fraction would stay in the
        // arrays and be summed as rates.
        if (!matched) {
          prcp(j, i, period) = 0.0f;
          if (summer) ifrc(j, i, year) = 0.0f;
        }
      }
    }
  }
}

void compute_total_surface_recharge(const Console& console, const RunDimensions& d,
                                    SurfaceRecharge& surface) {
  console.say(textio::list_write({"Total surface recharge"}));
  const RealArray3& recharge = surface.precipitation_recharge;
  const RealArray3& enhancement = surface.enhancement;
  const RealArray3& rtrn = surface.rtrn;
  RealArray3& trate = surface.trate;
  trate.fill(0.0f);
  for (std::int64_t i = 1; i <= d.nrow; ++i) {
    for (std::int64_t j = 1; j <= d.ncol; ++j) {
      const float p1 = recharge(j, i, 1);
      const float p2 = recharge(j, i, 2);
      // Planes 1 and 2 both average the first two seasons, without and with irrigation. For p1 =
      // 0.004, p2 = 0.002 and e1 = r1 = 0.001 they become 0.003 and 0.004.
      trate(j, i, 1) = single((wide(p1) + wide(p2)) / wide(halves));
      const float e1 = enhancement(j, i, 1);
      const float r1 = rtrn(j, i, 1);
      trate(j, i, 2) = single((wide(p1) + wide(e1) + wide(r1) + wide(p2)) / wide(halves));
      // Starts at 2 because periods 1 and 2 are already folded into the first two planes; later
      // seasons keep their own rate, unaveraged.
      for (std::int64_t k = 2; k <= d.ntrs; ++k) {
        const float p = recharge(j, i, k + 1);
        if (k % 2 == 0) {
          const std::int64_t year = k / 2 + 1;
          trate(j, i, k + 1) =
              single(wide(p) + wide(enhancement(j, i, year)) + wide(rtrn(j, i, year)));
        } else {
          trate(j, i, k + 1) = p;
        }
      }
    }
  }
}

void compute_surface_recharge(const Console& console, const RunDimensions& dimensions,
                              SurfaceInputs& inputs, SurfaceRecharge& surface) {
  compute_precipitation_recharge(console, dimensions, inputs, surface);
  compute_total_surface_recharge(console, dimensions, surface);
}

// Halved as in plane 2 of trate, so this and the return-flow share make up its excess over plane
// 1, apart from rounding. Meaningful only once the fraction has been replaced by the enhancement.
float SurfaceRecharge::year_one_enhancement_share(std::int64_t j, std::int64_t i) const {
  return single(wide(enhancement(j, i, 1)) / wide(halves));
}

float SurfaceRecharge::year_one_return_flow_share(std::int64_t j, std::int64_t i) const {
  return single(wide(rtrn(j, i, 1)) / wide(halves));
}

}  // namespace zelkrchtest1
