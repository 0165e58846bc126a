#!/usr/bin/python3
"""The Windows downloader against a bare wxMSW program showing the same splash,
both under Wine, measured side by side in one session (run by bench/wine-ratios
inside enter-session):

  1. process start to splash painted: VLQDownloader.exe / bare_splash.exe
  2. peak resident memory of a full run: VLQDownloader.exe / bare_splash.exe

Both run as `wine64 program.exe` in one prefix copied from the end-to-end
template, with its server and Wine's own service processes already up (a box
reader of ours keeps them up and presses OK in the downloader's box), so that
what is timed is the program and not Wine's first start. Each ratio is
printed with its goal where it has one; the exit status is 1 when one misses it.

    wine_ratios.py --exe EXE --bare EXE --boxreader EXE --template PREFIX
                   --products DIR --timer PATH --picture PNG [--rounds N]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import threading

import rig.refservice as rs
from rig import desktop, wine, workspace
from ratios import Ratios

GOALS = {"splash": 1.2, "memory": 1.15}


def windows_path(path):
    """The Wine drive that maps the whole Unix tree."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def timed(command, env, reader, cwd):
    """Runs `command` under the X timer while the box reader presses OK in
    every box that shows up, until the command ends."""
    proc = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.PIPE, text=True)
    values = {}

    def collect():
        for line in proc.stdout:
            key, *rest = line.split()
            if key != "box":
                values[key] = float(rest[0])
    collector = threading.Thread(target=collect)
    collector.start()
    while proc.poll() is None:
        found = reader.find(200)
        if found["box"]:
            reader.press(found["box"])
    collector.join()
    return values


def main():
    parser = argparse.ArgumentParser()
    for name in ("exe", "bare", "boxreader", "template", "products", "timer", "picture"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    workspace.leave_cleanly_on_terminate()
    ws = workspace.Workspace()
    prefix = wine.WinePrefix(options.template).copy_to(os.path.join(ws.root, "wineprefix"))
    # The downloader looks for the installed product where Windows says Program Files is.
    ws.programfiles = prefix.program_files()
    rs.install_product(ws, os.path.join(options.products, "tarnwick-5.1.exe"))
    desktop.install_browser_handler(ws)
    exe = os.path.join(ws.bin, "ACMEVLQDownloader.exe")
    bare = os.path.join(ws.bin, "bare_splash.exe")
    shutil.copyfile(options.exe, exe)
    shutil.copyfile(options.bare, bare)
    picture = windows_path(options.picture)
    env = prefix.env(ws.program_env(accessible=False))

    runs = {"program": [], "bare": [], "startup": []}
    commands = {
        "program": [options.timer, wine.WINE64, exe],
        "bare": [options.timer, wine.WINE64, bare, picture],
        "startup": [options.timer, wine.WINE64, bare, picture, "--startup"],
    }
    prefix.start_server()
    reader = None
    try:
        reader = wine.BoxReader(prefix, options.boxreader, env, ws.log("boxreader.err"))
        with rs.Services(ws, reply="OK|0|" + rs.update_url("update.ini")):
            for round_ in range(options.rounds + 1):  # the first round warms the caches
                for name, command in commands.items():
                    values = timed(command, env, reader, ws.home)
                    if values.get("splash_ms", -1) < 0:
                        raise SystemExit("%s: the splash was never seen: %r" % (name, values))
                    if name == "program" and values.get("status") != 255:
                        raise SystemExit("the downloader's run was not complete: %r" % values)
                    if round_:
                        runs[name].append(values)
                if os.path.exists(ws.browser_record):
                    os.remove(ws.browser_record)
        wine_kb = reader.peak_kb()
    finally:
        if reader:
            reader.close()
        prefix.stop_server()

    return report(options.rounds, wine.wine_version(), runs, wine_kb)


def report(rounds, wine_version, runs, wine_kb):
    """Prints the medians of the rounds `runs` (by program) and the ratios;
    gives the exit status."""
    def median(name, key):
        return statistics.median(r[key] for r in runs[name])

    p_splash, b_splash, s_splash = (median(n, "splash_ms") for n in ("program", "bare", "startup"))
    p_rss, b_rss, s_rss = (median(n, "max_rss_kb") for n in ("program", "bare", "startup"))
    def spread(name):
        # On a busy machine one round's time can be several times another's:
        # the range tells how far a median of this run can be trusted.
        times = [r["splash_ms"] for r in runs[name]]
        return "%.0f-%.0f" % (min(times), max(times))

    ratios = Ratios()
    print("medians of %d rounds under %s (splash times of the rounds in brackets)"
          % (rounds, wine_version))
    print("  VLQDownloader.exe (full run, box closed): splash painted %.1f ms (%s), peak RSS %d KiB"
          % (p_splash, spread("program"), p_rss))
    print("  bare_splash.exe: splash painted %.1f ms (%s), peak RSS %d KiB" % (b_splash, spread("bare"), b_rss))
    print("  bare_splash.exe --startup: splash painted %.1f ms (%s), peak RSS %d KiB"
          % (s_splash, spread("startup"), s_rss))
    print("  Wine's own cost of a windowed process of ours (the box reader): peak RSS %d KiB" % wine_kb)
    ratios.report("start to splash painted", p_splash / b_splash, GOALS["splash"])
    fastest = {n: min(r["splash_ms"] for r in runs[n]) for n in runs}
    print("  of the fastest rounds, the least disturbed by other work: %.2f"
          % (fastest["program"] / fastest["bare"]))
    ratios.report("peak resident memory", p_rss / b_rss, GOALS["memory"])
    print("  against the bare program with the start-up calls: splash %.2f, memory %.2f"
          % (p_splash / s_splash, p_rss / s_rss))
    if b_rss > wine_kb:
        print("  memory above Wine's own: %.2f (%d KiB against %d KiB)"
              % ((p_rss - wine_kb) / (b_rss - wine_kb), p_rss - wine_kb, b_rss - wine_kb))
    return ratios.status()


if __name__ == "__main__":
    sys.exit(main())
