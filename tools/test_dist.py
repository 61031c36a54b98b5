#!/usr/bin/env python3
"""Tests of the release archives in dist/ (run by `make dist-test`, after `make dist`).

Each archive is unpacked into a temporary folder and used as a modeller uses it: cd demo, run
the program from the folder above, check its exit status and the four output files, then draw
the maps. Each archive's README must be its own, and every link in it must resolve inside the
archive (a file, and a heading of it where the link names one). The Windows archive's demo runs under Wine (skipped when Wine or the archive is
absent) and must give the Linux archive's output files byte for byte. Writing the archives
again must give the same bytes.

Wine runs through tools/wine_run.sh, set up as for the cross build's tests (tools/wine_env.sh:
$WINE, else Wine's own program; the prefix $WINEPREFIX, else build/windows/wineprefix).
"""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_dist  # noqa: E402

ROOT = make_dist.ROOT
VERSION = make_dist.project_version()
OUTPUTS = ["1946P.RCH", "1946P.ACH", "1946P_zelkrdt.txt", "QAG_integration.txt"]
MAPS = ["1946P_recharge.svg", "1946P_depth_to_water.svg", "1946P_delayed_years.svg"]
DEMO_FILES = ["rchcontrol.txt", "zones.txt", "precip.txt", "returnflow.txt", "irrfrac.txt",
              "landsurface.txt", "active.txt", "trans/1946P.HDS"]


def archive_path(kind):
    return os.path.join(ROOT, "dist", make_dist.archive_name(VERSION, kind))


def expected_entries(kind):
    """Every path of an archive, folders with a trailing slash; nothing else may be there."""
    top = make_dist.top_folder(VERSION, kind) + "/"
    programs = ["zelkrchtest1", "rchmap"] if kind == "linux" else ["zelkrchtest1.exe", "rchmap.exe"]
    names = ["", "docs/", "demo/", "demo/trans/", "demo/TEV_test/"]
    names += programs + ["README.md", "LICENSE", "docs/user-guide.md", "docs/demo_recharge.svg"]
    names += ["demo/" + f for f in DEMO_FILES]
    return sorted(top + n for n in names)


WINE_RUN = os.path.join(ROOT, "tools", "wine_run.sh")


def wine_found():
    """Whether tools/wine_run.sh finds Wine on this machine."""
    return subprocess.run([WINE_RUN, "--version"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def grid_of(demo):
    """(rows, columns, cells with active flag 1), read from the demo's own input files."""
    with open(os.path.join(demo, "rchcontrol.txt"), encoding="ascii") as f:
        lines = f.read().splitlines()
    rows, cols = int(lines[1].split()[0]), int(lines[2].split()[0])
    with open(os.path.join(demo, "active.txt"), encoding="ascii") as f:
        flags = [line.split()[2] for line in f.read().splitlines()[1:] if line.strip()]
    return rows, cols, flags.count("1")


# Markdown links and pictures: [text](target) and ![alt](target).
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def heading_anchors(markdown):
    """The anchors of a Markdown file's headings, as GitHub forms them: lower case, punctuation
    other than hyphens and underscores dropped, blanks turned into hyphens."""
    anchors = set()
    fenced = False
    for line in markdown.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        if fenced or not line.startswith("#"):
            continue
        title = line.lstrip("#").strip().lower()
        anchors.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return anchors


def broken_links(top, readme="README.md"):
    """The links of a README in an unpacked archive that do not resolve inside it."""
    top = os.path.abspath(top)
    with open(os.path.join(top, readme), encoding="utf-8") as f:
        text = f.read()
    broken = []
    for target in LINK.findall(text):
        if re.match(r"[a-z]+:", target):
            broken.append(target + " (outside the archive)")
            continue
        path, _, anchor = target.partition("#")
        full = os.path.normpath(os.path.join(top, os.path.dirname(readme), path))
        if not full.startswith(os.path.normpath(top) + os.sep) or not os.path.isfile(full):
            broken.append(target)
        elif anchor:
            with open(full, encoding="utf-8") as f:
                if anchor not in heading_anchors(f.read()):
                    broken.append(target + " (no such heading)")
    return broken


class DemoRun:
    """One run of an unpacked archive's demo: status, streams and the output files' bytes."""

    def __init__(self, command, demo, env=None):
        result = subprocess.run(command, cwd=demo, capture_output=True, env=env,
                                stdin=subprocess.DEVNULL, timeout=600)
        self.status = result.returncode
        self.stdout = result.stdout
        self.stderr = result.stderr
        self.outputs = {}
        for name in OUTPUTS:
            path = os.path.join(demo, "TEV_test", name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    self.outputs[name] = f.read()


class ArchiveTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="zelk-dist-test-")
        cls.linux_run = None

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def unpack(self, kind):
        """Unpacks an archive into a fresh folder; returns its top folder."""
        path = archive_path(kind)
        if not os.path.isfile(path):
            self.fail("missing %s: run make dist" % path)
        target = tempfile.mkdtemp(dir=self.work.name, prefix=kind + "-")
        if kind == "linux":
            with tarfile.open(path) as archive:
                names = [m.name + ("/" if m.isdir() else "") for m in archive.getmembers()]
                archive.extractall(target, filter="data")
        else:
            with zipfile.ZipFile(path) as archive:
                names = archive.namelist()
                archive.extractall(target)
        self.assertEqual(sorted(names), expected_entries(kind))
        return os.path.join(target, make_dist.top_folder(VERSION, kind))

    def check_outputs(self, run, demo, own_stderr=True):
        """Exit status 0, nothing on the error stream (unless it is shared with Wine's own
        messages), and four complete output files."""
        self.assertEqual(run.status, 0, run.stderr.decode(errors="replace"))
        if own_stderr:
            self.assertEqual(run.stderr, b"")
        else:
            self.assertNotIn(b"zelkrchtest1:", run.stderr)
        self.assertEqual(sorted(run.outputs), sorted(OUTPUTS))
        rows, cols, active = grid_of(demo)
        lines = {}
        for name, data in run.outputs.items():
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertNotIn(b"\r\r", data, name)
            lines[name] = data[:-2].split(b"\r\n")
        # Three header lines and one value per cell; one line per active cell under a header;
        # one count per cell; a header and at least one record per active cell.
        self.assertEqual(len(lines["1946P.RCH"]), 3 + rows * cols)
        self.assertEqual(len(lines["1946P.ACH"]), 1 + active)
        self.assertEqual(len(lines["1946P_zelkrdt.txt"]), rows * cols)
        self.assertGreater(len(lines["QAG_integration.txt"]), 1 + active)
        self.assertEqual({len(line) for line in lines["QAG_integration.txt"]}, {249})

    def run_linux_demo(self):
        """The Linux archive's demo run, once for all tests."""
        if ArchiveTest.linux_run is None:
            top = self.unpack("linux")
            demo = os.path.join(top, "demo")
            ArchiveTest.linux_run = (DemoRun([os.path.join("..", "zelkrchtest1")], demo), top)
        return ArchiveTest.linux_run

    def test_linux_archive_runs_its_demo_from_the_unpacked_folder(self):
        run, top = self.run_linux_demo()
        demo = os.path.join(top, "demo")
        self.check_outputs(run, demo)
        for program in ["zelkrchtest1", "rchmap"]:
            path = os.path.join(top, program)
            self.assertTrue(os.access(path, os.X_OK), program)
            version = subprocess.run([path, "--version"], capture_output=True, text=True)
            self.assertEqual((version.returncode, version.stdout),
                             (0, "%s %s\n" % (program, VERSION)))
        maps = subprocess.run([os.path.join("..", "rchmap")], cwd=demo, capture_output=True,
                              text=True)
        self.assertEqual(maps.returncode, 0, maps.stderr)
        for name in MAPS:
            self.assertTrue(os.path.getsize(os.path.join(demo, "TEV_test", name)) > 0, name)

    def test_windows_archive_runs_its_demo_under_wine(self):
        if not os.path.isfile(archive_path("windows")):
            self.skipTest("no Windows archive (make windows, then make dist)")
        if not wine_found():
            self.skipTest("Wine is not installed")
        top = self.unpack("windows")
        demo = os.path.join(top, "demo")
        # As a user types it in the demo folder: ..\zelkrchtest1.exe
        run = DemoRun([WINE_RUN, "..\\zelkrchtest1.exe"], demo)
        self.check_outputs(run, demo, own_stderr=False)
        linux_run, _ = self.run_linux_demo()
        for name in OUTPUTS:
            self.assertEqual(run.outputs[name], linux_run.outputs[name],
                             "%s differs from the Linux archive's" % name)

    def test_each_readme_is_the_archives_own_and_its_links_resolve_inside_it(self):
        for kind in ["linux", "windows"]:
            if kind == "windows" and not os.path.isfile(archive_path(kind)):
                continue  # made by make dist with the Windows build; the Linux one must be there
            with self.subTest(kind=kind):
                top = self.unpack(kind)
                with open(os.path.join(top, "README.md"), encoding="utf-8") as f:
                    readme = f.read()
                # Not the source README (build instructions), its folder name filled in, and
                # links to be checked.
                self.assertNotIn("apt-get", readme)
                self.assertNotIn("@FOLDER@", readme)
                self.assertIn(make_dist.top_folder(VERSION, kind), readme)
                self.assertGreaterEqual(len(LINK.findall(readme)), 5)
                self.assertEqual(broken_links(top), [])
                for option in ["--modflow6", "--no-diagnostics", "--threads N"]:
                    self.assertIn(option, readme)

    def test_link_check_finds_broken_links(self):
        top = tempfile.mkdtemp(dir=self.work.name, prefix="links-")
        os.makedirs(os.path.join(top, "docs"))
        with open(os.path.join(top, "docs", "guide.md"), "w", encoding="utf-8") as f:
            f.write("# Guide\n\n## 2. The model folder\n\n```\n# not a heading\n```\n")
        with open(os.path.join(top, "README.md"), "w", encoding="utf-8") as f:
            f.write("[ok](docs/guide.md) [ok](docs/guide.md#2-the-model-folder) "
                    "![missing](docs/demo.svg) [anchor](docs/guide.md#3-inputs) "
                    "[fenced](docs/guide.md#not-a-heading) [up](../README.md) "
                    "[web](https://example.org/x)\n")
        self.assertEqual(broken_links(top), [
            "docs/demo.svg", "docs/guide.md#3-inputs (no such heading)",
            "docs/guide.md#not-a-heading (no such heading)", "../README.md",
            "https://example.org/x (outside the archive)"])

    def test_writing_the_archives_again_gives_the_same_bytes(self):
        kinds = [k for k in ["linux", "windows"] if os.path.isfile(archive_path(k))]
        self.assertIn("linux", kinds, "run make dist")
        again = tempfile.mkdtemp(dir=self.work.name, prefix="again-")
        for kind in kinds:
            subprocess.run([sys.executable, "-B", os.path.join(ROOT, "tools", "make_dist.py"),
                            "--only", kind, "--out", again], check=True, stdout=subprocess.DEVNULL)
            name = make_dist.archive_name(VERSION, kind)
            digests = []
            for folder in [os.path.join(ROOT, "dist"), again]:
                with open(os.path.join(folder, name), "rb") as f:
                    digests.append(hashlib.sha256(f.read()).hexdigest())
            self.assertEqual(digests[0], digests[1], name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
