#!/usr/bin/python3
"""What scripts/build-windows prints as the program's weight: every placed byte
on the line of a library the program links, the lines adding up to the file's
size, and the file's size next to the bare toolkit program's (bench/bare, built
beside it with the same libraries) within its goal. An archive the table does
not know (a library renamed, a new one linked) would weigh on a line of its
own, "other: ...".

The symbol map also shows the hardening of the code the linker kept: it drops
what nothing calls, so the stack canaries' check and guard, and the run-time's
checked copies, are in the file only because compiled code calls them.

    check_weight.py MAP SYMBOLS EXE BARE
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
RATIO = re.compile(r"^ratio to (\S+), ([0-9,]+) bytes with the same libraries: ([0-9.]+) \(goal <= ([0-9.]+): (met|MISSED)\)$")
# libssp's canary check and guard (-fstack-protector-strong), and checked
# copies (-D_FORTIFY_SOURCE=2), each placed from libssp.
HARDENING = ("__stack_chk_fail", "__stack_chk_guard", "__memcpy_chk")


def placed_from_libssp(symbols):
    """The names of the symbols the symbol map places from libssp."""
    found = set()
    with open(symbols, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4 and fields[-1].startswith("libssp:"):
                found.add(fields[1])
    return found


def main():
    map_file, symbols, exe, bare = sys.argv[1:5]
    output = subprocess.run([sys.executable, EXE_WEIGHT, map_file, symbols, exe, "--bare", bare], check=True,
                            capture_output=True, text=True).stdout
    print(output, end="")
    lines = output.splitlines()
    weights = {m.group(1): int(m.group(2).replace(",", "")) for m in map(LINE.match, lines) if m}
    size = os.path.getsize(exe)
    failures = []
    if sum(weights.values()) != size:
        failures.append("the lines add up to %d bytes, the file has %d" % (sum(weights.values()), size))
    failures += ["weighed apart from the libraries: %s" % name for name in weights if name.startswith("other: ")]
    failures += ["no bytes of %s" % name for name in LINKED if not weights.get(name)]

    ratios = [m for m in map(RATIO.match, lines) if m]
    if len(ratios) != 1:
        failures.append("no line of the size next to the bare program")
    else:
        name, bare_size, ratio, goal, verdict = ratios[0].groups()
        measured = size / os.path.getsize(bare)
        if name != os.path.basename(bare) or int(bare_size.replace(",", "")) != os.path.getsize(bare):
            failures.append("the ratio is to %s of %s bytes, not to %s" % (name, bare_size, bare))
        if abs(float(ratio) - measured) > 0.0005:
            failures.append("the printed ratio %s is not %.3f" % (ratio, measured))
        if measured > float(goal) or verdict != "met":
            failures.append("%d bytes are %.3f times the bare program's %d, more than %s"
                            % (size, measured, os.path.getsize(bare), goal))

    placed = placed_from_libssp(symbols)
    print("placed from libssp: " + ", ".join(sorted(placed)))
    failures += ["%s is not in the file: no code calls it" % name for name in HARDENING if name not in placed]
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
