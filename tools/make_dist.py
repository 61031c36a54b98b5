#!/usr/bin/env python3
"""Writes the release archives of zelkrchtest1 (run by `make dist`).

    dist/zelkrchtest1-VERSION-linux-x86_64.tar.gz
    dist/zelkrchtest1-VERSION-windows-x86_64.zip

Each holds one folder of the archive's name with the two programs, README.md, LICENSE,
docs/user-guide.md (and the picture the README shows) and the demo model folder, ready to run:
unpack, cd demo, run the program from the folder above (../zelkrchtest1 or ..\\zelkrchtest1.exe).
The README is the archive's own, tools/dist/README-linux.md or README-windows.md, with @FOLDER@
replaced by the archive's folder name: the source README's build instructions and links into the
source tree would not serve a user who unpacks an archive.
The demo folder is generated afresh by examples/generate_dataset.py, so its TEV_test folder is
empty and it holds no results of an earlier run.

The programs come from the builds `make dist` runs first: the statically linked Linux build
(preset dist-linux) and the MinGW-w64 cross build (`make windows`):

    build/dist-linux/app/zelkrchtest1      build/windows/app/zelkrchtest1.exe
    build/dist-linux/tools/rchmap          build/windows/tools/rchmap.exe

Identical inputs give identical archive bytes: entries in sorted order, every time stamp set to
SOURCE_DATE_EPOCH when that is set and otherwise to the time of the last commit, owner root,
modes 755 for programs and folders and 644 for other files, no name or time in the gzip header.
The version is the project's VERSION in CMakeLists.txt; the Linux programs must report it.

Usage: make_dist.py [--only linux|windows] [--out DIR]
"""

import argparse
import datetime
import gzip
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Archive kind -> where its programs come from and the names they get in the archive.
PROGRAMS = {
    "linux": {
        "zelkrchtest1": "build/dist-linux/app/zelkrchtest1",
        "rchmap": "build/dist-linux/tools/rchmap",
    },
    "windows": {
        "zelkrchtest1.exe": "build/windows/app/zelkrchtest1.exe",
        "rchmap.exe": "build/windows/tools/rchmap.exe",
    },
}
DOCUMENTS = ["LICENSE", "docs/user-guide.md", "docs/demo_recharge.svg"]
# Archive kind -> the README it gets (as README.md), from the sources.
READMES = {"linux": "tools/dist/README-linux.md", "windows": "tools/dist/README-windows.md"}
FOLDER_MARK = b"@FOLDER@"
DEMO_FOLDER = "demo"

# Zip time stamps cannot go back before 1980.
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01 00:00:00 UTC


def project_version():
    """The VERSION of the project() call in the top-level CMakeLists.txt."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"project\(\s*zelkrchtest1\s+VERSION\s+([0-9]+(?:\.[0-9]+)*)", f.read())
    if not match:
        sys.exit("make_dist: no project(zelkrchtest1 VERSION ...) in CMakeLists.txt")
    return match.group(1)


def archive_name(version, kind):
    """File name of an archive, without the folder."""
    if kind == "linux":
        return "zelkrchtest1-%s-linux-x86_64.tar.gz" % version
    return "zelkrchtest1-%s-windows-x86_64.zip" % version


def top_folder(version, kind):
    """The one folder every entry of an archive lies in."""
    return archive_name(version, kind).removesuffix(".tar.gz").removesuffix(".zip")


def timestamp():
    """Seconds since 1970 given to every entry."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        when = int(os.environ["SOURCE_DATE_EPOCH"])
    else:
        try:
            when = int(subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"],
                                      check=True, capture_output=True, text=True).stdout)
        except (OSError, subprocess.CalledProcessError, ValueError):
            when = EARLIEST_ZIP_TIME  # not a git checkout: a fixed time all the same
    return max(when, EARLIEST_ZIP_TIME)


def check_linux_versions(version):
    """The Linux programs must be built from this version of the sources."""
    for name, path in PROGRAMS["linux"].items():
        result = subprocess.run([os.path.join(ROOT, path), "--version"], capture_output=True,
                                text=True)
        if result.returncode != 0 or result.stdout != "%s %s\n" % (name, version):
            sys.exit("make_dist: %s --version says %r, expected version %s: rebuild it"
                     % (path, result.stdout, version))


def write_readme(kind, version, stage):
    """The archive's README, its folder name filled in, written into the staging folder; returns
    its path there."""
    text = read(os.path.join(ROOT, READMES[kind]))
    path = os.path.join(stage, "README-%s.md" % kind)
    with open(path, "wb") as f:
        f.write(text.replace(FOLDER_MARK, top_folder(version, kind).encode("ascii")))
    return path


def entries(kind, demo, readme):
    """(path in the archive, source file or None for a folder, executable) in archive order:
    sorted by path, so that each folder comes before what it holds."""
    items = [(name, os.path.join(ROOT, path), True) for name, path in PROGRAMS[kind].items()]
    items.append(("README.md", readme, False))
    items += [(name, os.path.join(ROOT, name), False) for name in DOCUMENTS]
    items.append(("docs", None, True))
    for folder, subfolders, files in os.walk(demo):
        relative = os.path.relpath(folder, demo)
        inside = DEMO_FOLDER if relative == "." else DEMO_FOLDER + "/" + relative.replace(os.sep, "/")
        items.append((inside, None, True))
        items += [(inside + "/" + f, os.path.join(folder, f), False) for f in files]
    return sorted(items, key=lambda item: item[0].split("/"))


def check_sources(kinds):
    """Every program and document must be there before anything is written."""
    for kind in kinds:
        for path in list(PROGRAMS[kind].values()) + DOCUMENTS + [READMES[kind]]:
            if not os.path.isfile(os.path.join(ROOT, path)):
                how = {"linux": "cmake --build --preset dist-linux", "windows": "make windows"}
                hint = " (%s)" % how[kind] if path.startswith("build/") else ""
                sys.exit("make_dist: missing %s%s" % (path, hint))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_tar_gz(path, top, items, mtime):
    """A gzip-compressed tar archive in POSIX (pax) format."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for name, source, executable in [(top, None, True)] + [
                (top + "/" + n, s, x) for n, s, x in items]:
            info = tarfile.TarInfo(name)
            info.mtime = mtime
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.mode = 0o755 if executable else 0o644
            if source is None:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                data = read(source)
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
    with open(path, "wb") as raw:
        # No file name and a fixed time in the gzip header.
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9,
                           mtime=mtime) as gz:
            gz.write(buffer.getvalue())


def write_zip(path, top, items, mtime):
    """A zip archive; Unix modes are recorded too, so that unzip on Linux keeps them."""
    date_time = datetime.datetime.fromtimestamp(mtime, datetime.timezone.utc).timetuple()[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name, source, executable in [(top, None, True)] + [
                (top + "/" + n, s, x) for n, s, x in items]:
            if source is None:
                info = zipfile.ZipInfo(name + "/", date_time)
                info.external_attr = (0o40755 << 16) | 0x10  # MS-DOS directory flag
                info.compress_type = zipfile.ZIP_STORED
                data = b""
            else:
                info = zipfile.ZipInfo(name, date_time)
                info.external_attr = (0o100755 if executable else 0o100644) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                data = read(source)
            info.create_system = 3  # Unix, so that the modes above count
            archive.writestr(info, data, compresslevel=9)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--only", choices=sorted(PROGRAMS), help="write one archive only")
    parser.add_argument("--out", default="dist", help="folder of the archives (default: dist)")
    args = parser.parse_args(argv)
    kinds = [args.only] if args.only else ["linux", "windows"]
    out = os.path.join(ROOT, args.out)  # relative to the source tree

    version = project_version()
    check_sources(kinds)
    if "linux" in kinds:
        check_linux_versions(version)
    mtime = timestamp()
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="zelk-dist-") as stage:
        demo = os.path.join(stage, DEMO_FOLDER)
        subprocess.run([sys.executable, "-B", os.path.join(ROOT, "examples", "generate_dataset.py"),
                        "--preset", "demo", "--out", demo, "--quiet"], check=True)
        for kind in kinds:
            items = entries(kind, demo, write_readme(kind, version, stage))
            target = os.path.join(out, archive_name(version, kind))
            partial = target + ".partial"
            writer = write_tar_gz if kind == "linux" else write_zip
            writer(partial, top_folder(version, kind), items, mtime)
            os.replace(partial, target)
            print("wrote %s (%d bytes)" % (os.path.join(args.out, archive_name(version, kind)),
                                           os.path.getsize(target)))


if __name__ == "__main__":
    main()
