#!/usr/bin/python3
"""What a Windows program of ours carries, read from the file itself
(python3-pefile): a 64-bit executable whose every library comes from the
system's own folder, hardened as a downloaded program should be, with its own
version information and its application manifest. VLQDownloader.exe is a GUI
program within its size budget, with its own icon before the toolkit's;
vlqcheck.exe, the check program a support desk runs from the same Downloads
folder, is a console program held to the same rules for its libraries and
hardening. Which one a file is, its name says.

    check_exe.py EXE VERSION
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

import program_dlls

# The most the file may weigh, in bytes: 4.5 MiB.
MAX_SIZE = 4608 * 1024
# Imported libraries that the manifest's assemblies bring, with the assembly.
MANIFEST_DLLS = {"comctl32.dll": "Microsoft.Windows.Common-Controls"}

# Address-space layout randomisation (with relocations, at 64-bit entropy),
# no code run from data, and no per-session folders mapped in for it.
REQUIRED_FLAGS = ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE", "IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA",
                  "IMAGE_DLLCHARACTERISTICS_NX_COMPAT", "IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE")
# Where the names of the libraries Windows has can be read: Wine's own copies.
WINDOWS_LIBRARIES = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"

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


def dll_names_in_text(data):
    """Every library name the file holds as a whole string: a wide one with or
    without ".dll" (how the toolkit names what it loads at run time), a narrow
    one with it. A name is one Windows has a library of."""
    libraries = {name[:-4].lower() for name in os.listdir(WINDOWS_LIBRARIES) if name.endswith(".dll")}
    wide = re.finditer(rb"(?<![\x20-\x7e]\x00)((?:[\x20-\x7e]\x00){3,64})\x00\x00", data)
    narrow = re.finditer(rb"(?<![\x20-\x7e])([\x20-\x7e]{3,64})\x00", data)
    found = set()
    for text, suffix_needed in ([(m.group(1).decode("utf-16-le"), False) for m in wide] +
                                [(m.group(1).decode("ascii"), True) for m in narrow]):
        text = text.lower()
        stem = text[:-4] if text.endswith(".dll") else None if suffix_needed else text
        if stem in libraries:
            found.add(stem + ".dll")
    return found


def delay_imports(pe):
    """The libraries the file loads at their first call, from its delay-import
    directory."""
    return {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", [])}


def check_delay_load_writable(pe, check):
    """At the first call of a delay-loaded library, the run-time's helper
    writes the library's handle and the function's address into the file's
    image: both must be in a writable section, or that call faults."""
    write = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
    for entry in getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []):
        dll = entry.dll.decode()
        slots = [("module handle", entry.struct.phmod, 8),
                 ("address table", entry.struct.pIAT, 8 * max(len(entry.imports), 1))]
        for what, rva, size in slots:
            section = pe.get_section_by_rva(rva)
            check(section is not None and section.contains_rva(rva + size - 1)
                  and section.Characteristics & write,
                  "%s: the %s the delay-load helper writes is not in one writable section" % (dll, what))


def check_libraries(pe, check, windowed):
    """The import tables and the library names in the text against the list
    the program keeps of what it loads (platform/win32/dlls.inc). The check
    program, with no window, imports and delay-loads a part of what the list
    names for the program, from the same places."""
    listed = dict(program_dlls.read())
    imported = sorted({entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT})
    delayed = sorted(delay_imports(pe))
    print("imports: " + ", ".join(imported))
    print("delayed: " + ", ".join(delayed))

    expected = sorted(program_dlls.named(("Known", "Manifest")))
    if windowed:
        check(imported == expected, "imports %s, the list says %s" % (imported, expected))
    else:
        check(set(imported) <= set(expected), "imports %s, which the list does not import"
              % sorted(set(imported) - set(expected)))
    for dll in imported:
        check(dll in program_dlls.KNOWN_DLLS or dll in MANIFEST_DLLS,
              "imports %s, which is no KnownDLL: Windows would look for it in the program's folder first" % dll)
    for dll in program_dlls.named(("Known",)):
        check(dll in program_dlls.KNOWN_DLLS, "the list calls %s a KnownDLL; it is none" % dll)
    for dll in program_dlls.named(("Manifest",)):
        check(dll in MANIFEST_DLLS, "the list says the manifest brings %s; no assembly of it does" % dll)
    expected = sorted(program_dlls.named(("Delayed",)))
    if windowed:
        check(delayed == expected, "delay-loads %s, the list says %s" % (delayed, expected))
    else:
        check(set(delayed) <= set(expected), "delay-loads %s, which the list does not delay"
              % sorted(set(delayed) - set(expected)))

    named = sorted(dll_names_in_text(pe.__data__))
    print("named in the text: " + ", ".join(named))
    unlisted = [dll for dll in named if dll not in listed]
    check(not unlisted, "names libraries the list does not have (loaded by name at run time?): %s"
          % ", ".join(unlisted))


def check_hardening(pe, check):
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    for flag in REQUIRED_FLAGS:
        check(flags & pefile.DLL_CHARACTERISTICS[flag], "%s is not set" % flag)
    check(hasattr(pe, "DIRECTORY_ENTRY_BASERELOC"), "no relocations: the image cannot be placed at random")
    for section in pe.sections:
        writable = section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
        executable = section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
        check(not (writable and executable), "section %s is both writable and executable"
              % section.Name.rstrip(b"\0").decode(errors="replace"))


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


# The programs this checks, by file name: whether it is the windowed program.
PROGRAMS = {"VLQDownloader.exe": True, "vlqcheck.exe": False}


def main():
    exe, version = sys.argv[1], sys.argv[2]
    name = os.path.basename(exe)
    if name not in PROGRAMS:
        sys.exit("check_exe.py: %s is none of %s" % (name, ", ".join(PROGRAMS)))
    windowed = PROGRAMS[name]
    pe = pefile.PE(exe)
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"], "not an x86-64 image")
    check(pe.OPTIONAL_HEADER.Magic == 0x20B, "not PE32+")
    if windowed:
        # What a user downloads: at most 4.5 MB (MiB, as Windows counts file
        # sizes); scripts/exe-weight shows what each library adds.
        size = os.path.getsize(exe)
        check(size <= MAX_SIZE, "%d bytes, more than %d (4.5 MB)" % (size, MAX_SIZE))
        check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
              "not a GUI program (a console window would open with it)")
    else:
        check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"],
              "not a console program (a command prompt would not wait for it, nor show what it prints)")

    check_libraries(pe, check, windowed)
    check_delay_load_writable(pe, check)
    check_hardening(pe, check)

    strings = version_strings(pe)
    for key, expected in (("FileVersion", version), ("ProductVersion", version),
                          ("ProductName", "Tessa Loom"), ("OriginalFilename", name)):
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
        # Both learn the system's own version, not one an old manifest would be told.
        supported = {os_.get("Id").lower() for os_ in root.iterfind(".//compat:supportedOS", NS)}
        check(supported == WINDOWS_7_TO_11, "supported systems: %s" % sorted(supported))
        if windowed:
            controls = [a for a in root.iterfind(".//v1:dependentAssembly/v1:assemblyIdentity", NS)
                        if a.get("name") == "Microsoft.Windows.Common-Controls"]
            check(len(controls) == 1 and controls[0].get("version") == "6.0.0.0", "no common controls 6")
            aware = root.find(".//ws2016:dpiAwareness", NS)
            check(aware is not None and "PerMonitorV2" in aware.text, "not per-monitor DPI aware")

    if windowed:
        failures += icon_failures(pe)

    for failure in failures:
        print("FAIL: " + failure)
    print("%s: %d bytes, %s" % (exe, len(pe.__data__), "ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
