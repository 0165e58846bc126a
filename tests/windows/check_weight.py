#!/usr/bin/python3
"""What scripts/build-windows prints as the program's weight: every placed byte
on the line of a library the program links, and the lines adding up to the
file's size. An archive the table does not know (a library renamed, a new one
linked) would weigh on a line of its own, "other: ...".

    check_weight.py MAP EXE
"""
import os
import re
import subprocess
import sys

EXE_WEIGHT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "exe-weight")
# What the program links, each of which weighs something.
LINKED = ("libcrypto (OpenSSL)", "libssl (OpenSSL)", "wx core", "wx base", "wx net", "wx xrc", "wx xml",
          "libpng", "expat", "zlib", "libstdc++", "C run-time (mingw-w64, libgcc)", "import tables",
          "our own code", "our embedded files (splash, XRC)", "our resources (icon, manifest, version)")
LINE = re.compile(r"^  (.+?) +([0-9,]+) +[0-9.]+ %$")


def main():
    map_file, exe = sys.argv[1], sys.argv[2]
    output = subprocess.run([sys.executable, EXE_WEIGHT, map_file, exe], check=True, capture_output=True,
                            text=True).stdout
    print(output, end="")
    weights = {m.group(1): int(m.group(2).replace(",", "")) for m in map(LINE.match, output.splitlines()) if m}
    failures = []
    if sum(weights.values()) != os.path.getsize(exe):
        failures.append("the lines add up to %d bytes, the file has %d" % (sum(weights.values()), os.path.getsize(exe)))
    failures += ["weighed apart from the libraries: %s" % name for name in weights if name.startswith("other: ")]
    failures += ["no bytes of %s" % name for name in LINKED if not weights.get(name)]
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
