#!/usr/bin/python3
"""Cross-checks our PE version reader against Debian's pefile, an independent parser.

Usage: pefile_crosscheck.py PRINT_FILE_VERSION FIXTURE_DIR

For every fixture (and, when Wine is installed, every Wine program, which come
from another resource compiler) two things must agree:
  - the version block: our GetFileVersionInfo copy against the bytes pefile
    finds through the resource directory (RT_VERSION, first name, first
    language), cut to the root node's length;
  - the FileVersion text: ours against pefile's string table, where pefile can
    answer. pefile keeps one string table and one translation pair per file, so
    files whose translation table lists several languages are compared at the
    block level only (which language counts is covered by the unit tests).
"""

import glob
import os
import struct
import subprocess
import sys

import pefile

RT_VERSION = 16
WINE_PROGRAMS = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.exe"


def pefile_view(path):
    """(block bytes or b'', FileVersion text or None when pefile cannot tell)."""
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    block = b""
    resources = pe.DIRECTORY_ENTRY_RESOURCE.entries if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE") else []
    for entry in resources:
        if entry.id == RT_VERSION:
            data = entry.directory.entries[0].directory.entries[0].data.struct
            raw = pe.get_data(data.OffsetToData, data.Size)
            (length,) = struct.unpack_from("<H", raw, 0)
            block = raw[:length]
            break
    if not block:
        return b"", ""

    tables = {}
    translation = None
    for info in getattr(pe, "FileInfo", []):
        for item in info:
            for table in getattr(item, "StringTable", []):
                tables[table.LangID.decode().upper()] = table.entries
            for var in getattr(item, "Var", []):
                if var.ValueLength != 4:
                    return block, None  # several languages: pefile keeps only one of them
                translation = next(iter(var.entry.values()))
    if translation is None:
        return block, None
    language, code_page = (int(x, 16) for x in translation.split())
    entries = {k.decode().lower(): v for k, v in tables.get("%04X%04X" % (language, code_page), {}).items()}
    return block, entries.get("fileversion", b"").decode("utf-8")


def ours(tool, paths, *options):
    out = subprocess.run([tool, *options, *paths], check=True, capture_output=True, text=True).stdout
    lines = out.split("\n")
    assert len(lines) == len(paths) + 1 and lines[-1] == "", "tool printed %d lines for %d files" % (len(lines) - 1, len(paths))
    return lines[:-1]


def main():
    tool, fixture_dir = sys.argv[1], sys.argv[2]
    fixtures = sorted(glob.glob(os.path.join(fixture_dir, "*.exe")))
    if not fixtures:
        print("no fixtures in", fixture_dir)
        return 1
    paths = fixtures + sorted(glob.glob(WINE_PROGRAMS))

    texts = ours(tool, paths)
    blocks = ours(tool, paths, "--block")
    failures = 0
    compared_texts = 0
    with_version = 0
    for path, text, block_hex in zip(paths, texts, blocks):
        block, version = pefile_view(path)
        if block.hex() != block_hex:
            print("BLOCK MISMATCH", path, "pefile:", len(block), "bytes, ours:", len(block_hex) // 2, "bytes")
            failures += 1
        if block:
            with_version += 1
        if version is not None:
            compared_texts += 1
            if version != text:
                print("TEXT MISMATCH", path, "pefile: %r ours: %r" % (version, text))
                failures += 1
    print("%d files, %d with a version block, %d texts compared, %d mismatches"
          % (len(paths), with_version, compared_texts, failures))
    # Every fixture but the one without a version resource must carry a block.
    expected_blocks = sum(1 for f in fixtures if not os.path.basename(f).startswith("none"))
    fixture_blocks = sum(1 for f, b in zip(paths, blocks) if f in fixtures and b)
    if fixture_blocks != expected_blocks:
        print("expected %d fixtures with a version block, found %d" % (expected_blocks, fixture_blocks))
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
