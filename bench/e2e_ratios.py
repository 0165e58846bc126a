#!/usr/bin/python3
"""The downloader against yardsticks of our own, measured side by side in one
session (run by bench/e2e-ratios inside enter-session):

  1. process start to splash painted: downloader / bare wxGTK splash program
  2. peak resident memory of a full run: downloader / bare program
  3. start to first box of a full run: downloader / (bare program's start to
     splash painted + the two requests of a run made with curl to the same servers)
  4. start to first box and peak memory against the bare program that also
     makes the downloader's start-up calls and shows its final box (plus the
     two curl requests for the time): what the downloader's own code costs

Each ratio is printed with its goal where it has one; the exit status is 1
when one misses it.

    e2e_ratios.py --binary PATH --products DIR --bare PATH --timer PATH --picture PNG [--rounds N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

import rig.refservice as rs
from rig import shared
from rig import desktop, workspace
from ratios import Ratios

GOALS = {"splash": 1.2, "memory": 1.15, "own_code": 1.05}


def timed(command, env, on_box=None):
    """Runs `command` under the X timer; closes its first box with Return."""
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True)
    values = {}
    for line in proc.stdout:
        key, *rest = line.split()
        if key == "box":
            if on_box:
                on_box(rest[0])
        else:
            values[key] = float(rest[0])
    proc.wait()
    return values


def close_box(window):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, timeout=10)
    subprocess.run(["xdotool", "key", "Return"], capture_output=True, timeout=10)


def curl_pair(ws, env):
    """Wall time of the run's two requests made with curl: the web-service call
    and the update-info fetch."""
    started = time.monotonic()
    subprocess.run(["curl", "-sS", "-o", "/dev/null", "--noproxy", "*", "-X", "POST",
                    "-H", "Content-Type: application/soap+xml; charset=utf-8",
                    "--data-binary", shared.wszqf_request_body(ws.service_host),
                    "http://%s/zqdb.asmx" % ws.service_host], env=env, check=True)
    subprocess.run(["curl", "-sS", "-o", "/dev/null", "--noproxy", "*",
                    rs.update_url("update.ini") + "?p=%d" % int(time.time())], env=env, check=True)
    return (time.monotonic() - started) * 1000.0


def main():
    parser = argparse.ArgumentParser()
    for name in ("binary", "products", "bare", "timer", "picture"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--rounds", type=int, default=7)
    options = parser.parse_args()
    workspace.leave_cleanly_on_terminate()
    ws = workspace.Workspace()
    rs.install_product(ws, os.path.join(options.products, "tarnwick-5.1.exe"))
    desktop.install_browser_handler(ws)
    exe = os.path.join(ws.bin, "ACMEVLQDownloader")
    subprocess.run(["cp", options.binary, exe], check=True)
    # Both programs get the same desktop: no accessibility bridge, private folders.
    env = ws.program_env(accessible=False)

    program, bare, bare_box, startup_box, curl = [], [], [], [], []
    with rs.Services(ws, reply="OK|0|" + rs.update_url("update.ini")):
        for round_ in range(options.rounds + 1):  # the first round warms the caches
            p = timed([options.timer, exe], env, on_box=close_box)
            b = timed([options.timer, options.bare, options.picture], env)
            bb = timed([options.timer, options.bare, options.picture, "--box"], env, on_box=close_box)
            sb = timed([options.timer, options.bare, options.picture, "--startup", "--box"], env,
                       on_box=close_box)
            c = curl_pair(ws, env)
            if p.get("status") != 255 or p.get("box_ms", -1) < 0 or p.get("splash_ms", -1) < 0:
                raise SystemExit("the downloader's run was not complete: %r" % p)
            if b.get("splash_ms", -1) < 0:
                raise SystemExit("the bare program's splash was never seen: %r" % b)
            if round_:
                program.append(p)
                bare.append(b)
                bare_box.append(bb)
                startup_box.append(sb)
                curl.append(c)
            if os.path.exists(ws.browser_record):
                os.remove(ws.browser_record)

    return report(options.rounds, program, bare, bare_box, startup_box, curl)


def report(rounds, program, bare, bare_box, startup_box, curl):
    """Prints the medians of the rounds (the X timer's values of each
    program's runs, the curl pairs' milliseconds) and the ratios; gives the
    exit status."""
    def median(runs, key):
        return statistics.median(r[key] for r in runs)

    p_splash, b_splash = median(program, "splash_ms"), median(bare, "splash_ms")
    p_rss, b_rss = median(program, "max_rss_kb"), median(bare, "max_rss_kb")
    p_box, c_pair = median(program, "box_ms"), statistics.median(curl)
    ratios = Ratios()
    print("medians of %d rounds" % rounds)
    print("  downloader: splash painted %.1f ms, first box %.1f ms, peak RSS %d KiB"
          % (p_splash, p_box, p_rss))
    print("  bare splash program: splash painted %.1f ms, peak RSS %d KiB" % (b_splash, b_rss))
    print("  two curl requests: %.1f ms" % c_pair)
    print("  for comparison, the bare program that also shows the final box: first box %.1f ms, "
          "peak RSS %d KiB" % (median(bare_box, "box_ms"), median(bare_box, "max_rss_kb")))
    ratios.report("start to splash painted", p_splash / b_splash, GOALS["splash"])
    ratios.report("peak resident memory", p_rss / b_rss, GOALS["memory"])
    ratios.report("start to first box", p_box / (b_splash + c_pair),
                  against="against bare splash + two curl requests")
    s_box, s_rss = median(startup_box, "box_ms"), median(startup_box, "max_rss_kb")
    print("  bare program with the start-up calls and the final box: first box %.1f ms, peak RSS %d KiB"
          % (s_box, s_rss))
    ratios.report("first box, own code", p_box / (s_box + c_pair), GOALS["own_code"],
                  against="against that program + two curl requests")
    ratios.report("peak memory, own code", p_rss / s_rss, GOALS["own_code"])
    return ratios.status()


if __name__ == "__main__":
    sys.exit(main())
