#!/usr/bin/python3
"""What a person who cannot see the screen hears of a run: the splash read as
a screen reader reads it, from a process of its own, while a server holds the
program waiting (rig.held; it answers from its one thread, between the slices
of its waits), and the box that follows. Through AT-SPI on Linux, through Microsoft
Active Accessibility under Wine (tests/support/wine/accreader.c), where the
value-change events a screen reader announces are read too.

    accessibility.py --list            prints the case names (CTest reads them)
    accessibility.py --case NAME --binary PATH --products DIR
    accessibility.py --wine --case NAME --binary EXE --products DIR --template PREFIX
                     --boxreader EXE --accreader EXE
"""
import concurrent.futures
import os
import sys

import rig.refservice as rs
from rig import desktop, held, runner, screenreader, wine, workspace
import cases
from rig import e2e
from rig.e2e import Checks, check_boxes, check_browser, report

# What the splash says it is: the program's display name and what it does.
NAME = "Tessa Loom is checking for updates"
# Microsoft Active Accessibility's role of a progress bar (oleacc.h).
ROLE_SYSTEM_PROGRESSBAR = 0x30
PROGRAM = "ACMEVLQDownloader"

CASES = {
    # The web service holds its reply (the program waits for its head) until
    # the splash has been read: 50 %.
    "splash-while-the-service-holds": dict(held="service-head", percent=50),
    # The update server holds the update-info file: 100 %.
    "splash-while-the-update-file-is-held": dict(held="update-head", percent=100),
}


def in_background(function):
    """Runs `function` on a thread of its own; result() waits for what it returns."""
    return concurrent.futures.ThreadPoolExecutor(1).submit(function)


def read_while_held(servers, settings, read):
    """The splash as `read` hears it while the servers hold the program in the
    case's wait, at the case's percentage; then the program is let go on."""
    servers.reached(settings["held"])
    try:
        return screenreader.read_splash_until(read, lambda r: r.get("percent") == settings["percent"],
                                              screenreader.READ_SECONDS)
    finally:
        servers.release(settings["held"])


def check_splash(c, reading, settings, platform_checks):
    percent = settings["percent"]
    if not c.that(reading is not None, "at %d %%: no window of the program was read as a progress bar" % percent):
        return
    if not c.that("error" not in reading, "at %d %%: the splash could not be read: %s" % (percent, reading.get("error"))):
        return
    c.that(reading["name"] == NAME, "at %d %%: the splash's name is %r, expected %r" % (percent, reading["name"], NAME))
    platform_checks(c, reading, percent)


def check_run(c, run, ws):
    """The run went on as it does without a screen reader: a newer setup."""
    c.that(run.status == 255, "exit status %r, expected 255" % run.status)
    check_boxes(c, [cases.FINAL], run, ws)
    check_browser(c, dict(browser=[cases.SETUP_URL]), run, ws)


def prepare(ws, products):
    rs.install_product(ws, os.path.join(products, "tarnwick-5.1.exe"))
    desktop.install_browser_handler(ws)


# Linux: AT-SPI.

def atspi_checks(c, reading, percent):
    c.that(reading["role"] == "progress bar",
           "at %d %%: the splash's role is %r, expected progress bar" % (percent, reading["role"]))
    c.that(reading["percent"] == percent,
           "at %d %%: the splash's value reads %r %%, expected %d %%" % (percent, reading["percent"], percent))
    c.that(reading["showing"], "at %d %%: the splash's progress bar is not showing" % percent)
    c.that(reading["window"] == NAME,
           "at %d %%: the splash's window is named %r, expected %r" % (percent, reading["window"], NAME))


def main_linux(options, settings):
    ws = workspace.Workspace()
    c = Checks()
    prepare(ws, options.products)
    exe = os.path.join(ws.bin, PROGRAM)
    with held.HeldServers(ws, (settings["held"],)) as servers:
        result = in_background(lambda: runner.run_program(ws, options.binary, PROGRAM))
        reading = read_while_held(servers, settings, lambda: screenreader.atspi_splash_apart(exe))
        run = result.result()
    print("heard at %d %%: %r" % (settings["percent"], reading))
    check_splash(c, reading, settings, atspi_checks)
    check_run(c, run, ws)
    return report(c, run)


# Under Wine: Microsoft Active Accessibility.

def msaa_checks(c, reading, percent):
    c.that(reading["role"] == ROLE_SYSTEM_PROGRESSBAR,
           "at %d %%: the splash's role is %r, expected ROLE_SYSTEM_PROGRESSBAR (%d)"
           % (percent, reading["role"], ROLE_SYSTEM_PROGRESSBAR))
    c.that(reading["value"] == "%d%%" % percent,
           "at %d %%: the splash's value reads %r, expected %r" % (percent, reading["value"], "%d%%" % percent))


def check_value_events(c, events, percent):
    """Each change of the bar, to 50 % and then to 100 %, raised
    EVENT_OBJECT_VALUECHANGE. The event of the change to `percent`, after
    which the program waits, is read from the event as a screen reader reads
    it: the splash's name, its role and that value. (A screen reader reads the
    object when it comes to the event: the other change's may find the splash
    gone, or past that value.)"""
    if not c.that(len(events) == 2, "%d value-change events, expected one for each change: %r"
                  % (len(events), events)):
        return
    event = events[[50, 100].index(percent)]
    heard = (event["name"], event["role"], event["value"])
    expected = (NAME, ROLE_SYSTEM_PROGRESSBAR, "%d%%" % percent)
    c.that(heard == expected, "the value-change event to %d %% reads %r, expected %r" % (percent, heard, expected))


def check_box_msaa(c, expected, seen):
    """The box read through MSAA: the names of its statics are its text, and
    its button's name is OK. Wine's standard objects give every child the
    client role (Windows: static text, push button), so the window class
    tells which is which."""
    if not c.that(seen and "error" not in seen, "the box could not be read through MSAA: %r" % (seen,)):
        return
    children = seen["children"]
    texts = [ch["name"].replace("\r\n", "\n") for ch in children if ch["class"].lower() == "static" and ch["name"]]
    buttons = [ch["name"] for ch in children if ch["class"].lower() == "button"]
    c.that("\n".join(texts) == expected, "the box's text through MSAA is %r, expected %r" % (texts, expected))
    c.that(buttons == ["OK"], "the box's buttons through MSAA are %r, expected ['OK']" % buttons)


def main_wine(options, settings):
    ws, prefix = e2e.wine_workspace(options)
    c = Checks()
    prepare(ws, options.products)
    reader_env = prefix.env()
    boxes_heard = []

    def read_box(box):
        boxes_heard.append((box.text, screenreader.wine_read(reader_env, options.accreader, "box")))

    def read_splash():
        reading = screenreader.wine_read(reader_env, options.accreader, "splash", PROGRAM + ".exe")
        value = reading.get("value") or ""
        reading["percent"] = int(value[:-1]) if value.endswith("%") and value[:-1].isdigit() else None
        return reading

    prefix.start_server()
    try:
        with held.HeldServers(ws, (settings["held"],)) as servers:
            with screenreader.ValueWatch(reader_env, options.accreader, PROGRAM + ".exe",
                                         ws.log("accreader-watch.err")) as watch:
                result = in_background(lambda: wine.run_program_wine(
                    ws, prefix, options.binary, PROGRAM, options.boxreader, on_box=read_box))
                reading = read_while_held(servers, settings, read_splash)
                run = result.result()
        # While the prefix's processes run: winebrowser may still be handing the URL on.
        check_run(c, run, ws)
    finally:
        prefix.stop_server()
    print("heard at %d %%: %r" % (settings["percent"], reading))
    print("value-change events: %r" % watch.events())
    check_splash(c, reading, settings, msaa_checks)
    check_value_events(c, watch.events(), settings["percent"])
    c.that(len(boxes_heard) == len(run.boxes), "boxes read through MSAA: %d of %d" % (len(boxes_heard), len(run.boxes)))
    for text, seen in boxes_heard:
        print("box through MSAA: %r" % (seen,))
        check_box_msaa(c, text, seen)
    return report(c, run)


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    options = e2e.options(list(CASES), ["boxreader", "accreader"])
    settings = CASES[options.case]
    if options.wine:
        return main_wine(options, settings)
    return main_linux(options, settings)


if __name__ == "__main__":
    sys.exit(main())
