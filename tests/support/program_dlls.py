"""The libraries the Windows program may load, and how each comes in, as
platform/win32/dlls.inc lists them (the program reads the same file)."""
import os
import re

LIST = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                     "platform", "win32", "dlls.inc"))
ARRIVALS = ("Known", "Manifest", "Delayed", "RunTime", "Present")

# The KnownDLLs of Windows 10 and 11 (HKLM\SYSTEM\CurrentControlSet\Control\
# Session Manager\KnownDLLs): Windows takes these, and the libraries they
# import, from System32 and nowhere else. Any other library would be searched
# for in the program's folder first, where a download may have left one.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll", "gdi32.dll",
    "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll",
    "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}
_ENTRY = re.compile(r'^TESSALOOM_DLL\("([^"]+)", (\w+)\)$')


def read(path=LIST):
    """[(lower-case name, arrival)] in the list's order."""
    entries = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            match = _ENTRY.match(line)
            if not match or match.group(2) not in ARRIVALS:
                raise ValueError("%s:%d: not an entry: %s" % (path, number, line))
            entries.append((match.group(1).lower(), match.group(2)))
    return entries


def named(arrivals, path=LIST):
    """The names of the libraries that come in one of `arrivals`."""
    return [name for name, arrival in read(path) if arrival in arrivals]


def searched_for():
    """The libraries the program may load that Windows would look for in the
    program's folder and the current folder if nothing restricted the search:
    every one but the KnownDLLs and those already in every process."""
    return [name for name, arrival in read() if arrival != "Present" and name not in KNOWN_DLLS]
