#!/usr/bin/env python3
"""Tests of the example dataset generator (examples/generate_dataset.py).

The generated folders are read back here with a reader of their own: the record layouts,
year slots and the 4-byte arithmetic of the depth to water follow the recharge program's input
rules, not the generator's code, which is only run as a command.
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "..", "..", "examples", "generate_dataset.py")

RETURN_FLOW_RECORDS_PER_NODE = 70
TRAVEL_YEARS_LIMIT = 199.0  # depth/vlct at which a cell's delayed-recharge series overruns
HEAD_RECORD_BYTES = 44
NAME_WIDTH = 40
HEADER_WIDTH = 80
FRACTION_COLUMNS = ((0, 6), (6, 11), (11, 16), (16, 21), (21, 31))  # (i6,3i5,f10.7)
RETURN_FLOW_FACTOR = 3.4246575e-05


def generate(out, *options):
    subprocess.run(
        [sys.executable, "-B", GENERATOR, "--quiet", "--out", out, *options],
        check=True,
    )


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def year_slot(year):
    return 1 if year <= 1946 else year - 1945


def lines_of(path):
    """Lines of a text file; every line must end with CR LF."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.endswith(b"\r\n"):
        raise AssertionError("%s does not end with CR LF" % path)
    lines = data[:-2].split(b"\r\n")
    for n, line in enumerate(lines, start=1):
        if b"\r" in line or b"\n" in line:
            raise AssertionError("%s line %d has a line end other than CR LF" % (path, n))
    return [line.decode("ascii") for line in lines]


class Dataset:
    """A generated folder read back with the program's input rules."""

    def __init__(self, folder):
        self.folder = folder
        ctl = lines_of(os.path.join(folder, "rchcontrol.txt"))
        self.control_lines = ctl
        first = lambda n: ctl[n].split()[0]
        self.ntrs, self.nrow, self.ncol, self.nzon = (int(first(n)) for n in range(4))
        self.nodes = self.nrow * self.ncol
        self.nyrs = self.ntrs // 2 + 1
        self.coefficients = [
            tuple(float(v) for v in ctl[4 + n].split()[:3]) for n in range(2 * self.nzon)
        ]
        rest = ctl[4 + 2 * self.nzon :]
        names = lambda n: rest[n][:NAME_WIDTH].rstrip()
        self.names = {
            "zones": names(0),
            "precip": names(1),
            "returnflow": names(2),
            "release": names(3),
            "fraction": names(4),
            "surface": names(6),
            "active": names(10),
        }
        self.enhf = float(rest[5].split()[0])
        self.nramp = int(rest[7].split()[0])
        self.vlct = f32(float(rest[8].split()[0]))
        self.dfst = f32(float(rest[9].split()[0]))
        self.entry_lines = len(ctl)

    def path(self, key):
        return os.path.join(self.folder, self.names[key])

    def records(self, key):
        lines = lines_of(self.path(key))
        return lines[0], [line.split() for line in lines[1:]]

    def cell_values(self, key, convert):
        """{(row, col): value} of a row-column-value file, and the record count."""
        _, recs = self.records(key)
        return {(int(r[0]), int(r[1])): convert(r[2]) for r in recs}, len(recs)

    def heads(self):
        with open(os.path.join(self.folder, "trans", "1946P.HDS"), "rb") as f:
            data = f.read()
        return data


class TinyPresetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.a = os.path.join(cls.tmp.name, "a")
        cls.b = os.path.join(cls.tmp.name, "b")
        generate(cls.a, "--preset", "tiny")
        generate(cls.b, "--preset", "tiny")
        cls.ds = Dataset(cls.a)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_two_runs_write_identical_bytes(self):
        files = []
        for root, _, names in os.walk(self.a):
            files += [os.path.relpath(os.path.join(root, n), self.a) for n in names]
        self.assertEqual(len(files), 8)  # control file, six data files, head file
        for rel in files:
            with open(os.path.join(self.a, rel), "rb") as fa:
                with open(os.path.join(self.b, rel), "rb") as fb:
                    self.assertEqual(fa.read(), fb.read(), rel)
        self.assertTrue(os.path.isdir(os.path.join(self.a, "TEV_test")))

    def test_another_seed_gives_other_data(self):
        other = os.path.join(self.tmp.name, "seed7")
        generate(other, "--preset", "tiny", "--seed", "7")
        # Data records only: the headers name the seed.
        records = lambda folder: lines_of(os.path.join(folder, "precip.txt"))[1:]
        self.assertNotEqual(records(self.a), records(other))

    def test_control_file_has_the_sixteen_entries(self):
        ds = self.ds
        self.assertEqual((ds.ntrs, ds.nrow, ds.ncol, ds.nzon), (4, 4, 5, 2))
        self.assertEqual(ds.entry_lines, 4 + 2 * ds.nzon + 11)
        for p0, a, b in ds.coefficients:
            self.assertGreater(p0, 0.0)
            self.assertGreater(a, 0.0)
            self.assertTrue(1.0 <= b <= 1.5, b)
        for key, name in ds.names.items():
            line = ds.control_lines[ds.control_lines.index(name)]
            self.assertLess(len(line), NAME_WIDTH, key)
            self.assertEqual(os.path.exists(os.path.join(ds.folder, name)), key != "release", key)
        self.assertGreater(ds.enhf, 0.0)
        self.assertGreater(ds.nramp, 0)
        self.assertGreater(ds.vlct, 0.0)
        self.assertGreater(ds.dfst, 0.0)

    def test_headers_fit_the_header_read(self):
        for key in ("zones", "precip", "returnflow", "fraction", "surface", "active"):
            header, _ = self.ds.records(key)
            self.assertTrue(0 < len(header.rstrip()) <= HEADER_WIDTH, key)

    def test_grid_files_name_every_cell_once(self):
        ds = self.ds
        cells = {(i, j) for i in range(1, ds.nrow + 1) for j in range(1, ds.ncol + 1)}
        for key in ("zones", "surface", "active"):
            values, count = ds.cell_values(key, float)
            self.assertEqual(count, ds.nodes, key)
            self.assertEqual(set(values), cells, key)

    def test_precipitation_has_every_period_of_every_cell(self):
        ds = self.ds
        _, recs = ds.records("precip")
        self.assertEqual(len(recs), ds.nodes * (ds.ntrs + 1))
        seen = {}
        for r in recs:
            self.assertGreaterEqual(float(r[3]), 0.0)
            seen.setdefault((int(r[0]), int(r[1])), []).append(int(r[2]))
        self.assertEqual(len(seen), ds.nodes)
        for periods in seen.values():
            self.assertEqual(sorted(periods), list(range(ds.ntrs + 1)))

    def test_return_flow_has_seventy_records_per_node(self):
        ds = self.ds
        _, recs = ds.records("returnflow")
        self.assertEqual(len(recs), RETURN_FLOW_RECORDS_PER_NODE * ds.nodes)
        per_node = {}
        for r in recs:
            self.assertEqual(len(r), 7)
            per_node[(int(r[0]), int(r[1]))] = per_node.get((int(r[0]), int(r[1])), 0) + 1
        self.assertEqual(set(per_node.values()), {RETURN_FLOW_RECORDS_PER_NODE})
        self.assertEqual(len(per_node), ds.nodes)

    def test_head_file_layout(self):
        ds = self.ds
        data = ds.heads()
        self.assertEqual(len(data), HEAD_RECORD_BYTES + 4 * 4 * 5)
        kstp, kper, pertim, totim, label, ncol, nrow, ilay = struct.unpack("<2i2f16s3i", data[:44])
        self.assertEqual((kstp, kper, ncol, nrow, ilay), (1, 1, 5, 4, 1))
        self.assertEqual(label, b"            HEAD")
        self.assertGreater(pertim, 0.0)
        self.assertGreaterEqual(totim, pertim)

    def test_depth_over_velocity_stays_below_the_series_limit(self):
        check_travel_years(self, self.ds)

    def test_year_slots_stay_within_the_arrays(self):
        check_year_slots(self, self.ds)


def check_travel_years(test, ds):
    """depth/vlct < 199 for every active cell, with the depth formed as the program forms it:
    4-byte land surface and head, their difference rounded to 4 bytes, negative -> 0."""
    surf, _ = ds.cell_values("surface", lambda s: f32(float(s)))
    iac, _ = ds.cell_values("active", int)
    data = ds.heads()
    heads = struct.unpack("<%df" % ds.nodes, data[HEAD_RECORD_BYTES:])
    active = 0
    for (i, j), flag in iac.items():
        if flag <= 0:
            continue
        active += 1
        d = f32(surf[i, j] - heads[(i - 1) * ds.ncol + (j - 1)])
        d = d if d > 0.0 else 0.0
        test.assertLess(d / ds.vlct, TRAVEL_YEARS_LIMIT, (i, j))
    test.assertGreater(active, 0)


def check_year_slots(test, ds):
    """Every return-flow slot within nyrs + 2 and every fraction slot within nyrs; slot 1 fed by
    exactly the three years 1944, 1945 and 1946 in both files."""
    _, recs = ds.records("returnflow")
    early = {}
    for r in recs:
        year = int(r[2])
        test.assertTrue(1 <= year_slot(year) <= ds.nyrs + 2, year)
        if year <= 1946:
            early.setdefault((r[0], r[1]), []).append(year)
    test.assertEqual(len(early), ds.nodes)
    for years in early.values():
        test.assertEqual(sorted(years), [1944, 1945, 1946])

    lines = lines_of(ds.path("fraction"))[1:]
    test.assertGreater(len(lines), 0)
    early = {}
    for line in lines:
        node, row, col, year = (int(line[a:b]) for a, b in FRACTION_COLUMNS[:4])
        frac = line[slice(*FRACTION_COLUMNS[4])]
        test.assertIn(".", frac)
        test.assertEqual(node, (row - 1) * ds.ncol + col)
        test.assertTrue(1 <= row <= ds.nrow and 1 <= col <= ds.ncol)
        test.assertTrue(1 <= year_slot(year) <= ds.nyrs, (year, ds.nyrs))
        test.assertTrue(0.0 <= float(frac) <= 1.0)
        test.assertEqual(len(line.rstrip()), 31)
        if year <= 1946:
            early.setdefault(node, []).append(year)
    for years in early.values():
        test.assertEqual(sorted(years), [1944, 1945, 1946])


class SlotBoundsAcrossRunLengthsTest(unittest.TestCase):
    """Short runs have few year slots; the yearly files must still fit them."""

    CASES = (1, 2, 3, 7, 131, 134, 135)

    def test_slots_fit_for_every_run_length(self):
        with tempfile.TemporaryDirectory() as tmp:
            for ntrs in self.CASES:
                with self.subTest(ntrs=ntrs):
                    out = os.path.join(tmp, str(ntrs))
                    generate(out, "--rows", "4", "--cols", "5", "--ntrs", str(ntrs), "--zones", "2")
                    ds = Dataset(out)
                    self.assertEqual(ds.ntrs, ntrs)
                    check_year_slots(self, ds)
                    _, recs = ds.records("returnflow")
                    self.assertEqual(len(recs), RETURN_FLOW_RECORDS_PER_NODE * ds.nodes)
                    if ntrs >= 134:
                        self.assertEqual(sorted({int(r[2]) for r in recs}), list(range(1944, 2014)))


class DemoRealismTest(unittest.TestCase):
    """The demo folder as a hydrologist would look at it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = os.path.join(cls.tmp.name, "demo")
        generate(out, "--preset", "demo")
        cls.ds = Dataset(out)
        cls.iac, _ = cls.ds.cell_values("active", int)
        cls.zone, _ = cls.ds.cell_values("zones", lambda s: s)
        cls.surf, _ = cls.ds.cell_values("surface", float)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def neighbours(self, i, j):
        for di, dj in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            if 1 <= i + di <= self.ds.nrow and 1 <= j + dj <= self.ds.ncol:
                yield i + di, j + dj

    def connected(self, cells):
        cells = set(cells)
        start = next(iter(cells))
        seen, todo = {start}, [start]
        while todo:
            c = todo.pop()
            for n in self.neighbours(*c):
                if n in cells and n not in seen:
                    seen.add(n)
                    todo.append(n)
        return seen == cells

    def test_demo_dimensions(self):
        self.assertEqual((self.ds.nrow, self.ds.ncol, self.ds.ntrs), (40, 60, 134))

    def test_irregular_active_domain_with_inactive_edges(self):
        ds = self.ds
        active = [c for c, f in self.iac.items() if f != 0]
        for (i, j), f in self.iac.items():
            if i in (1, ds.nrow) or j in (1, ds.ncol):
                self.assertEqual(f, 0, (i, j))
        self.assertTrue(0.4 * ds.nodes < len(active) < 0.9 * ds.nodes)
        self.assertTrue(self.connected(active))
        flags = [f for f in self.iac.values() if f != 0]
        self.assertGreater(flags.count(1), 0.95 * len(flags))
        # Irregular outline: some interior rows start at different columns.
        first_column = {}
        for i, j in active:
            first_column[i] = min(j, first_column.get(i, j))
        starts = set(first_column.values())
        self.assertGreater(len(starts), 5)

    def test_zones_are_contiguous_and_numbered_as_reals(self):
        nzon = self.ds.nzon
        self.assertTrue(2 <= nzon <= 6)
        for text in self.zone.values():
            self.assertRegex(text, r"^[1-9]\.0$")
        for z in range(1, nzon + 1):
            cells = [c for c, t in self.zone.items() if float(t) == z]
            self.assertTrue(cells, z)
            self.assertTrue(self.connected(cells), z)

    def test_land_surface_is_smooth_and_in_range(self):
        for (i, j), z in self.surf.items():
            self.assertTrue(2500.0 <= z <= 4000.0)
            for n in self.neighbours(i, j):
                self.assertLess(abs(z - self.surf[n]), 100.0)  # ft per mile
        self.assertGreater(max(self.surf.values()) - min(self.surf.values()), 500.0)

    def test_depths_to_water_are_plausible(self):
        ds = self.ds
        data = ds.heads()
        heads = struct.unpack("<%df" % ds.nodes, data[HEAD_RECORD_BYTES:])
        depths = [
            self.surf[i, j] - heads[(i - 1) * ds.ncol + (j - 1)]
            for (i, j), f in self.iac.items()
            if f > 0
        ]
        typical = sum(1 for d in depths if 10.0 <= d <= 250.0)
        at_or_above = sum(1 for d in depths if d <= 0.0)
        self.assertGreater(typical, 0.8 * len(depths))
        self.assertTrue(1 <= at_or_above <= 0.03 * len(depths), at_or_above)
        check_travel_years(self, ds)

    def test_precipitation_is_semi_arid_with_wetter_summers(self):
        ds = self.ds
        _, recs = ds.records("precip")
        total = [0.0, 0.0]
        count = [0, 0]
        above = [0, 0]
        for r in recs:
            k, p = int(r[2]), float(r[3])
            season = k % 2
            total[season] += p
            count[season] += 1
            p0 = ds.coefficients[2 * (int(float(self.zone[int(r[0]), int(r[1])])) - 1) + season][0]
            above[season] += p > p0
        summer, winter = total[0] / count[0], total[1] / count[1]
        self.assertGreater(summer, winter)
        self.assertTrue(8.0 < summer + winter < 20.0, summer + winter)  # inches per year
        for season in (0, 1):
            self.assertTrue(0.5 < above[season] / count[season] < 0.98)

    def test_return_flow_only_on_irrigated_cells(self):
        ds = self.ds
        fraction_lines = lines_of(ds.path("fraction"))[1:]
        irrigated = {(int(line[6:11]), int(line[11:16])) for line in fraction_lines}
        self.assertTrue(0 < len(irrigated) < 0.5 * ds.nodes)
        _, recs = ds.records("returnflow")
        for r in recs:
            rate = float(r[6]) * RETURN_FLOW_FACTOR
            cell = (int(r[0]), int(r[1]))
            if cell in irrigated:
                self.assertGreater(self.iac[cell], 0)
                self.assertTrue(0.0 < rate < 1.0e-3, r)
            else:
                self.assertEqual(rate, 0.0, r)


if __name__ == "__main__":
    unittest.main()
