"""Every CTest entry of a build carries a label (the lanes of scripts/test pick
entries by label, so one without is never run by --quick) and a name that
stays the same from run to run: printable ASCII only, and no parameter printed
as raw bytes, which carry addresses.

    ctest_entries.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                             text=True, check=True, timeout=600).stdout
    tests = json.loads(listing)["tests"]
    problems = []
    for test in tests:
        name = test["name"]
        labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
        if not labels or not labels[0]:
            problems.append("no label: %s" % name)
        if not all(" " <= ch <= "~" for ch in name):
            problems.append("not printable ASCII: %r" % name)
        if "-byte object <" in name:
            problems.append("a parameter printed as its bytes: %s" % name)
    for problem in problems:
        print(problem)
    print("%d entries, %d problems" % (len(tests), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
