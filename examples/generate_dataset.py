#!/usr/bin/env python3
"""Deterministic generator of model folders for the recharge program zelkrchtest1.

A generated folder looks like the working folder of a semi-arid regional aquifer model with
one-mile cells: a mountain front in the west falling to a river valley in the east, an irregular
active domain, a few recharge zones, half-year precipitation seasons from 1946 on, irrigated
valley-floor cells with return flow and irrigation fractions, and the initial heads of the flow
model in its binary head file.

    DIR/rchcontrol.txt        control file (16 entries)
    DIR/zones.txt             row col zone
    DIR/precip.txt            row col period precipitation(in/season)
    DIR/returnflow.txt        row col year pumped applied consumed return (70 years per node)
    DIR/irrfrac.txt           fixed columns (i6,3i5,f10.7): node row col year fraction
    DIR/landsurface.txt       row col elevation(ft)
    DIR/active.txt            row col flag
    DIR/trans/1946P.HDS       binary head file: 44-byte record header, float32 heads
    DIR/TEV_test/             empty folder for the program's results

Identical options give identical bytes on every machine: the only source of randomness is
random.Random(...).random() (Mersenne Twister, stable across Python versions and platforms),
fields are built from + - * / only (no libm transcendental whose last bit could differ between
platforms), every number is written with an explicit format, and the head file is packed
little-endian with struct. Python standard library only.
"""

import argparse
import collections
import os
import random
import struct
import sys

PRESETS = {
    "tiny": {"rows": 4, "cols": 5, "ntrs": 4, "zones": 2},
    "demo": {"rows": 40, "cols": 60, "ntrs": 134, "zones": 4},
    "regional": {"rows": 165, "cols": 326, "ntrs": 134, "zones": 5},
}
DEFAULT_SEED = 1946

# Kernel and rate parameters written to the control file.
ENHF = 1.5  # summer irrigation enhancement multiplier
NRAMP = 5  # years over which the delayed rate passes from the irrigated to the natural rate
VLCT = 3.0  # downward velocity through the unsaturated zone, ft/yr
DFST = 0.05  # dispersion coefficient, ft^2/day

# The program integrates depth/vlct + 100 years per cell into a record of 300 yearly planes,
# so depth/vlct must stay below 199 years; the datasets keep a wide margin below that.
TRAVEL_YEARS_LIMIT = 199.0
TRAVEL_YEARS_CEILING = 150.0

# Depth to water, ft: the water table is cut off this deep (DEEPEST_WATER / VLCT stays well
# inside the ceiling above).
DEEPEST_WATER = 330.0
LAND_SURFACE_RANGE = (2500.0, 4000.0)

# Calendar years of the yearly files. Years up to 1946 share year slot 1 (averaged over three
# records); a later year Y goes to slot Y - 1945.
YEAR_SLOT_BASE = 1945
EARLY_YEARS = (1944, 1945, 1946)
LAST_DATA_YEAR = 2013
RETURN_FLOW_YEARS = 70  # records per node that the program reads, whatever ntrs is

HEAD_FILE = os.path.join("trans", "1946P.HDS")
HEAD_LABEL = b"            HEAD"  # 16 characters, right-justified
HEAD_PERTIM = 182.5  # days: the first half-year stress period
HEAD_TOTIM = 182.5
HNOFLO = -999.99  # head the flow model writes in inactive cells

FILES = {
    "zones": "zones.txt",
    "precip": "precip.txt",
    "returnflow": "returnflow.txt",
    "release": "delayed_release.txt",  # named in the control file only; never created
    "fraction": "irrfrac.txt",
    "surface": "landsurface.txt",
    "active": "active.txt",
}
CRLF = "\r\n"
HEADER_WIDTH = 80


def smoothstep(edge0, edge1, x):
    """C1 ramp from 0 at edge0 to 1 at edge1 (3t^2 - 2t^3)."""
    t = (x - edge0) / (edge1 - edge0)
    if t <= 0.0:
        return 0.0
    if t >= 1.0:
        return 1.0
    return t * t * (3.0 - 2.0 * t)


class ValueNoise2D:
    """Smooth random field on the unit square with values in [0, 1].

    Random values sit on a lattice of `nx` x `ny` intervals and are blended with smoothstep
    weights, giving a C1 field whose features are about one lattice interval across.
    """

    def __init__(self, rng, nx, ny):
        self.nx = max(1, nx)
        self.ny = max(1, ny)
        self.v = [[rng.random() for _ in range(self.nx + 1)] for _ in range(self.ny + 1)]

    def __call__(self, x, y):
        fx = x * self.nx
        fy = y * self.ny
        ix = min(max(int(fx), 0), self.nx - 1)
        iy = min(max(int(fy), 0), self.ny - 1)
        tx = fx - ix
        ty = fy - iy
        sx = tx * tx * (3.0 - 2.0 * tx)
        sy = ty * ty * (3.0 - 2.0 * ty)
        r0 = self.v[iy]
        r1 = self.v[iy + 1]
        a = r0[ix] + (r0[ix + 1] - r0[ix]) * sx
        b = r1[ix] + (r1[ix + 1] - r1[ix]) * sx
        return a + (b - a) * sy


class ValueNoise1D:
    """Smooth random curve on [0, 1] with values in [0, 1]; see ValueNoise2D."""

    def __init__(self, rng, n):
        self.n = max(1, n)
        self.v = [rng.random() for _ in range(self.n + 1)]

    def __call__(self, x):
        fx = x * self.n
        ix = min(max(int(fx), 0), self.n - 1)
        t = fx - ix
        s = t * t * (3.0 - 2.0 * t)
        return self.v[ix] + (self.v[ix + 1] - self.v[ix]) * s


def lattice(cells, miles_per_feature):
    """Lattice intervals across `cells` one-mile cells for features of the given size."""
    return max(1, round(cells / miles_per_feature))


def to_float32(x):
    """The IEEE single-precision value nearest to x (as the program stores it)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def stream(seed, index):
    """An independent random stream per dataset component, so that changing one component
    (say the precipitation) leaves every other file as it was."""
    return random.Random(seed * 64 + index)


def year_lists(ntrs):
    """Calendar years of the return-flow records (70 per node) and of the fraction records.

    Year slots must stay within the program's arrays: nyrs + 2 slots for return flow and nyrs
    for fractions, nyrs = ntrs // 2 + 1. A full-length run (ntrs >= 130) takes 1944 ... 2013.
    A shorter run takes the years up to its last slot; the return-flow file still needs 70
    records per node, so the last year's record is repeated (a repeated record of a year after
    1946 replaces the earlier one with the same value).
    """
    nyrs = ntrs // 2 + 1
    last_return_year = min(LAST_DATA_YEAR, YEAR_SLOT_BASE + nyrs + 2)
    returns = list(EARLY_YEARS) + list(range(EARLY_YEARS[-1] + 1, last_return_year + 1))
    returns += [returns[-1]] * (RETURN_FLOW_YEARS - len(returns))
    last_fraction_year = min(LAST_DATA_YEAR, YEAR_SLOT_BASE + nyrs)
    fractions = list(range(EARLY_YEARS[0], last_fraction_year + 1))
    return returns, fractions


class Aquifer:
    """Grid fields of the model, flat lists indexed by (row - 1) * ncol + (col - 1)."""

    def __init__(self, rows, cols, nzon, seed):
        self.rows, self.cols, self.nzon, self.seed = rows, cols, nzon, seed
        self.n = rows * cols
        self._terrain()
        self._domain()
        self._zones()
        self._water_table()
        self._irrigation()

    def centre(self, c):
        """Normalised coordinates (x west to east, y north to south) of cell c's centre."""
        i, j = divmod(c, self.cols)
        return (j + 0.5) / self.cols, (i + 0.5) / self.rows

    def _terrain(self):
        rng = stream(self.seed, 1)
        rows, cols = self.rows, self.cols
        hills = ValueNoise2D(rng, lattice(cols, 12), lattice(rows, 12))
        knolls = ValueNoise2D(rng, lattice(cols, 4), lattice(rows, 4))
        meander = ValueNoise1D(rng, lattice(cols, 15))
        lo, hi = LAND_SURFACE_RANGE
        self.hills = [0.0] * self.n
        self.valley = [0.0] * self.n  # 0 on the river, 1 on the uplands
        self.river_miles = [0.0] * self.n  # distance to the river line, miles
        self.surf = [0.0] * self.n
        for c in range(self.n):
            x, y = self.centre(c)
            h = hills(x, y)
            river_y = 0.5 + 0.3 * (meander(x) - 0.5)
            dist = abs(y - river_y)
            valley = smoothstep(0.0, 0.35, dist)
            z = 3850.0 - 1000.0 * x - 80.0 * y
            z += -200.0 * (1.0 - valley) + 220.0 * (h - 0.5) + 40.0 * (knolls(x, y) - 0.5)
            z = min(max(z, lo), hi)
            self.hills[c] = h
            self.valley[c] = valley
            self.river_miles[c] = dist * rows
            # One decimal, as written to the land-surface file; heads are derived from this.
            self.surf[c] = float("%.1f" % z)

    def _domain(self):
        """Irregular active domain: a noisy ellipse, edges inactive, largest connected piece."""
        rng = stream(self.seed, 2)
        rows, cols = self.rows, self.cols
        edge = ValueNoise2D(rng, lattice(cols, 7), lattice(rows, 7))
        inside = [False] * self.n
        for c in range(self.n):
            i, j = divmod(c, cols)
            if i in (0, rows - 1) or j in (0, cols - 1):
                continue
            x, y = self.centre(c)
            dx = (x - 0.5) / 0.5
            dy = (y - 0.5) / 0.5
            r2 = dx * dx + dy * dy
            inside[c] = r2 + 0.6 * (edge(x, y) - 0.5) < 0.9
        piece = largest_component(inside, rows, cols)
        self.iac = [1 if p else 0 for p in piece]
        if sum(self.iac) == 0:
            raise SystemExit("generate_dataset: the grid leaves no active cell")
        # Where the river leaves the domain the flow model holds a constant head (flag -1).
        if sum(self.iac) >= 20:
            outlet = max(
                (c for c in range(self.n) if self.iac[c] and self.river_miles[c] < 1.0),
                key=lambda c: (c % cols, -self.river_miles[c], -c),
                default=None,
            )
            if outlet is not None:
                self.iac[outlet] = -1

    def _zones(self):
        """Recharge zones: discrete Voronoi regions of seed cells ordered west to east."""
        rng = stream(self.seed, 3)
        rows, cols, nzon = self.rows, self.cols, self.nzon
        seeds = []
        for z in range(nzon):
            while True:
                j = min(cols - 1, int(((z + 0.2 + 0.6 * rng.random()) / nzon) * cols))
                i = min(rows - 1, int((0.15 + 0.7 * rng.random()) * rows))
                if (i, j) not in seeds:
                    break
                # Two seeds on one cell (small grids): draw again anywhere in the grid.
                j = int(rng.random() * cols)
                i = int(rng.random() * rows)
                if (i, j) not in seeds:
                    break
            seeds.append((i, j))
        seeds.sort(key=lambda s: (s[1], s[0]))
        nearest = [0] * self.n
        for c in range(self.n):
            i, j = divmod(c, cols)
            dist2 = [((i - si) * (i - si) + (j - sj) * (j - sj), z)
                     for z, (si, sj) in enumerate(seeds)]
            nearest[c] = min(dist2)[1] + 1
        # A discrete Voronoi region can split into pieces on the grid (thin slivers, ties).
        # Each zone keeps the piece holding its seed; the cut-off cells then join the zone
        # that reaches them first in a breadth-first growth from the kept pieces, so every
        # zone is one 4-connected region.
        self.zone = [0] * self.n
        for z, (si, sj) in enumerate(seeds, start=1):
            mask = [nearest[c] == z for c in range(self.n)]
            for c, keep in enumerate(component_of(mask, rows, cols, si * cols + sj)):
                if keep:
                    self.zone[c] = z
        queue = collections.deque(c for c in range(self.n) if self.zone[c])
        while queue:
            c = queue.popleft()
            for n in neighbours(c, rows, cols):
                if not self.zone[n]:
                    self.zone[n] = self.zone[c]
                    queue.append(n)

    def _water_table(self):
        rng = stream(self.seed, 4)
        rows, cols = self.rows, self.cols
        floor = ValueNoise2D(rng, lattice(cols, 6), lattice(rows, 6))
        self.heads = [HNOFLO] * self.n
        for c in range(self.n):
            x, y = self.centre(c)
            shallow = 8.0 + 35.0 * floor(x, y)
            deep = 70.0 + 200.0 * self.hills[c] + 40.0 * (1.0 - x)
            d = shallow + (deep - shallow) * smoothstep(0.0, 0.85, self.valley[c])
            u = rng.random()
            if self.river_miles[c] < 0.5:
                # River cells: water table near the surface, in some reaches above it
                # (gaining reaches, springs): the head file then holds a head above land.
                d = -(0.3 + 2.0 * u) if u < 0.3 else 1.0 + 6.0 * u
            d = min(d, DEEPEST_WATER)
            if self.iac[c] != 0:
                self.heads[c] = self.surf[c] - float("%.2f" % d)

    def _irrigation(self):
        """Irrigated cells on the valley floor, with a maximum irrigated fraction each."""
        rng = stream(self.seed, 5)
        rows, cols = self.rows, self.cols
        districts = ValueNoise2D(rng, lattice(cols, 8), lattice(rows, 8))
        self.fmax = [0.0] * self.n
        for c in range(self.n):
            x, y = self.centre(c)
            if self.iac[c] > 0 and self.valley[c] < 0.7 and districts(x, y) > 0.6:
                self.fmax[c] = 0.25 + 0.6 * rng.random()
        if not any(self.fmax):
            # Small grids: irrigate the active cell nearest to the river so that every dataset
            # has irrigation fractions and return flow.
            active = [c for c in range(self.n) if self.iac[c] > 0]
            c = min(active, key=lambda c: (self.river_miles[c], c))
            self.fmax[c] = 0.5

    def irrigated_fraction(self, c, year, rng):
        """Fraction of cell c irrigated in a calendar year: development grew after the war and
        levelled off in the 1970s; a few percent vary from year to year."""
        growth = 0.35 + 0.65 * smoothstep(1944.0, 1978.0, float(year))
        f = self.fmax[c] * growth * (0.95 + 0.1 * rng.random())
        return min(max(f, 0.0), 1.0)


def neighbours(c, rows, cols):
    """The 4-neighbours of flat cell index c, in a fixed order."""
    i, j = divmod(c, cols)
    if i > 0:
        yield c - cols
    if i < rows - 1:
        yield c + cols
    if j > 0:
        yield c - 1
    if j < cols - 1:
        yield c + 1


def component_of(mask, rows, cols, start):
    """The 4-connected piece of a boolean grid that holds cell `start`."""
    piece = [False] * len(mask)
    if not mask[start]:
        return piece
    piece[start] = True
    todo = [start]
    while todo:
        c = todo.pop()
        for n in neighbours(c, rows, cols):
            if mask[n] and not piece[n]:
                piece[n] = True
                todo.append(n)
    return piece


def largest_component(mask, rows, cols):
    """The largest 4-connected piece of a boolean grid (the first found wins a tie)."""
    seen = [False] * len(mask)
    best, best_size = [False] * len(mask), 0
    for start in range(len(mask)):
        if mask[start] and not seen[start]:
            piece = component_of(mask, rows, cols, start)
            size = 0
            for c, p in enumerate(piece):
                if p:
                    seen[c] = True
                    size += 1
            if size > best_size:
                best, best_size = piece, size
    return best


def zone_coefficients(nzon, seed):
    """(threshold in, coefficient, exponent) for season 1 (summer) and 2 of every zone.

    Western zones (mountain front) take lower thresholds and larger coefficients. Thresholds
    of a few inches put dry seasons below them, so recharge is often but not always positive.
    """
    rng = stream(seed, 6)
    table = []
    for z in range(nzon):
        west = 1.0 - z / max(1, nzon - 1)
        summer = (
            round(6.5 - 1.5 * west + 0.5 * rng.random(), 2),
            round(0.05 + 0.08 * west + 0.03 * rng.random(), 3),
            round(1.05 + 0.40 * rng.random(), 2),
        )
        winter = (
            round(3.2 - 0.6 * west + 0.6 * rng.random(), 2),
            round(0.06 + 0.08 * west + 0.03 * rng.random(), 3),
            round(1.05 + 0.40 * rng.random(), 2),
        )
        table.append((summer, winter))
    return table


def header(text):
    """A data file's first line: the program reads 80 characters of it and echoes some."""
    assert len(text) <= HEADER_WIDTH, text
    return text


class LineWriter:
    """Buffered writer of CR LF text lines."""

    CHUNK = 1 << 20

    def __init__(self, path):
        self.f = open(path, "w", encoding="ascii", newline="")
        self.parts = []
        self.size = 0

    def line(self, text):
        self.parts.append(text)
        self.size += len(text)
        if self.size >= self.CHUNK:
            self.flush()

    def flush(self):
        self.f.write(CRLF.join(self.parts) + CRLF if self.parts else "")
        self.parts = []
        self.size = 0

    def close(self):
        self.flush()
        self.f.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def write_control(out, rows, cols, ntrs, coefficients):
    lines = [
        "%-12d ntrs: last stress period (half-year seasons from 1946)" % ntrs,
        "%-12d nrow" % rows,
        "%-12d ncol" % cols,
        "%-12d nzon: recharge zones" % len(coefficients),
    ]
    for z, seasons in enumerate(coefficients, start=1):
        for s, (p0, a, b) in enumerate(seasons, start=1):
            lines.append(
                "%5.2f %6.3f %5.2f   zone %d season %d: threshold(in) coefficient exponent"
                % (p0, a, b, z, s)
            )
    lines += [
        FILES["zones"],
        FILES["precip"],
        FILES["returnflow"],
        FILES["release"],
        FILES["fraction"],
        "%-12.2f enhf: summer irrigation enhancement" % ENHF,
        FILES["surface"],
        "%-12d nramp: years from irrigated to natural rate" % NRAMP,
        "%-12.2f vlct: unsaturated-zone velocity, ft/yr" % VLCT,
        "%-12.3f dfst: dispersion coefficient, ft2/day" % DFST,
        FILES["active"],
    ]
    with LineWriter(os.path.join(out, "rchcontrol.txt")) as w:
        for text in lines:
            w.line(text)


def write_grid_files(out, aq, label):
    prefixes = ["%5d%5d" % (c // aq.cols + 1, c % aq.cols + 1) for c in range(aq.n)]
    with LineWriter(os.path.join(out, FILES["zones"])) as w:
        w.line(header("row  col  zone   recharge zones; " + label))
        for c in range(aq.n):
            w.line("%s%6.1f" % (prefixes[c], float(aq.zone[c])))
    with LineWriter(os.path.join(out, FILES["surface"])) as w:
        w.line(header("row  col  elev_ft   land surface, ft; " + label))
        for c in range(aq.n):
            w.line("%s%9.1f" % (prefixes[c], aq.surf[c]))
    with LineWriter(os.path.join(out, FILES["active"])) as w:
        w.line(header("row  col  iac   1 active, 0 inactive, -1 const. head; " + label))
        for c in range(aq.n):
            w.line("%s%4d" % (prefixes[c], aq.iac[c]))
    return prefixes


def write_precipitation(out, aq, ntrs, prefixes, label):
    """Inches per half-year season for every cell and period k = 0 ... ntrs (even k summer).

    Each period has a wetness factor shared by the grid (dry and wet seasons), a storm-track
    tilt across the grid, and a few percent of local variation; summers are wetter, the
    mountain front wetter than the valley.
    """
    rng = stream(aq.seed, 7)
    summer = [0.0] * aq.n
    for c in range(aq.n):
        x, _ = aq.centre(c)
        summer[c] = 7.0 + 4.0 * (1.0 - x) + 2.0 * (aq.hills[c] - 0.5)
    xs = [aq.centre(c) for c in range(aq.n)]
    rand = rng.random
    with LineWriter(os.path.join(out, FILES["precip"])) as w:
        w.line(header("row  col  per  precip_in   inches per season; " + label))
        for k in range(ntrs + 1):
            season = 1.0 if k % 2 == 0 else 0.55
            wet = season * (0.35 + 1.3 * (rand() + rand() + rand()) / 3.0)
            tx = 0.5 * (rand() - 0.5)
            ty = 0.5 * (rand() - 0.5)
            ks = "%5d" % k
            for c in range(aq.n):
                x, y = xs[c]
                tilt = 1.0 + tx * (x - 0.5) + ty * (y - 0.5)
                p = summer[c] * wet * tilt * (0.92 + 0.16 * rand())
                w.line("%s%s%8.2f" % (prefixes[c], ks, max(p, 0.0)))


def fraction_table(aq, years):
    """Irrigated fraction of every irrigated cell for every calendar year in `years`."""
    rng = stream(aq.seed, 8)
    table = {}
    for c in range(aq.n):
        if aq.fmax[c] > 0.0:
            table[c] = {y: round(aq.irrigated_fraction(c, y, rng), 7) for y in years}
    return table


def write_return_flow(out, aq, prefixes, years, fractions, label):
    """70 records per node: pumped, applied, consumed and return amounts of the year (only the
    return amount is read; times 1/29200 it is a rate of about 1e-5 to 3e-4 ft/day)."""
    zero = "%8.2f%9.2f%9.2f%8.3f" % (0.0, 0.0, 0.0, 0.0)
    with LineWriter(os.path.join(out, FILES["returnflow"])) as w:
        w.line(header("row  col  year  pumped  applied  consumed  return; " + label))
        for year in years:
            ys = "%6d" % year
            for c in range(aq.n):
                f = fractions.get(c)
                if f is None:
                    w.line(prefixes[c] + ys + zero)
                    continue
                ret = f[year] * 12.0
                applied = ret / 0.25
                amounts = (applied / 0.9, applied, applied - ret, ret)
                w.line("%s%s%8.2f%9.2f%9.2f%8.3f" % (prefixes[c], ys, *amounts))


def write_fractions(out, aq, years, fractions, label):
    with LineWriter(os.path.join(out, FILES["fraction"])) as w:
        w.line(header("  node  row  col year  fraction   irrigated share; " + label))
        for c, f in fractions.items():
            i, j = divmod(c, aq.cols)
            for year in years:
                w.line("%6d%5d%5d%5d%10.7f" % (c + 1, i + 1, j + 1, year, f[year]))


def write_heads(out, aq):
    # kstp, kper, pertim, totim, label, ncol, nrow, ilay: 44 bytes, no record markers.
    header = struct.pack(
        "<2i2f16s3i", 1, 1, HEAD_PERTIM, HEAD_TOTIM, HEAD_LABEL, aq.cols, aq.rows, 1
    )
    body = struct.pack("<%df" % aq.n, *aq.heads)  # row by row, column fastest
    with open(os.path.join(out, HEAD_FILE), "wb") as f:
        f.write(header)
        f.write(body)


def depth_to_water(aq):
    """Depth to water of every cell as the program forms it from the files: land surface and
    head as 4-byte reals, their difference rounded to a 4-byte real, 0 above the surface and
    in inactive cells."""
    depth = [0.0] * aq.n
    for c in range(aq.n):
        if aq.iac[c] != 0:
            d = to_float32(to_float32(aq.surf[c]) - to_float32(aq.heads[c]))
            depth[c] = d if d > 0.0 else 0.0
    return depth


def generate(out, rows, cols, ntrs, nzon, seed):
    if rows < 3 or cols < 3:
        raise SystemExit("generate_dataset: the grid needs at least 3 rows and 3 columns")
    if ntrs < 1:
        raise SystemExit("generate_dataset: ntrs must be at least 1")
    if not 1 <= nzon <= min(99, rows * cols):
        raise SystemExit("generate_dataset: zones must be between 1 and 99 and fit the grid")
    aq = Aquifer(rows, cols, nzon, seed)
    depth = depth_to_water(aq)
    vlct = to_float32(VLCT)
    worst = max(depth[c] / vlct for c in range(aq.n) if aq.iac[c] > 0)
    assert worst < TRAVEL_YEARS_CEILING < TRAVEL_YEARS_LIMIT, "depth/vlct %.1f years" % worst

    for sub in ("", "trans", "TEV_test"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    label = "%dx%d cells, seed %d" % (rows, cols, seed)
    return_years, fraction_years = year_lists(ntrs)
    fractions = fraction_table(aq, sorted(set(return_years) | set(fraction_years)))

    write_control(out, rows, cols, ntrs, zone_coefficients(nzon, seed))
    prefixes = write_grid_files(out, aq, label)
    write_precipitation(out, aq, ntrs, prefixes, label)
    write_return_flow(out, aq, prefixes, return_years, fractions, label)
    write_fractions(out, aq, fraction_years, fractions, label)
    write_heads(out, aq)

    active = sorted(depth[c] for c in range(aq.n) if aq.iac[c] > 0)
    return {
        "active": len(active),
        "irrigated": len(fractions),
        "depth_min": active[0],
        "depth_median": active[len(active) // 2],
        "depth_max": active[-1],
        "at_surface": sum(1 for d in active if d == 0.0),
        "travel_years_max": worst,
    }


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="Write a deterministic example model folder for the recharge program."
    )
    p.add_argument(
        "--preset", choices=sorted(PRESETS), default="demo", help="size preset (default demo)"
    )
    p.add_argument("--rows", type=int, help="grid rows (overrides the preset)")
    p.add_argument("--cols", type=int, help="grid columns (overrides the preset)")
    p.add_argument("--ntrs", type=int, help="last stress period (overrides the preset)")
    p.add_argument("--zones", type=int, help="number of recharge zones (overrides the preset)")
    p.add_argument(
        "--seed", type=int, default=DEFAULT_SEED, help="random seed (default %d)" % DEFAULT_SEED
    )
    p.add_argument("--out", required=True, help="model folder to create or overwrite")
    p.add_argument("--quiet", action="store_true", help="print nothing")
    args = p.parse_args(argv)
    preset = PRESETS[args.preset]
    for key in ("rows", "cols", "ntrs", "zones"):
        if getattr(args, key) is None:
            setattr(args, key, preset[key])
    if args.seed < 0:
        p.error("--seed must not be negative")
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    s = generate(args.out, args.rows, args.cols, args.ntrs, args.zones, args.seed)
    if not args.quiet:
        print(
            "%s: %d x %d cells, ntrs=%d, %d zones, %d active, %d irrigated; depth to water "
            "%.1f / %.1f / %.1f ft (min / median / max), %d at the surface; "
            "max depth/vlct %.1f years"
            % (
                args.out,
                args.rows,
                args.cols,
                args.ntrs,
                args.zones,
                s["active"],
                s["irrigated"],
                s["depth_min"],
                s["depth_median"],
                s["depth_max"],
                s["at_surface"],
                s["travel_years_max"],
            )
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
