#!/usr/bin/python3
"""Builds the Windows programs a second time, from a copy of the same sources in
another folder (the cached libraries are shared), and compares each pair of
files byte for byte: the program, and the check program built beside it;
where they differ, says which part of the image does.

    rebuild_and_compare.py SOURCE_ROOT EXE
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

import pefile


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def differences(first, second):
    """Names of the headers and sections whose bytes differ."""
    a, b = pefile.PE(first), pefile.PE(second)
    found = []
    for name in ("TimeDateStamp",):
        if getattr(a.FILE_HEADER, name) != getattr(b.FILE_HEADER, name):
            found.append("file header %s" % name)
    if a.OPTIONAL_HEADER.CheckSum != b.OPTIONAL_HEADER.CheckSum:
        found.append("optional header CheckSum")
    sections_a = {s.Name.rstrip(b"\0").decode(): s.get_data() for s in a.sections}
    sections_b = {s.Name.rstrip(b"\0").decode(): s.get_data() for s in b.sections}
    for name in sorted(set(sections_a) | set(sections_b)):
        da, db = sections_a.get(name), sections_b.get(name)
        if da != db:
            if da is None or db is None:
                found.append("section %s exists in one build only" % name)
                continue
            first_diff = next((i for i in range(min(len(da), len(db))) if da[i] != db[i]), min(len(da), len(db)))
            found.append("section %s (sizes %d and %d, first difference at offset 0x%x)"
                         % (name, len(da), len(db), first_diff))
    return found or ["headers outside the sections"]


def main():
    root, exe = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    files = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           capture_output=True, check=True).stdout.split(b"\0")
    epoch = subprocess.run(["git", "-C", root, "log", "-1", "--format=%ct"], capture_output=True,
                           text=True).stdout.strip() or "0"
    with tempfile.TemporaryDirectory(prefix="tessaloom-rebuild-") as scratch:
        copy = os.path.join(scratch, "another", "checkout")
        for name in filter(None, files):
            source = os.path.join(root, name.decode())
            if os.path.isfile(source):
                target = os.path.join(copy, name.decode())
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy2(source, target)
        # Compiled afresh: no object comes out of a compiler cache.
        env = dict(os.environ, SOURCE_DATE_EPOCH=epoch, CCACHE_DISABLE="1",
                   TESSALOOM_MSW_BUILD_DIR=os.path.join(scratch, "elsewhere", "build"))
        subprocess.run(["bash", "scripts/build-windows"], cwd=copy, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        status = 0
        for name in (os.path.basename(exe), "vlqcheck.exe"):
            built = os.path.join(os.path.dirname(exe), name)
            rebuilt = os.path.join(copy, "dist", name)
            first, second = sha256(built), sha256(rebuilt)
            print("%s  %s\n%s  %s (rebuilt in another folder)" % (first, built, second, rebuilt))
            if first == second:
                print("identical")
                continue
            status = 1
            for difference in differences(built, rebuilt):
                print("DIFFERS: " + difference)
        return status

if __name__ == "__main__":
    sys.exit(main())
