// A 20 x 30 model folder written by a test, big enough that the cells of
// the delayed-recharge pass spread over several threads, small enough for a
// run of a fraction of a second.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/model_folder.hpp"

namespace zelk_test {

/// A 20 x 30 grid, stress periods 0 ... 2, one zone, with every kind of cell:
/// iac 1, 2 (processed), 0 and -1 (skipped), heads above the surface, depths
/// from 0 to 20 ft. With vlct 10 ft/yr and dfst 0.01 ft^2/d the arrivals
/// come within a few years and most series end early, so cells cost very
/// different amounts of work and the whole run stays small.
struct GridModel {
  static constexpr int rows = 20;
  static constexpr int cols = 30;
  /// Cell made 2900 ft deep (mean travel time 290 years), so that its series
  /// reaches year 299 and the pass stops there; row 0 for none.
  int deep_row = 0;
  int deep_col = 0;

  static int iac(int r, int c) {
    switch ((r * 7 + c * 3) % 23) {
      case 0:
        return 0;
      case 1:
        return -1;
      case 2:
        return 2;
      default:
        return 1;
    }
  }
  static float surface(int r, int c) { return 100.0f + static_cast<float>(r) + 0.5f * c; }
  [[nodiscard]] float head(int r, int c) const {
    if (r == deep_row && c == deep_col) return surface(r, c) - 2900.0f;
    if ((r + c) % 17 == 0) return surface(r, c) + 1.0f;  // above the surface: depth 0
    return surface(r, c) - 0.5f * static_cast<float>((r * 13 + c * 7) % 41);
  }
  static int node(int r, int c) { return (r - 1) * cols + c; }

  void write_to(const TempFolder& folder) const {
    folder.write("rchcontrol.txt",
                 "2\n" + std::to_string(rows) + "\n" + std::to_string(cols) +
                     "\n1\n2.0 0.5 1.0\n1.0 0.25 1.0\nzones.txt\nprecip.txt\nrflow.txt\n"
                     "release.txt\nfraction.txt\n1.5\nsurface.txt\n5\n10.0\n0.01\nactive.txt\n");
    std::string zones = "zones\r\n", precip = "precipitation\r\n", rflow = "return flow\r\n";
    std::string surf = "surface\n", active = "active\n";
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        const std::string cell = std::to_string(r) + " " + std::to_string(c) + " ";
        zones += cell + "1.0\r\n";
        precip += cell + "0 " + std::to_string(4 + (r * c) % 11) + ".5\r\n";
        precip += cell + "1 " + std::to_string(1 + (r + c) % 5) + ".25\r\n";
        precip += cell + "2 3.0\r\n";
        const int amount = (r + c) % 3 == 0 ? 1000 + 10 * r : 0;
        for (int n = 0; n < 70; ++n)
          rflow += cell + "1946 0 0 0 " + std::to_string(n < 3 ? amount : 0) + "\r\n";
        surf += cell + std::to_string(surface(r, c)) + "\n";
        active += cell + std::to_string(iac(r, c)) + "\n";
      }
    }
    folder.write("zones.txt", zones);
    folder.write("precip.txt", precip);
    folder.write("rflow.txt", rflow);
    folder.write("fraction.txt", "fraction\n");
    folder.write("surface.txt", surf);
    folder.write("active.txt", active);
    HeadFileImage heads{.ncol = cols, .nrow = rows, .values = {}};
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) heads.values.push_back(head(r, c));
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", heads.bytes());
    std::filesystem::create_directories(folder.path() / "TEV_test");
  }

  /// Node numbers of the cells the pass processes (iac > 0), in order.
  static std::vector<int> processed_nodes() {
    std::vector<int> nodes;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c)
        if (iac(r, c) > 0) nodes.push_back(node(r, c));
    return nodes;
  }
};

}  // namespace zelk_test
