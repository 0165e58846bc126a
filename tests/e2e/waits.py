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
import concurrent.futures
import os
import subprocess
import sys
import time

import rig.refservice as rs
from rig import cover, desktop, held, helper, pixels, runner, screenreader, splash_picture, wine, workspace
from rig import e2e
from rig.e2e import Checks, check_boxes, check_browser, check_files_wine, report
import cases

PROGRAM = "ACMEVLQDownloader"
NAME = "Tessa Loom is checking for updates"
ROLE_SYSTEM_PROGRESSBAR = 0x30
# What the bar shows in each wait: half before the web service has answered.
PERCENT = {wait: 50 if wait.startswith(held.SERVICE) else 100 for wait in held.WAITS}

# Bounds, each measured from the event it names, with room for a busy machine:
# the splash is drawn again this soon after a window that covered it went
# (without a wait's turns it stays undrawn until the wait ends; the hand looks
# until then, rig.cover),
REPAINT_SECONDS = cover.AFTER_SECONDS[-1]
# and the program has ended this soon after a request that ends the run (were
# the request not taken, the wait would go on to its budget, or to a box).
END_SECONDS = 30.0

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


def hold_in_every_wait(c, ws, servers, result, readers):
    """The held run: in each wait the rows, then on to the next; judged at the end."""
    with helper.Helper("hand", [sys.executable, "-m", "rig.cover", ws.shots], log=ws.log("hand.err")) as hand:
        rows = Rows(c, readers, hand)
        try:
            for wait in held.WAITS:
                servers.reached(wait)
                rows.during(wait, lambda: not result.done())
                servers.release(wait)
        finally:
            for reader in readers:
                reader.close()
    run = result.result()
    rows.judge()
    check_outcome(c, ws, run)
    return run


class Rows:
    """The rows done in each wait that leave the program running. What must
    happen while it is held is done by helpers started before (two screen
    readers and a hand, rig.cover), for the web service's body has 10 s in
    all however busy the machine; what was seen is judged after the run."""

    def __init__(self, c, readers, hand):
        self.c = c
        self.readers = readers
        self.hand = hand
        self.corner = None
        self.seen = []

    def during(self, wait, run_going):
        if self.corner is None:
            # Where the splash stands: it never moves, and the first wait has time.
            self.corner = pixels.Screen(self.hand.ask("shot find-splash")["shot"]).find_splash()
            if not self.c.that(self.corner is not None, "%s: no whole splash on screen while held" % wait):
                return
        x, y = self.corner
        with concurrent.futures.ThreadPoolExecutor(len(self.readers) + 1) as pool:
            readings = [pool.submit(reader.read) for reader in self.readers]
            cover = pool.submit(self.hand.ask, "cover %s %d %d %d %d" % ((wait, x, y) + pixels.SPLASH_SIZE))
            seen = dict(wait=wait, readings=[r.result() for r in readings], cover=cover.result())
        subprocess.run(["xdotool", "mousemove", str(x + 150), str(y + 40), "click", "1",
                        "key", "Escape", "key", "Return", "key", "a"], check=True, timeout=60)
        time.sleep(0.5)
        seen.update(going=run_going(), clicked=self.hand.ask("shot %s-clicked" % wait)["shot"])
        self.seen.append(seen)

    def judge(self):
        width, height = pixels.SPLASH_SIZE
        for seen in self.seen:
            wait, percent, cover = seen["wait"], PERCENT[seen["wait"]], seen["cover"]
            problem = splash_problem(cover["held"], percent)
            self.c.that(problem is None, "%s: the splash while held: %s" % (wait, problem))
            for i, reading in enumerate(seen["readings"], 1):
                self.c.that(reading and reading.get("name") == NAME and reading.get("percent") == percent,
                            "%s: screen reader %d of %d heard %r, expected %r at %d %%"
                            % (wait, i, len(seen["readings"]), reading, NAME, percent))
            # The cover lay over the splash: what comes after is the program's own drawing.
            red = pixels.Screen(cover["covered"]).count((255, 0, 0), self.corner, (width, height))
            self.c.that(red == width * height, "%s: the cover hid %d of the splash's %d pixels"
                        % (wait, red, width * height))
            drawn = [seconds for seconds, shot in cover["after"] if splash_problem(shot, percent) is None]
            self.c.that(drawn and drawn[0] <= REPAINT_SECONDS,
                        "%s: the splash was not drawn again within %.1f s of the cover's going (%s)"
                        % (wait, REPAINT_SECONDS, cover["after"][-1][1]))
            if drawn:
                print("%s: drawn again %.1f s after the cover went" % (wait, drawn[0]))
            self.c.that(seen["going"], "%s: the program ended after a click and keys on its splash" % wait)
            problem = splash_problem(seen["clicked"], percent)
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

    holds = held.WAITS if wait is None else (wait,)
    with held.HeldServers(ws, holds) as servers:
        if wait is None:
            readers = [screenreader.SplashReader(exe=exe, log=ws.log("reader-%d.err" % i)) for i in (1, 2)]
            result = in_background(lambda: runner.run_program(ws, options.binary, PROGRAM, timeout=480))
            run = hold_in_every_wait(c, ws, servers, result, readers)
        else:
            result = in_background(lambda: runner.run_program(ws, options.binary, PROGRAM, timeout=480))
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
    ws, prefix = e2e.wine_workspace(options)
    c = Checks()
    prepare(ws, options.products)
    wait, request = parse(options.case)
    env = prefix.env()

    holds = held.WAITS if wait is None else (wait,)
    prefix.start_server()
    try:
        before = prefix.snapshot()
        with held.HeldServers(ws, holds) as servers:
            if wait is None:
                readers = [screenreader.SplashReader(prefix_env=env, accreader=options.accreader,
                                                     program=PROGRAM + ".exe", log=ws.log("reader-%d.err" % i))
                           for i in (1, 2)]
                result = in_background(lambda: wine.run_program_wine(ws, prefix, options.binary, PROGRAM,
                                                                     options.boxreader, timeout=480))
                run = hold_in_every_wait(c, ws, servers, result, readers)
            else:
                # A reader of windows of its own makes the request: the run's plays the user at the boxes.
                with wine.BoxReader.started(prefix, options.boxreader, env, ws.log("requester.err")) as requester:
                    result = in_background(lambda: wine.run_program_wine(ws, prefix, options.binary, PROGRAM,
                                                                         options.boxreader, timeout=480))
                    servers.reached(wait)
                    found = requester.ask("splash %d %d" % pixels.SPLASH_SIZE)
                    c.that(found["splash"], "no splash window of the program to ask")
                    asked_at = time.time()
                    if found["splash"]:
                        answer = requester.ask({"alt-f4": "altf4", "wm-close": "close", "log-off": "logoff"}[request]
                                               + " " + found["splash"])
                        print("%s: %r" % (request, answer))
                        if request == "log-off":
                            c.that(answer["answers"] and all(a == 1 for a in answer["answers"]),
                                   "the program did not let the session end: %r" % answer)
                    run = result.result()
                check_ended(c, ws, run, wait, request, asked_at)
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
    options = e2e.options(names(LINUX_REQUESTS), ["boxreader", "accreader"], names(WINE_REQUESTS))
    if options.wine:
        return main_wine(options)
    return main_linux(options)


if __name__ == "__main__":
    sys.exit(main())
