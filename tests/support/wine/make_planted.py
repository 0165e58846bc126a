#!/usr/bin/python3
"""Writes the export part of the planted library (planted.c): one export for
every function that any library it is planted as exports, so that whoever
loads it, under whichever of those names, still gets working calls. Each
export jumps through a table that the library fills from the real library of
its own name in System32 when it is loaded.

    make_planted.py OUT_DIR      writes OUT_DIR/planted_exports.c and planted.def

The names come from the mingw-w64 import libraries of the libraries the case
plants (tests/support/program_dlls.py: every one Windows would look for in the
program's folder).
"""
import os
import re
import subprocess
import sys

import program_dlls

TRIPLET = "x86_64-w64-mingw32"


def import_library(stem):
    path = subprocess.run(["%s-gcc-posix" % TRIPLET, "-print-file-name=lib%s.a" % stem], capture_output=True,
                          text=True, check=True).stdout.strip()
    return path if os.path.isabs(path) and os.path.exists(path) else None


def exports(library):
    symbols = subprocess.run(["%s-nm" % TRIPLET, "-g", "--defined-only", library], capture_output=True, text=True,
                             check=True).stdout
    return set(re.findall(r" I __imp_([A-Za-z_][A-Za-z0-9_]*)$", symbols, re.MULTILINE))


def main(out):
    names = set()
    for dll in program_dlls.searched_for():
        library = import_library(os.path.splitext(dll)[0])
        if library:
            names |= exports(library)
    names = sorted(names)
    with open(os.path.join(out, "planted_exports.c"), "w") as f:
        f.write("/* Made by make_planted.py: the planted library's exports. */\n")
        f.write("#include <stddef.h>\n\n")
        f.write("const char* const kPlantedNames[] = {\n")
        f.writelines('    "%s",\n' % name for name in names)
        f.write("};\nconst size_t kPlantedCount = %d;\nvoid* kPlantedTargets[%d];\n\n" % (len(names), len(names)))
        f.write("__asm__(\n    \".text\\n\"\n")
        for i, name in enumerate(names):
            f.write('    ".globl %s\\n%s: jmp *kPlantedTargets+%d(%%rip)\\n"\n' % (name, name, 8 * i))
        f.write(");\n")
    with open(os.path.join(out, "planted.def"), "w") as f:
        f.write("LIBRARY planted.dll\nEXPORTS\n")
        f.writelines("    %s\n" % name for name in names)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
