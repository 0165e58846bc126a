#!/usr/bin/python3
"""The built program held in each of its network waits (rig.held) while the
user's desktop goes on around it: the splash stays drawn when a window that
covered it goes, a click and keys on it change nothing, two screen readers
read it at once, and a request to close it, or the end of the session, ends
the run at once: no box, nothing handed to the browser, nothing left behind,
exit status as in every run.

    waits.py --list            the cases on Linux (CTest reads them)
    waits.py --list-wine       the cases under Wine
    waits.py --case NAME --binary PATH --products DIR
    waits.py --wine --case NAME --binary EXE --products DIR --template PREFIX
             --boxreader EXE --accreader EXE

"held-in-every-wait" is one run held in each of the six waits in turn, the
rows that leave it running done in each, and then let go to its outcome: a
newer setup. Each case "<wait>-<request>" is a run of its own, held in that
wait until the request ends it.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import time

import rig.refservice as rs
from rig import desktop, held, pixels, runner, screenreader, wine, workspace
import splash_picture
from run_case import Checks, check_boxes, check_browser, check_files_wine, report
import cases

PROGRAM = "ACMEVLQDownloader"
NAME = "Tessa Loom is checking for updates"
ROLE_SYSTEM_PROGRESSBAR = 0x30
# What the bar shows in each wait: half before the web service has answered.
PERCENT = {wait: 50 if wait.startswith(held.SERVICE) else 100 for wait in held.WAITS}

# Bounds, each measured from the event it names:
# the splash is drawn again this soon after a window that covered it went,
REPAINT_SECONDS = 3.0
# and the program has ended this soon after a request that ends the run.
END_SECONDS = 10.0

# The requests that end a run, and the builds that can make them.
LINUX_REQUESTS = ("asked-to-close",)
WINE_REQUESTS = ("alt-f4", "wm-close", "log-off")
HELD = "held-in-every-wait"


def names(requests):
    return [HELD] + ["%s-%s" % (wait, request) for wait in held.WAITS for request in requests]


def parse(name):
    """(wait, request) of an ending case; (None, None) for the held one."""
    if name == HELD:
        return None, None
    for wait in held.WAITS:
        if name.startswith(wait + "-"):
            return wait, name[len(wait) + 1:]
    raise KeyError(name)


def in_background(function):
    return concurrent.futures.ThreadPoolExecutor(1).submit(function)


def splash_problem(shot, percent):
    """What is wrong with the splash in the screenshot `shot` (None: it is
    there whole, its picture as drawn and its bar at `percent`)."""
    screen = pixels.Screen(shot)
    corner = screen.find_splash()
    if corner is None:
        return "no whole splash on screen (%s)" % shot
    differing = splash_picture.plain_at_one(screen, corner)
    if differing:
        return "%d pixels of the picture differ from it (%s)" % (differing, shot)
    fill = screen.splash_fill(corner)
    if fill != pixels.SplashLayout(1).fill(percent):
        return "the bar shows %r pixels of fill, not %d %% (%s)" % (fill, percent, shot)
    return None


def splash_corner(ws):
    screen = pixels.Screen(desktop.screenshot(os.path.join(ws.shots, "find-splash.png")))
    return screen.find_splash()


class Rows:
    """The rows done in a wait that leave the program running."""

    def __init__(self, c, ws, read_twice):
        self.c = c
        self.ws = ws
        self.read_twice = read_twice  # the splash read by two screen readers at once

    def all(self, wait, run_going):
        percent = PERCENT[wait]
        shot = desktop.screenshot(os.path.join(self.ws.shots, "%s-held.png" % wait))
        problem = splash_problem(shot, percent)
        if not self.c.that(problem is None, "%s: the splash while held: %s" % (wait, problem)):
            return
        self.screen_readers(wait, percent)
        self.repaint(wait, percent)
        self.input(wait, percent, run_going)

    def screen_readers(self, wait, percent):
        readings = self.read_twice()
        for i, reading in enumerate(readings, 1):
            self.c.that(reading and reading.get("name") == NAME and reading.get("percent") == percent,
                        "%s: screen reader %d of 2 heard %r, expected %r at %d %%" % (wait, i, reading, NAME, percent))

    def repaint(self, wait, percent):
        corner = splash_corner(self.ws)
        if not self.c.that(corner is not None, "%s: no splash to cover" % wait):
            return
        width, height = pixels.SPLASH_SIZE
        covered = os.path.join(self.ws.shots, "%s-covered.png" % wait)
        done = subprocess.run([sys.executable, "-m", "rig.cover", str(corner[0]), str(corner[1]), str(width),
                               str(height), "400", covered], capture_output=True, text=True, timeout=30)
        gone = float(done.stdout.split()[-1])
        # The cover lay over the splash: what comes next is the program's own drawing.
        red = pixels.Screen(covered).count((255, 0, 0), corner, (width, height))
        self.c.that(red == width * height, "%s: the cover hid %d of the splash's %d pixels" % (wait, red, width * height))
        problem = "not looked at"
        while True:
            shot = desktop.screenshot(os.path.join(self.ws.shots, "%s-uncovered.png" % wait))
            problem = splash_problem(shot, percent)
            if problem is None or time.time() > gone + REPAINT_SECONDS:
                break
            time.sleep(0.1)
        self.c.that(problem is None, "%s: %.1f s after the cover went the splash was not drawn again: %s"
                    % (wait, REPAINT_SECONDS, problem))

    def input(self, wait, percent, run_going):
        corner = splash_corner(self.ws)
        if not self.c.that(corner is not None, "%s: no splash to click" % wait):
            return
        subprocess.run(["xdotool", "mousemove", str(corner[0] + 150), str(corner[1] + 40), "click", "1",
                        "key", "Escape", "key", "Return", "key", "a"], check=True, timeout=30)
        time.sleep(0.5)
        self.c.that(run_going(), "%s: the program ended after a click and keys on its splash" % wait)
        shot = desktop.screenshot(os.path.join(self.ws.shots, "%s-clicked.png" % wait))
        problem = splash_problem(shot, percent)
        self.c.that(problem is None, "%s: after a click and keys: %s" % (wait, problem))


def check_ended(c, ws, run, wait, request, asked_at):
    """A run ended by a request in a wait: at once, quietly, as every run ends."""
    c.that(run.status == 255, "exit status %r, expected 255" % run.status)
    c.that(run.boxes == [], "boxes after the run was ended: %r" % [b.text for b in run.boxes])
    c.that(run.exited_at - asked_at <= END_SECONDS,
           "the program ended %.1f s after the %s request in its %s wait, expected within %.0f s"
           % (run.exited_at - asked_at, request, wait, END_SECONDS))
    record = desktop.read_browser_record(ws, 1.0)
    c.that(record is None, "the browser was handed %r" % (record,))


def prepare(ws, products):
    rs.install_product(ws, os.path.join(products, "tarnwick-5.1.exe"))
    desktop.install_browser_handler(ws)


def check_outcome(c, ws, run):
    """The held run, let go, ends as a run with a newer setup ends."""
    c.that(run.status == 255, "exit status %r, expected 255" % run.status)
    check_boxes(c, [cases.FINAL], run, ws)
    check_browser(c, dict(browser=[cases.SETUP_URL]), run, ws)


# Linux: AT-SPI, the window manager's close.

def program_pid(exe):
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == exe:
                    return int(entry)
            except OSError:
                pass
    return None


def splash_window(exe):
    pid = program_pid(exe)
    found = [w for w in desktop.visible_windows(pid) if (w[1], w[2]) == pixels.SPLASH_SIZE] if pid else []
    return found[0][0] if found else None


def main_linux(options):
    ws = workspace.Workspace()
    c = Checks()
    prepare(ws, options.products)
    exe = os.path.join(ws.bin, PROGRAM)
    wait, request = parse(options.case)

    def read_twice():
        outs = [ws.log("heard-%d.json" % i) for i in (1, 2)]
        readers = [subprocess.Popen([sys.executable, "-m", "rig.screenreader", "splash", "--out", out, "--exe", exe])
                   for out in outs]
        for reader in readers:
            reader.wait(screenreader.READ_SECONDS + 10)
        readings = []
        for out in outs:
            with open(out) as f:
                heard = json.load(f)["reading"] or {}
            if heard.get("percent") is not None:
                heard["percent"] = round(heard["percent"])
            readings.append(heard)
        return readings

    holds = held.WAITS if wait is None else (wait,)
    with held.HeldServers(ws, holds) as servers:
        result = in_background(lambda: runner.run_program(ws, options.binary, PROGRAM, timeout=120))
        if wait is None:
            rows = Rows(c, ws, read_twice)
            for each in held.WAITS:
                servers.reached(each)
                rows.all(each, lambda: not result.done())
                servers.release(each)
            run = result.result()
            check_outcome(c, ws, run)
        else:
            servers.reached(wait)
            window = splash_window(exe)
            c.that(window is not None, "no splash window of the program to close")
            asked_at = time.time()
            if window:
                desktop.ask_to_close(window)
            run = result.result()
            check_ended(c, ws, run, wait, request, asked_at)
    leftovers = os.listdir(ws.program_tmp)
    c.that(leftovers == [], "files left in the temporary folder: %r" % leftovers)
    brand = workspace.registry_value(ws, r"Software\R9Solutions\General Information", "TarnwickWebBrand")
    c.that(brand == "ACME", "stored brand %r, expected 'ACME'" % brand)
    print("case %s: exit status %s, %.1f s" % (options.case, run.status, run.ended_at - run.started_at))
    return report(c, run)


# Under Wine: MSAA, and the requests Windows makes.

def main_wine(options):
    ws = workspace.Workspace()
    c = Checks()
    template = wine.WinePrefix(options.template)
    prefix = template.copy_to(os.path.join(ws.root, "wineprefix"))
    ws.programfiles = prefix.program_files()
    prepare(ws, options.products)
    wait, request = parse(options.case)
    env = prefix.env()

    def read_twice():
        readings = list(concurrent.futures.ThreadPoolExecutor(2).map(
            lambda _: screenreader.wine_read(env, options.accreader, "splash", PROGRAM + ".exe"), range(2)))
        for reading in readings:
            value = reading.get("value", "")
            reading["percent"] = int(value[:-1]) if value.endswith("%") and value[:-1].isdigit() else None
            c.that(reading.get("role") == ROLE_SYSTEM_PROGRESSBAR, "a screen reader heard the role %r" % reading.get("role"))
        return readings

    holds = held.WAITS if wait is None else (wait,)
    prefix.start_server()
    try:
        before = prefix.snapshot()
        # A second reader of windows of ours, for the requests: the first plays the user at the boxes.
        requester = wine.BoxReader.started(prefix, options.boxreader, env, ws.log("requester.err"))
        try:
            with held.HeldServers(ws, holds) as servers:
                result = in_background(lambda: wine.run_program_wine(ws, prefix, options.binary, PROGRAM,
                                                                     options.boxreader, timeout=120))
                if wait is None:
                    rows = Rows(c, ws, read_twice)
                    for each in held.WAITS:
                        servers.reached(each)
                        rows.all(each, lambda: not result.done())
                        servers.release(each)
                    run = result.result()
                    check_outcome(c, ws, run)
                else:
                    servers.reached(wait)
                    found = requester.ask("splash %d %d" % pixels.SPLASH_SIZE, 10)
                    c.that(found["splash"], "no splash window of the program to ask")
                    asked_at = time.time()
                    if found["splash"]:
                        answer = requester.ask({"alt-f4": "altf4", "wm-close": "close", "log-off": "logoff"}[request]
                                               + " " + found["splash"], 30)
                        print("%s: %r" % (request, answer))
                        if request == "log-off":
                            c.that(answer["answers"] and all(a == 1 for a in answer["answers"]),
                                   "the program did not let the session end: %r" % answer)
                    run = result.result()
                    check_ended(c, ws, run, wait, request, asked_at)
        finally:
            requester.close()
        after = prefix.snapshot()
    finally:
        prefix.stop_server()
    check_files_wine(c, prefix, before, after, prefix.temp_folder())
    brand = prefix.user_value(r"Software\R9Solutions\General Information", "TarnwickWebBrand")
    c.that(brand == "ACME", "stored brand %r, expected 'ACME'" % brand)
    print("case %s under Wine: exit status %s, %.1f s" % (options.case, run.status, run.ended_at - run.started_at))
    return report(c, run)


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(names(LINUX_REQUESTS)))
        return 0
    if sys.argv[1:] == ["--list-wine"]:
        print(";".join(names(WINE_REQUESTS)))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--products", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--template")
    parser.add_argument("--boxreader")
    parser.add_argument("--accreader")
    options = parser.parse_args()
    workspace.leave_cleanly_on_terminate()
    if options.case not in names(WINE_REQUESTS if options.wine else LINUX_REQUESTS):
        parser.error("no such case: %s" % options.case)
    if options.wine:
        if not (options.template and options.boxreader and options.accreader):
            parser.error("--wine needs --template, --boxreader and --accreader")
        return main_wine(options)
    return main_linux(options)


if __name__ == "__main__":
    sys.exit(main())
