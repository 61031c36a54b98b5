// A model folder written by a test into a fresh temporary directory: the
// control file, the six data files and the head file of a tiny model, each
// of which a test may replace before the run.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_folder.hpp"

namespace zelk_test {

/// The output folder of a model folder, and the run's output files in the
/// order the run writes them.
inline const std::filesystem::path tev = "TEV_test";
inline const std::filesystem::path output_paths[] = {tev / "QAG_integration.txt", tev / "1946P.RCH",
                                                     tev / "1946P.ACH", tev / "1946P_zelkrdt.txt"};

/// Little-endian bytes of a head file: the 44-byte record header, then the
/// given values (column index fastest).
struct HeadFileImage {
  std::int32_t kstp = 1;
  std::int32_t kper = 1;
  float pertim = 1.0f;
  float totim = 1.0f;
  std::string text = "            HEAD";  // 16 characters
  std::int32_t ncol = 0;
  std::int32_t nrow = 0;
  std::int32_t ilay = 1;
  std::vector<float> values;

  [[nodiscard]] std::vector<unsigned char> bytes() const {
    std::vector<unsigned char> out;
    const auto word = [&out](std::uint32_t w) {
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(w >> (8 * b)));
    };
    word(static_cast<std::uint32_t>(kstp));
    word(static_cast<std::uint32_t>(kper));
    word(std::bit_cast<std::uint32_t>(pertim));
    word(std::bit_cast<std::uint32_t>(totim));
    for (std::size_t c = 0; c < 16; ++c)
      out.push_back(static_cast<unsigned char>(c < text.size() ? text[c] : ' '));
    word(static_cast<std::uint32_t>(ncol));
    word(static_cast<std::uint32_t>(nrow));
    word(static_cast<std::uint32_t>(ilay));
    for (const float v : values) word(std::bit_cast<std::uint32_t>(v));
    return out;
  }
};

/// A complete tiny model: 2 rows, 3 columns, stress periods 0, 1, 2, one
/// recharge zone. Every file is plain text a test can edit before write_to().
///
/// Zone 1, season 1: P0 = 2, a = 0.5, b = 1, so P gives (P - 2) / 4380 ft/d;
/// season 2: P0 = 1, a = 0.25, b = 1, so P gives (P - 1) / 8760 ft/d.
/// Precipitation is 14 in period 0, 3 in period 1 and 2 in period 2 in every
/// cell; the cell at row 2, column 3 is in zone 2, which does not exist.
struct TinyModel {
  std::string control =
      "2            ntrs: last stress period\n"
      "2            nrow\n"
      "3            ncol\n"
      "1            nzon\n"
      "2.0 0.5 1.0  zone 1, season 1: threshold, coefficient, exponent\n"
      "1.0 0.25 1.0 zone 1, season 2\n"
      "zones.txt\n"
      "precip.txt\n"
      "rflow.txt\n"
      "release.txt\n"
      "fraction.txt\n"
      "2.0          enhf\n"
      "surface.txt\n"
      "4            nramp\n"
      "5.0          vlct\n"
      "3.0          dfst\n"
      "active.txt\n";
  std::string zones =
      "Zones of the tiny model      \r\n"
      "1 1 1.0\r\n1 2 1.0\r\n1 3 1.0\r\n2 1 1.0\r\n2 2 1.0\r\n2 3 2.0\r\n";
  std::string precip = precipitation_text();
  std::string rflow = return_flow_text();
  std::string fraction =
      "Irrigated fraction\n"
      "     1    1    1 1946 0.7500000\n"
      "     2    1    2 1947 0.5000000\n"
      "     4    2    1 1946 0.3000000\n";
  std::string surface =
      "Land surface, ft\n"
      "1 1 100.0\n1 2 100.0\n1 3 100.0\n2 1 200.0\n2 2 200.0\n2 3 200.0\n";
  std::string active =
      "Active cells\n"
      "1 1 1\n1 2 1\n1 3 0\n2 1 2\n2 2 -1\n2 3 1\n";
  HeadFileImage heads{
      .ncol = 3, .nrow = 2, .values = {90.0f, 96.5f, 50.0f, 200.0f, 250.0f, 150.0f}};

  static std::string precipitation_text() {
    std::string text = "Precipitation, inches per season\n";
    const char* amount[] = {"14.0", "3.0", "2.0"};
    for (int k = 0; k <= 2; ++k)
      for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 3; ++col)
          text += std::to_string(row) + " " + std::to_string(col) + " " + std::to_string(k) + " " +
                  amount[k] + "\n";
    return text;
  }

  /// 70 records per cell. Cell (1, 1) has 29200 in 1944, 1945 and 1946 (so
  /// slot 1 holds about 1.0) and 58400 in 1947 (slot 2, about 2.0); every
  /// other record has amount 0 in a year up to 1946.
  static std::string return_flow_text() {
    std::string text = "Return flow\n";
    for (int row = 1; row <= 2; ++row) {
      for (int col = 1; col <= 3; ++col) {
        const std::string cell = std::to_string(row) + " " + std::to_string(col) + " ";
        for (int n = 0; n < 70; ++n) {
          const bool first_cell = row == 1 && col == 1;
          if (first_cell && n < 3)
            text += cell + std::to_string(1944 + n) + " 1.0 2.0 3.0 29200.0\n";
          else if (first_cell && n == 3)
            text += cell + "1947 0 0 0 58400\n";
          else
            text += cell + "1900,9,9,9,0.0\n";
        }
      }
    }
    return text;
  }

  void write_to(const TempFolder& folder) const {
    folder.write("rchcontrol.txt", control);
    folder.write("zones.txt", zones);
    folder.write("precip.txt", precip);
    folder.write("rflow.txt", rflow);
    folder.write("fraction.txt", fraction);
    folder.write("surface.txt", surface);
    folder.write("active.txt", active);
    folder.write_bytes(std::filesystem::path("trans") / "1946P.HDS", heads.bytes());
    // The output folder, which the program does not create.
    std::filesystem::create_directories(folder.path() / "TEV_test");
  }
};

/// The console lines of a complete run of the unchanged tiny model, worked
/// out by hand from the free-format layout: one leading blank, integers
/// right-justified in 11, reals in 16 (F12.d and 4 blanks), one blank
/// between items except between two texts.
inline std::vector<std::string> tiny_model_console() {
  const std::string i2 = "          2";  // an integer in 11 characters
  return {
      "  ntrs=" + std::string(" ") + i2 + "  nyrs= " + i2 + "  nyrs2= " + "          4",
      "  Open recharge zone file zones.txt",
      " Zones of the tiny model",
      " Precipitation, inches per season",
      // 18 records, so 19 reads; the last record is row 2, column 3, k 2, 2.0.
      "          19           2           3           2   2.00000000    ",
      " Return flow",
      "          70  yrs rf data            6  nodes          420  nrecs",
      " delayed storage release file name: release.txt",
      " irec=           3  file fraction.txt",
      " Compute precip recharge and summer irr. enh.",
      " Total surface recharge",
      " Land surface elevation",
      " vlct=   5.00000000      dfst=   3.00000000    ",
      " active cells",
      " Computing delayed recharge for stress # 1 with iniH",
      " open ./trans/1946P.HDS",
      "           1           1   1.00000000       1.00000000                 HEAD           3"
      "           2           1",
  };
}

/// An output hook (RunOptions::open_output) that writes an output file's
/// temporary into a file beside it, named like it with ".kept" added, which
/// the run does not know of and so leaves in place when it stops: what a
/// run wrote before a stop stays readable. Only for runs that stop before
/// they close the file (closing renames the temporary, which is not there).
inline std::FILE* open_kept_copy(const std::filesystem::path& temporary) {
  return std::fopen((temporary.string() + ".kept").c_str(), "wb");
}

/// Names of everything in the folder's TEV_test, sorted.
inline std::vector<std::string> tev_contents(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() / tev))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// Copies the inputs of a generated model folder (examples/generate_dataset.py)
/// into `folder`, with an empty TEV_test.
inline void copy_model_inputs(const std::filesystem::path& model, const TempFolder& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(model)) {
    if (entry.path().filename() == tev) continue;
    std::filesystem::copy(entry.path(), folder.path() / entry.path().filename(),
                          std::filesystem::copy_options::recursive);
  }
  std::filesystem::create_directories(folder.path() / tev);
}

/// Splits text into lines (LF line ends).
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace zelk_test
