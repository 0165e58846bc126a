"""What every end-to-end script shares: its options (the case, the program,
the installed products, and under Wine the template prefix and the rig's
Windows programs), the checks it makes of a run alike (a list of what failed,
the boxes a user saw, what the browser received, what a Wine prefix's drive
C: shows) and the report that ends a case."""
import argparse
import os

from rig import desktop, pixels, wine, workspace

# A run must not leave its window or the browser hand-off waiting longer than this.
BROWSER_WAIT = 5.0


def options(names, wine_needs, wine_names=None, needs=(), **more_wine_needs):
    """The options of one case, of `names` (under Wine of `wine_names`), read
    from the command line; the programs `needs` ("check": the check program
    that must agree with the run) are required on both builds, under Wine the
    rig's Windows programs `wine_needs` ("boxreader", "accreader", "planted",
    "control") too, and those of `more_wine_needs` when the case's predicate
    says so. A script that is given them leaves cleanly on SIGTERM."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--products", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--template")
    for tool in ("check", "boxreader", "accreader", "planted", "control"):
        parser.add_argument("--" + tool)
    given = parser.parse_args()
    if given.case not in (wine_names or names if given.wine else names):
        parser.error("no such case: %s" % given.case)
    needed = list(needs)
    if given.wine:
        needed += ["template"] + list(wine_needs)
        needed += [tool for tool, needed_by in more_wine_needs.items() if needed_by(given.case)]
    missing = [tool for tool in needed if not getattr(given, tool)]
    if missing:
        parser.error("%sneeds %s" % ("--wine " if given.wine else "the case ", ", ".join("--" + tool for tool in missing)))
    workspace.leave_cleanly_on_terminate()
    return given


def wine_workspace(options):
    """A case's workspace under Wine: a prefix of its own copied from the
    booted template (--template), and the Program Files folder Windows names
    there, where the program looks for the installed product."""
    ws = workspace.Workspace()
    prefix = wine.WinePrefix(options.template).copy_to(os.path.join(ws.root, "wineprefix"))
    ws.programfiles = prefix.program_files()
    return ws, prefix


class Checks:
    def __init__(self):
        self.failures = []

    def that(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def check_boxes(c, expected, run, ws, scale=1):
    texts = [box.text for box in run.boxes]
    c.that(texts == expected, "boxes: expected %r, saw %r" % (expected, texts))
    splash_size = pixels.SplashLayout(scale).size
    for i, box in enumerate(run.boxes, 1):
        c.that(box.buttons == ["OK"], "box %d: buttons %r, expected only OK" % (i, box.buttons))
        splash_windows = [w for w in box.windows if (w[1], w[2]) == splash_size]
        c.that(not splash_windows, "box %d: the splash window is still on screen" % i)
        c.that(pixels.Screen(box.screenshot).find_splash(scale) is None,
               "box %d: the screenshot %s shows the splash" % (i, box.screenshot))


def check_browser(c, settings, run, ws):
    record = desktop.read_browser_record(ws, BROWSER_WAIT if settings["browser"] else 1.0)
    received = record["urls"] if record else []
    c.that(received == settings["browser"],
           "browser: expected %r, received %r" % (settings["browser"], received))
    for box in run.boxes:
        c.that(not box.browser_called_while_open,
               "the browser was started while the box %r was open" % box.text)
    if record and run.boxes:
        c.that(record["time"] >= run.boxes[-1].first_key_at,
               "the browser was started before the last box was closed")


def check_files_wine(c, prefix, before, after, temp):
    """Drive C: changes in the temporary folder only, and the program leaves
    nothing there (nor anywhere else on it)."""
    inside = temp.rstrip("/") + "/"
    changed = sorted(path for path in set(before) | set(after)
                     if before.get(path) != after.get(path) and path != temp)
    for path in changed:
        what = "added" if path not in before else "removed" if path not in after else "changed"
        c.that(path.startswith(inside) and what != "changed",
               "drive C: of the prefix: %s %s" % (what, path))
    leftovers = [os.path.relpath(p, temp) for p in after if p.startswith(inside) and p not in before]
    c.that(leftovers == [], "files left in Wine's temporary folder: %r" % leftovers)


def report(c, run):
    """Prints the run's boxes and every failed check; the exit status."""
    for i, box in enumerate(run.boxes, 1):
        print("  box %d after %.1f s: %r (%s)" % (i, box.shown_at - run.started_at, box.text, box.screenshot))
    if c.failures:
        print("program output:\n" + run.output)
        for failure in c.failures:
            print("FAIL: " + failure)
        return 1
    print("ok")
    return 0
