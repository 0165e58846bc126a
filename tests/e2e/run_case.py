#!/usr/bin/python3
"""Runs one end-to-end case inside a session made by enter-session and checks
everything a user (and the machine) can observe of it.

    run_case.py --case NAME --binary PATH --products DIR
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "refservice"))
import refservice as rs  # noqa: E402
from cases import case  # noqa: E402

# A run must not leave its window or the browser hand-off waiting longer than this.
BROWSER_WAIT = 5.0


class Checks:
    def __init__(self):
        self.failures = []

    def that(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def check_boxes(c, expected, run, ws):
    texts = [box.text for box in run.boxes]
    c.that(texts == expected, "boxes: expected %r, saw %r" % (expected, texts))
    for i, box in enumerate(run.boxes, 1):
        c.that(box.buttons == ["OK"], "box %d: buttons %r, expected only OK" % (i, box.buttons))
        splash_windows = [w for w in box.windows if (w[1], w[2]) == rs.SPLASH_SIZE]
        c.that(not splash_windows, "box %d: the splash window is still on screen" % i)
        c.that(rs.Screen(box.screenshot).find_splash() is None,
               "box %d: the screenshot %s shows the splash" % (i, box.screenshot))


def check_splash(c, settings, run, splash_shot):
    """The service's reply is held until the screen is photographed, so the
    splash must be there at 50 % unless no service is listening."""
    if settings["service"] == "refused":
        return
    if not c.that(os.path.exists(splash_shot), "no screenshot was taken while the service was asked"):
        return
    screen = rs.Screen(splash_shot)
    corner = screen.find_splash()
    if c.that(corner is not None, "no splash on screen while the service was asked (%s)" % splash_shot):
        c.that(corner == ((screen.width - 300) // 2, (screen.height - 80) // 2),
               "the splash is not centred: at %r" % (corner,))
        fill = screen.splash_fill(corner)
        c.that(fill == 100, "the bar shows a fill of %r pixels, expected 100 (50 %%)" % fill)
        c.that(screen.count(rs.SPLASH_BLUE, corner, rs.SPLASH_SIZE) > 0, "the splash picture's blue is missing")


def check_browser(c, settings, run, ws):
    record = rs.read_browser_record(ws, BROWSER_WAIT if settings["browser"] else 1.0)
    received = record["urls"] if record else []
    c.that(received == settings["browser"],
           "browser: expected %r, received %r" % (settings["browser"], received))
    for box in run.boxes:
        c.that(not box.browser_called_while_open,
               "the browser was started while the box %r was open" % box.text)
    if record and run.boxes:
        c.that(record["time"] >= run.boxes[-1].first_key_at,
               "the browser was started before the last box was closed")


def check_service(c, settings, services, run):
    requests = services.service_requests()
    if settings["service"] == "refused":
        c.that(requests == [], "a refused service got requests")
        return
    if not c.that(len(requests) == 1, "expected one web-service call, got %d" % len(requests)):
        return
    c.that(requests[0]["problem"] is None, "the web-service call was malformed: %s" % requests[0]["problem"])
    brand_box = [b for b in run.boxes if b.text == "Brand not found!"]
    if brand_box:
        c.that(requests[0]["time"] >= brand_box[0].first_key_at,
               "the service was asked before \"Brand not found!\" was closed")


def check_update_info(c, settings, services):
    requests = services.update_requests()
    expected = settings["update_info"]
    if expected is None:
        c.that(requests == [], "update-info requests were made: %r" % requests)
        return
    path, status = expected
    pattern = re.compile(re.escape(path) + r"\?p=\d+$")
    matching = [r for r in requests if pattern.match(r[0]) and r[1] == status]
    c.that(len(requests) == 1 and len(matching) == 1,
           "expected one request %s?p=<time> answered %s, got %r" % (path, status, requests))


def check_product(c, settings, watch, ws):
    if settings["product_opened"] is None:
        return
    opened = watch.opened(ws.installed_exe())
    if settings["product_opened"]:
        c.that(bool(opened), "the installed executable was never read")
    else:
        c.that(opened == [], "the installed executable was opened: %r" % opened)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--products", required=True)
    options = parser.parse_args()
    rs.leave_cleanly_on_terminate()
    settings = case(options.case)
    ws = rs.Workspace()
    c = Checks()

    if settings["installed"]:
        rs.install_product(ws, os.path.join(options.products, "tarnwick-%s.exe" % settings["installed"]))
    if settings["handler"] == "record":
        rs.install_browser_handler(ws)
    splash_shot = os.path.join(ws.shots, "splash.png")

    with rs.Services(ws, mode=settings["service"], reply=settings["reply"], splash_shot=splash_shot) as services:
        with rs.FileOpenWatch(ws) as watch:
            run = rs.run_program(ws, options.binary, settings["program"],
                                 system_handlers=settings["handler"] != "none")
        c.that(run.status == 255, "exit status %r, expected 255" % run.status)
        check_boxes(c, settings["boxes"], run, ws)
        check_splash(c, settings, run, splash_shot)
        check_browser(c, settings, run, ws)
        check_service(c, settings, services, run)
        check_update_info(c, settings, services)
        check_product(c, settings, watch, ws)

    brand = rs.registry_value(ws, r"Software\R9Solutions\General Information", "TarnwickWebBrand")
    c.that(brand == settings["brand"], "stored brand %r, expected %r" % (brand, settings["brand"]))
    leftovers = os.listdir(ws.program_tmp)
    c.that(leftovers == [], "files left in the temporary folder: %r" % leftovers)

    print("case %s: %s, exit status %s, %.1f s" % (options.case, settings["program"], run.status,
                                                  run.ended_at - run.started_at))
    for i, box in enumerate(run.boxes, 1):
        print("  box %d: %r (%s)" % (i, box.text, box.screenshot))
    if c.failures:
        print("program output:\n" + run.output)
        for failure in c.failures:
            print("FAIL: " + failure)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
