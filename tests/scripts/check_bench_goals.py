#!/usr/bin/python3
"""The benchmarks judge their ratios: bench/e2e_ratios.py and
bench/wine_ratios.py, given the medians of a run, print every ratio with its
goal whether it is met or not, and give exit status 1 exactly when one misses
its goal (a ratio on the goal meets it; a ratio without a goal fails nothing).

    check_bench_goals.py SOURCE_ROOT
"""
import contextlib
import io
import os
import sys

sys.path.insert(0, os.path.join(os.path.abspath(sys.argv[1]), "bench"))
import e2e_ratios  # noqa: E402
import wine_ratios  # noqa: E402


def e2e_run(p_splash=100, p_rss=1000, p_box=300, b_splash=100, b_rss=1000, s_box=290, s_rss=1000, curl=10):
    """One round of each program (the report takes medians of the rounds)."""
    return e2e_ratios.report(1, [dict(splash_ms=p_splash, max_rss_kb=p_rss, box_ms=p_box)],
                             [dict(splash_ms=b_splash, max_rss_kb=b_rss)],
                             [dict(box_ms=280, max_rss_kb=b_rss)],
                             [dict(box_ms=s_box, max_rss_kb=s_rss)], [curl])


def wine_run(p_splash=100, p_rss=1000, b_splash=100, b_rss=1000):
    runs = {"program": [dict(splash_ms=p_splash, max_rss_kb=p_rss)],
            "bare": [dict(splash_ms=b_splash, max_rss_kb=b_rss)],
            "startup": [dict(splash_ms=b_splash, max_rss_kb=b_rss)]}
    return wine_ratios.report(1, "wine-8.0", runs, 500)


# (case, run, exit status, lines the output must hold)
CASES = [
    ("e2e: every goal met", lambda: e2e_run(), 0,
     ["ratio start to splash painted:        1.000 (goal <= 1.20: met)",
      "ratio peak resident memory:           1.000 (goal <= 1.15: met)",
      "ratio first box, own code:            1.000 (against that program + two curl requests; goal <= 1.05: met)",
      "ratio peak memory, own code:          1.000 (goal <= 1.05: met)"]),
    ("e2e: splash on its goal", lambda: e2e_run(p_splash=120), 0,
     ["ratio start to splash painted:        1.200 (goal <= 1.20: met)"]),
    ("e2e: splash slower than its goal", lambda: e2e_run(p_splash=125), 1,
     ["ratio start to splash painted:        1.250 (goal <= 1.20: MISSED)",
      "missed its goal: start to splash painted 1.250 > 1.20"]),
    ("e2e: more memory than its goal", lambda: e2e_run(p_rss=1200, s_rss=1200), 1,
     ["ratio peak resident memory:           1.200 (goal <= 1.15: MISSED)",
      "ratio peak memory, own code:          1.000 (goal <= 1.05: met)"]),
    ("e2e: own code's first box over its goal", lambda: e2e_run(p_box=320), 1,
     ["ratio first box, own code:            1.067 (against that program + two curl requests; goal <= 1.05: MISSED)"]),
    ("e2e: own code's memory over its goal", lambda: e2e_run(s_rss=900), 1,
     ["ratio peak memory, own code:          1.111 (goal <= 1.05: MISSED)"]),
    ("e2e: a ratio without a goal fails nothing", lambda: e2e_run(p_box=300, b_splash=20, p_splash=20), 0,
     ["ratio start to first box:             10.000 (against bare splash + two curl requests)"]),
    ("wine: every goal met", lambda: wine_run(), 0,
     ["ratio start to splash painted:        1.000 (goal <= 1.20: met)",
      "ratio peak resident memory:           1.000 (goal <= 1.15: met)"]),
    ("wine: splash slower than its goal", lambda: wine_run(p_splash=130), 1,
     ["ratio start to splash painted:        1.300 (goal <= 1.20: MISSED)"]),
    ("wine: memory on its goal", lambda: wine_run(p_rss=1150), 0,
     ["ratio peak resident memory:           1.150 (goal <= 1.15: met)"]),
    ("wine: memory a hair over its goal", lambda: wine_run(p_rss=1151), 1,
     ["ratio peak resident memory:           1.151 (goal <= 1.15: MISSED)"]),
    ("wine: more memory than its goal", lambda: wine_run(p_rss=1160), 1,
     ["ratio peak resident memory:           1.160 (goal <= 1.15: MISSED)",
      "missed its goal: peak resident memory 1.160 > 1.15"]),
]


def main():
    failures = []
    for name, run, status, lines in CASES:
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            got = run()
        # Column widths are the printer's business.
        printed = [" ".join(line.split()) for line in out.getvalue().splitlines()]
        if got != status:
            failures.append("%s: exit status %r, expected %d" % (name, got, status))
        for line in lines:
            if " ".join(line.split()) not in printed:
                failures.append("%s: no line %r in\n%s" % (name, line, out.getvalue()))
        print("%-44s status %s" % (name, got))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
