"""rchmap started in a model folder with hand-made result files: each map is
parsed by Python's own XML parser, and the squares' colours are checked
against the values of the files.

Usage: test_rchmap_svg.py PATH_TO_RCHMAP
"""

import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
RCHMAP = None

# Viridis at ten evenly spaced points.
VIRIDIS = ["#440154", "#482878", "#3e4a89", "#31688e", "#26828e",
           "#1f9e89", "#35b779", "#6dcd59", "#b4de2c", "#fde725"]
GREY = "#c8c8c8"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def make_model(folder):
    """3 rows x 2 columns; cells (2,2) and (3,1) took no part in the pass."""
    write(os.path.join(folder, "rchcontrol.txt"), "4\n3   nrow\n2   ncol\n")
    years = [3.0, 6.0, 12.0, -1.0, -1.0, 30.0]  # 3 .. 30: positions (v - 3) / 27
    write(os.path.join(folder, "TEV_test", "1946P_zelkrdt.txt"),
          "".join("%15s\r\n" % ("%.7f    " % v) for v in years))
    # Multiples of 2^-8, exact in binary, so that the middle one lies exactly
    # halfway along the scale.
    rates = ["0.00390625", "0.00390625", "0.00781250", "0.00000000", "0.00000000", "0.01171875"]
    write(os.path.join(folder, "TEV_test", "1946P.RCH"),
          "         3        32  NRCHOP IRCHCB\r\n"
          "         0         0   INRECH INIRCH\r\n"
          "INTERNAL   1.0000E-00  (1F10.8)    12      RECH\r\n" + "".join(r + "\r\n" for r in rates))
    header = (" Node  Row  Col  Surf_Precip_R  Srf_Irr_enh_R, Srf_Irr_rtrn_R Delay_S_R"
              "        Total_R         DTW_ft\r\n")
    rows = [(1, 1, 1, 5.0), (3, 2, 1, 50.0), (5, 3, 1, 95.0)]  # (node, row, col, depth)
    lines = "".join("%6d%5d%5d%15.10f%15.10f%15.10f%10d%15.10f%15.10f\r\n"
                    % (node, row, col, 0.0, 0.0, 0.0, 0, 0.0, depth)
                    for node, row, col, depth in rows)
    write(os.path.join(folder, "TEV_test", "1946P.ACH"), header + lines)


def fills(root):
    cells = [g for g in root.iter(SVG + "g") if g.get("id") == "cells"]
    assert len(cells) == 1
    out = {}
    for rect in cells[0]:
        assert rect.tag == SVG + "rect"
        key = (int(rect.get("y")) + 1, int(rect.get("x")) + 1)
        assert key not in out
        out[key] = rect.get("fill")
    return out


class RchmapSvg(unittest.TestCase):
    def test_maps_parse_and_follow_the_values(self):
        with tempfile.TemporaryDirectory() as folder:
            make_model(folder)
            run = subprocess.run([RCHMAP], cwd=folder, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertEqual(run.stderr, "")
            # Positions on the scale, by hand:
            #   years 3, 6, 12, 30 of 3 .. 30: 0, 1/9, 3/9, 1;
            #   rates 1, 2, 3 x 2^-8 of 2^-8 .. 3 x 2^-8: 0, 1/2, 1 (1/2
            #   is halfway between stops 4 and 5: #23908c, rounding 34.5 and
            #   139.5 up);
            #   depths 5, 50, 95 of 5 .. 95: 0, 1/2, 1; cells without a line
            #   (1,2), (2,2), (3,2) are grey.
            expected = {
                "1946P_delayed_years.svg": {
                    (1, 1): VIRIDIS[0], (1, 2): VIRIDIS[1], (2, 1): VIRIDIS[3],
                    (2, 2): GREY, (3, 1): GREY, (3, 2): VIRIDIS[9]},
                "1946P_recharge.svg": {
                    (1, 1): VIRIDIS[0], (1, 2): "#440154", (2, 1): "#23908c",
                    (2, 2): GREY, (3, 1): GREY, (3, 2): VIRIDIS[9]},
                "1946P_depth_to_water.svg": {
                    (1, 1): VIRIDIS[0], (1, 2): GREY, (2, 1): "#23908c",
                    (2, 2): GREY, (3, 1): VIRIDIS[9], (3, 2): GREY},
            }
            for name, cells in expected.items():
                with self.subTest(map=name):
                    root = ET.parse(os.path.join(folder, "TEV_test", name)).getroot()
                    self.assertEqual(root.tag, SVG + "svg")
                    self.assertEqual(fills(root), cells)
                    text = " ".join(t.text or "" for t in root.iter(SVG + "text"))
                    self.assertIn("3 rows \u00d7 2 columns", text)
                    self.assertIn("TEV_test/1946P", text)


if __name__ == "__main__":
    RCHMAP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
