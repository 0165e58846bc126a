#!/usr/bin/python3
"""What the Windows program carries, read from the file itself (python3-pefile):
a 64-bit GUI executable that imports system libraries only, its own version
information, its application manifest, and its own icon before the toolkit's.

    check_exe.py EXE VERSION
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

# Libraries every Windows from 7 on has in its system folder. Anything else
# (the compiler's run-time, the toolkit or TLS library as DLLs) would have to
# travel beside the program, and a single downloaded file could not start.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "gdi32.dll",
    "gdiplus.dll", "imm32.dll", "kernel32.dll", "msimg32.dll", "msvcrt.dll", "ole32.dll",
    "oleacc.dll", "oleaut32.dll", "rpcrt4.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "usp10.dll", "uxtheme.dll", "version.dll", "winmm.dll", "winspool.drv", "ws2_32.dll",
    "wsock32.dll", "uuid.dll", "dwmapi.dll", "iphlpapi.dll",
}
WINDOWS_7_TO_11 = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}
# The icon the program is built with (drawn by res/render-icon).
ICON_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res", "VLQDownloader.ico")
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
NS = {
    "v1": "urn:schemas-microsoft-com:asm.v1",
    "v3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def manifest(pe):
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]:
            data = kind.directory.entries[0].directory.entries[0].data.struct
            return pe.get_data(data.OffsetToData, data.Size)
    return None


def resource_entries(pe, kind):
    """The entries of one resource type, in the directory's order."""
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == kind:
            return entry.directory.entries
    return []


def resource_data(pe, entry):
    data = entry.directory.entries[0].data.struct
    return pe.get_data(data.OffsetToData, data.Size)


def icon_file_images(path):
    """{size: image bytes} of an .ico file (ICONDIR, ICONDIRENTRY...)."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<HHH", data)[2]
    images = {}
    for i in range(count):
        width, _, _, _, _, _, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[width or 256] = data[offset:offset + length]
    return images


def icon_failures(pe):
    """Windows shows a file's first icon group wherever it shows the program
    (Explorer, a browser's downloads, the taskbar): it must be ours, at every
    size Windows asks for, not the toolkit's stock one."""
    groups = resource_entries(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    if not groups:
        return ["no icon group"]
    first = groups[0]
    name = str(first.name) if first.name is not None else "#%d" % first.id
    print("icon groups: " + ", ".join(str(g.name) if g.name is not None else "#%d" % g.id for g in groups))
    failures = []
    if name != "APPICON":
        failures.append("the first icon group is %s, not the program's APPICON" % name)
    group = resource_data(pe, first)
    reserved, kind, count = struct.unpack_from("<HHH", group)
    if (reserved, kind) != (0, 1):
        return failures + ["icon group %s is not an icon directory" % name]
    images = {}
    for i in range(count):
        width, height, _, _, _, bits, length, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        found = [e for e in resource_entries(pe, pefile.RESOURCE_TYPE["RT_ICON"]) if e.id == icon_id]
        if not found:
            failures.append("icon group %s names image #%d, which is missing" % (name, icon_id))
            continue
        data = resource_data(pe, found[0])
        if len(data) != length:
            failures.append("image #%d: %d bytes, its group says %d" % (icon_id, len(data), length))
        images[width or 256] = data
    if sorted(images) != ICON_SIZES or count != len(ICON_SIZES):
        failures.append("icon sizes %s, expected %s" % (sorted(images), ICON_SIZES))
    for size, data in sorted(images.items()):
        if size == 256:
            if not data.startswith(PNG_SIGNATURE):
                failures.append("the 256-pixel icon is not PNG-compressed")
        else:
            header = struct.unpack_from("<IiiHH", data) if len(data) >= 14 else None
            if header != (40, size, 2 * size, 1, 32):
                failures.append("the %d-pixel icon is not a 32-bit bitmap with alpha: %s" % (size, header))
    if images != icon_file_images(ICON_FILE):
        failures.append("the icon's images differ from %s" % os.path.normpath(ICON_FILE))
    return failures


def main():
    exe, version = sys.argv[1], sys.argv[2]
    pe = pefile.PE(exe)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    # What a user downloads: at most 6 MB (MiB, as Windows counts file sizes).
    size = os.path.getsize(exe)
    check(size <= 6 * 1024 * 1024, "%d bytes, more than 6 MB" % size)
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"], "not an x86-64 image")
    check(pe.OPTIONAL_HEADER.Magic == 0x20B, "not PE32+")
    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
          "not a GUI program (a console window would open with it)")

    imported = sorted({entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT})
    foreign = [dll for dll in imported if dll not in SYSTEM_DLLS]
    check(not foreign, "imports libraries Windows does not have: %s" % ", ".join(foreign))
    print("imports: " + ", ".join(imported))

    strings = version_strings(pe)
    for key, expected in (("FileVersion", version), ("ProductVersion", version),
                          ("ProductName", "Tessa Loom"), ("OriginalFilename", "VLQDownloader.exe")):
        check(strings.get(key) == expected, "version information %s: %r, expected %r"
              % (key, strings.get(key), expected))
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = [int(part) for part in version.split(".")] + [0]
    expected_ms = numbers[0] << 16 | numbers[1]
    expected_ls = numbers[2] << 16 | numbers[3]
    check((fixed.FileVersionMS, fixed.FileVersionLS) == (expected_ms, expected_ls),
          "fixed file version does not match %s" % version)

    text = manifest(pe)
    check(text is not None, "no application manifest")
    if text is not None:
        root = ET.fromstring(text)
        level = root.find(".//v3:requestedExecutionLevel", NS)
        check(level is not None and level.get("level") == "asInvoker", "not asInvoker")
        controls = [a for a in root.iterfind(".//v1:dependentAssembly/v1:assemblyIdentity", NS)
                    if a.get("name") == "Microsoft.Windows.Common-Controls"]
        check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0", "no common controls 6")
        supported = {os_.get("Id").lower() for os_ in root.iterfind(".//compat:supportedOS", NS)}
        check(supported == WINDOWS_7_TO_11, "supported systems: %s" % sorted(supported))
        aware = root.find(".//ws2016:dpiAwareness", NS)
        check(aware is not None and "PerMonitorV2" in aware.text, "not per-monitor DPI aware")

    failures += icon_failures(pe)

    for failure in failures:
        print("FAIL: " + failure)
    print("%s: %d bytes, %s" % (exe, len(pe.__data__), "ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
