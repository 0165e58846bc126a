"""What a screen reader hears of the program, read as one reads it: from a
process of its own, through AT-SPI on Linux (python3-pyatspi) and through
Microsoft Active Accessibility under Wine (accreader.exe, a client of ours:
tests/support/wine/accreader.c). Run as a script it reads the splash once and writes what it
heard as JSON, so that a server can read it while it holds the program waiting,
or serves readings, one a line asked:

    screenreader.py splash --out FILE --exe PATH [--once]
    screenreader.py splash --out FILE --wine-prefix DIR --accreader EXE --program NAME.exe
    screenreader.py serve --exe PATH
"""
import argparse
import contextlib
import json
import os
import subprocess
import sys
import tempfile
import time

# Each read is of a program that answers between the slices of its waits,
# bounded far above what it takes, however busy the machine.
READ_SECONDS = 60


def _children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def _walk(node, depth=0):
    yield node
    if depth < 20:
        for child in _children(node):
            yield from _walk(child, depth + 1)


def _atspi_app(exe):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for app in _children(desktop):
        with contextlib.suppress(Exception):
            if os.readlink("/proc/%d/exe" % app.get_process_id()) == exe:
                return app
    return None


def atspi_splash(exe):
    """The splash of the program running `exe`: its window's name, and the
    name, role and value of the progress bar in it (the value as a percentage
    of its range, or None where it has no value to read); None when no window
    of the program holds a progress bar."""
    import pyatspi
    app = _atspi_app(exe)
    if app is None:
        return None
    for window in _children(app):
        for node in _walk(window):
            if node.getRole() != pyatspi.ROLE_PROGRESS_BAR:
                continue
            reading = dict(window=window.name, name=node.name, role=node.getRoleName(), percent=None,
                           showing=node.getState().contains(pyatspi.STATE_SHOWING))
            with contextlib.suppress(NotImplementedError):
                value = node.queryValue()
                span = value.maximumValue - value.minimumValue
                if span > 0:
                    reading["percent"] = round(100 * (value.currentValue - value.minimumValue) / span, 3)
            return reading
    return None


def atspi_splash_apart(exe):
    """atspi_splash read by a process of its own, as a screen reader is one:
    no client cache of this process's (where the rig has been reading the
    program's boxes) stands between it and the program."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "heard.json")
        subprocess.run([sys.executable, "-m", "rig.screenreader", "splash", "--out", out, "--exe", exe, "--once"],
                       check=True, timeout=READ_SECONDS + 30)
        with open(out) as f:
            return json.load(f)["reading"]


class SplashReader:
    """A screen reader started early (rig.helper) that reads the splash each
    time it is asked: through AT-SPI (this script's serve mode) or, under
    Wine, through MSAA (accreader.exe splashes). A reading carries the bar's
    value as a whole percentage, "percent"."""

    def __init__(self, exe=None, prefix_env=None, accreader=None, program=None, log=os.devnull):
        from rig.helper import Helper
        if prefix_env is None:
            self.helper = Helper("screen reader", [sys.executable, "-m", "rig.screenreader", "serve", "--exe", exe],
                                 log=log, ready=json.dumps({"ready": True}))
        else:
            from rig.wine import WINE64
            self.helper = Helper("screen reader", [WINE64, os.path.abspath(accreader), "splashes", program],
                                 env=prefix_env, log=log, ready='{"ready":true}')
        self.wine = prefix_env is not None

    def read(self):
        reading = self.helper.ask("splash", READ_SECONDS) or {}
        if self.wine:
            value = reading.get("value") or ""
            reading["percent"] = int(value[:-1]) if value.endswith("%") and value[:-1].isdigit() else None
        elif reading.get("percent") is not None:
            reading["percent"] = round(reading["percent"])
        return reading

    def close(self):
        self.helper.close()


def wine_read(prefix_env, accreader, *arguments, seconds=READ_SECONDS):
    """One answer of accreader.exe run in a prefix (see accreader.c)."""
    from rig.wine import WINE64
    done = subprocess.run([WINE64, os.path.abspath(accreader)] + list(arguments), env=prefix_env,
                          capture_output=True, text=True, timeout=seconds)
    lines = done.stdout.strip().splitlines()
    if not lines:
        raise RuntimeError("accreader %s said nothing (status %d): %s"
                           % (" ".join(arguments), done.returncode, done.stderr[-2000:]))
    return json.loads(lines[-1])


class ValueWatch:
    """accreader.exe watching a program's value-change events, as a screen
    reader does, for the length of a with-block; events() are what it read."""

    def __init__(self, prefix_env, accreader, program, log):
        from rig.wine import WINE64
        self.command = [WINE64, os.path.abspath(accreader), "watch", program]
        self.env = prefix_env
        self.log = log
        self.proc = None
        self.lines = []

    def __enter__(self):
        self.proc = subprocess.Popen(self.command, env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(self.log, "w"), text=True)
        first = self.proc.stdout.readline()
        if json.loads(first or "{}").get("ready") is not True:
            raise RuntimeError("the value watch started with %r" % first)
        return self

    def __exit__(self, *exc):
        # The watch ends when its standard input closes, which communicate does.
        try:
            out, _ = self.proc.communicate(timeout=READ_SECONDS)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, _ = self.proc.communicate()
        self.lines = [json.loads(line) for line in out.splitlines() if line.strip()]

    def events(self):
        return self.lines


def read_splash_until(read, done, seconds):
    """Reads the splash with `read` until `done` says the reading is the one
    waited for, or `seconds` have passed; the last reading (or None)."""
    deadline = time.time() + seconds
    reading = None
    while time.time() < deadline:
        with contextlib.suppress(Exception):
            reading = read()
        if reading is not None and done(reading):
            break
        time.sleep(0.1)
    return reading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["splash", "serve"])
    parser.add_argument("--out")
    parser.add_argument("--exe", help="the program's file, read through AT-SPI")
    parser.add_argument("--wine-prefix", help="read through MSAA under Wine, in this prefix")
    parser.add_argument("--accreader")
    parser.add_argument("--program", help="the program's file name under Wine")
    parser.add_argument("--once", action="store_true", help="one reading, not until a progress bar is found")
    options = parser.parse_args()
    if options.what == "serve":
        # One AT-SPI reading of the splash for every line read.
        print(json.dumps({"ready": True}), flush=True)
        for _ in sys.stdin:
            try:
                reading = atspi_splash(options.exe)
            except Exception as e:  # said to the asker
                reading = dict(failure="%s: %s" % (type(e).__name__, e))
            print(json.dumps(reading), flush=True)
        return 0
    started = time.time()
    try:
        if options.wine_prefix:
            from rig.wine import WinePrefix
            reading = wine_read(WinePrefix(options.wine_prefix).env(), options.accreader, "splash", options.program)
        else:
            reading = (atspi_splash(options.exe) if options.once else
                       read_splash_until(lambda: atspi_splash(options.exe), lambda r: True, READ_SECONDS))
    except Exception as e:  # written down for the test to report
        reading = dict(error="%s: %s" % (type(e).__name__, e))
    with open(options.out, "w") as f:
        json.dump(dict(reading=reading, started=started, ended=time.time()), f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
