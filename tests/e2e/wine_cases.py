#!/usr/bin/python3
"""The end-to-end cases for the Windows program under Wine: every case of
cases.py, each on the Windows release it names (Windows 10 unless it says
otherwise), and a few that only Windows can pose. What the Linux runs check
that a Wine run cannot is listed here with the reason, and so is any case
that cannot run under Wine.

    wine_cases.py --list             prints the case names (CTest reads them)
    wine_cases.py --not-applicable   prints the checks left out, with reasons
"""
import sys

import cases

# The release Wine reports through RtlGetVersion when a case names none: the
# oldest the program meets on users' machines today, and one that meets every
# update-info file of the reference service but newer-os.ini.
DEFAULT_WINDOWS = "win10"

# What RtlGetVersion reports for each release a case can name: (major, minor,
# service pack). A run whose prefix reports anything else did not pose its case.
RELEASES = {
    "win10": (10, 0, 0),
    "win81": (6, 3, 0),
    "win7": (6, 1, 1),
    "vista": (6, 0, 2),
}

# Cases that only a Windows run can pose: the Windows release is the input.
WINE_ONLY = {
    # update.ini asks for Windows 7 SP1 (6,1,1,64): Vista (6.0 SP2) is too old...
    "wine-os-vista": dict(windows="vista", boxes=[cases.UPGRADE_OS], browser=[], reason="os-too-old"),
    # ...and Windows 7 SP1 (6.1.7601) meets it exactly.
    "wine-os-win7-sp1": dict(windows="win7"),
    # Windows 8.1 is past 6.1 by its minor number alone.
    "wine-os-win81": dict(windows="win81"),
    # Screens at 125, 150, 175 and 200 % (120, 144, 168 and 192 pixels per
    # inch): the program declares itself DPI aware, so it must show the splash
    # at the screen's scale itself, from the artwork made for twice the density.
    "wine-splash-at-125-percent": dict(scale=1.25),
    "wine-splash-at-150-percent": dict(scale=1.5),
    "wine-splash-at-175-percent": dict(scale=1.75),
    "wine-splash-at-200-percent": dict(scale=2),
    # Run from a Downloads folder where someone left a library of every name
    # the program may load, with the loader told to prefer such a file to its
    # own: none may come into the program, and the run goes as always.
    "wine-planted-dlls": dict(plant_dlls=True),
}

# Checks of the Linux runs that mean nothing for the Windows program, and why.
NOT_APPLICABLE = {
    "boxes read through the accessibility tree (AT-SPI)":
        "the Windows program's boxes are Win32 windows, which no AT-SPI bridge shows",
    "files changed, from an strace of the program":
        "under Wine the registry is written by wineserver, not by the program, and the program's own "
        "process opens Wine's libraries and prefix files by the hundred",
    "the registry store under XDG_CONFIG_HOME":
        "Windows keeps HKCU in the prefix's user.reg; the brand is read from there once the "
        "prefix's wineserver has ended",
    "the cases of the program built with a download prefix (cases.py --list-pinned)":
        "the Windows program is built once, without a prefix, and a second pinned exe would cost the "
        "budget a build of its own; the prefix's rule runs under Wine as a table of the unit tests",
    "one GTK program settles the display first":
        "the Windows program draws through Wine's X11 driver, not GTK, so nothing loads Mesa to probe it",
}

# Checks of the Linux runs that take another form under Wine.
ADAPTED = {
    "peak memory below 64 MiB":
        "the process is Wine's loader with Wine's libraries under the program; the bound applies "
        "above the peak of the box reader, a Wine process of ours that has used the window system",
    "box details through the accessibility tree":
        "read by the box reader through the window API: the same texts (statics in dialog order, "
        "joined by a line break) and buttons",
    "no planted library loaded (wine-planted-dlls)":
        "Wine has no KnownDLLs: its own system libraries take what they import from the program's folder "
        "(user32 takes version.dll as the process starts, comctl32 and uxtheme load uxtheme.dll and "
        "msimg32.dll), where on Windows a KnownDLL's imports come from System32; the case fails on a "
        "planted library the program imports or asks for by its own call, and lists the others",
    "no file changed outside the program's folders":
        "drive C: of the case's prefix compared before and after the run: only the temporary "
        "folder may change, and nothing may be left there",
}

# Cases of cases.py whose outcome under Wine differs, and why.
DIFFERS = {
    # Wine's shell hands the browser the URL with its dot segments resolved, as
    # a browser itself would resolve them: the file leads out of the folder.
    # The program hands it on as the check says, unresolved.
    "update-file-climbs-out": dict(browser=["http://%s/elsewhere/VLQSetup.msi" % cases.UPDATE_HOST],
                                   handed_on=cases.CASES["update-file-climbs-out"]["browser"]),
}

# Cases of cases.py that cannot run under Wine, and why.
# (The setup URL is percent-encoded before it goes to the browser, so no
# "%NAME%" reaches ShellExecuteEx, which under Wine expands such names even
# without SEE_MASK_DOENVSUBST: hostile-update-expandable runs here too.)
CANNOT_RUN = {}


def names():
    return [name for name in list(cases.CASES) + list(WINE_ONLY) if name not in CANNOT_RUN]


def case(name):
    if name in CANNOT_RUN:
        raise KeyError("%s cannot run under Wine: %s" % (name, CANNOT_RUN[name]))
    if name in WINE_ONLY:
        settings = dict(cases.DEFAULTS)
        settings.update(WINE_ONLY[name])
    else:
        settings = cases.case(name)
        settings.update(DIFFERS.get(name, {}))
    settings.setdefault("windows", DEFAULT_WINDOWS)
    return settings


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(names()))
        sys.exit(0)
    if sys.argv[1:] == ["--not-applicable"]:
        for check, reason in NOT_APPLICABLE.items():
            print("check  %s: %s" % (check, reason))
        for check, reason in ADAPTED.items():
            print("adapted  %s: %s" % (check, reason))
        for name, reason in CANNOT_RUN.items():
            print("case   %s: %s" % (name, reason))
        sys.exit(0)
    print(__doc__, file=sys.stderr)
    sys.exit(2)
