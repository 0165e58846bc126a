#!/usr/bin/python3
"""--help (and -h) of every shell script a maintainer runs (scripts/, bench/,
tests/support/wine/run) prints the comment block under the script's shebang, whole,
does nothing else and exits 0; in a copy whose headers have grown (lines added
at their start and end), it prints the grown header whole.

    check_help.py SOURCE_ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile

FOLDERS = ("scripts", "bench")
ALSO = ("tests/support/wine/run",)


def shell_scripts(root):
    found = list(ALSO)
    for folder in FOLDERS:
        for name in sorted(os.listdir(os.path.join(root, folder))):
            path = os.path.join(folder, name)
            if os.path.isfile(os.path.join(root, path)):
                with open(os.path.join(root, path)) as f:
                    if f.readline().strip() in ("#!/usr/bin/env bash", "#!/bin/bash"):
                        found.append(path)
    return found


def header(text):
    """The comment block under the shebang, as a reader reads it."""
    lines = []
    for line in text.split("\n")[1:]:
        if not line.startswith("#"):
            break
        line = line[1:]
        lines.append(line[1:] if line.startswith(" ") else line)
    return "".join(line + "\n" for line in lines)


def grow(text):
    """The header with lines added at its start and its end."""
    lines = text.split("\n")
    end = 1
    while lines[end].startswith("#"):
        end += 1
    lines[end:end] = ["#", "# A line added at the end of the header."]
    lines[1:1] = ["# A line added at the start of the header,", "#   and one more."]
    return "\n".join(lines)


def check(root, path, failures):
    with open(os.path.join(root, path)) as f:
        expected = header(f.read())
    if len(expected.splitlines()) < 2:
        failures.append("%s: no header comment to print" % path)
    for flag in ("--help", "-h"):
        # Any work the script did before looking at its arguments would
        # show on stderr or outlast the time-out.
        run = subprocess.run(["bash", os.path.join(root, path), flag], capture_output=True, text=True,
                             timeout=30, cwd=tempfile.gettempdir())
        if run.returncode != 0 or run.stdout != expected or run.stderr:
            failures.append("%s %s in %s: exit %d, stderr %r, printed\n%s\nexpected\n%s"
                            % (path, flag, root, run.returncode, run.stderr, run.stdout, expected))


def main():
    root = os.path.abspath(sys.argv[1])
    scripts = shell_scripts(root)
    failures = []
    with tempfile.TemporaryDirectory() as copy:
        for folder in FOLDERS:
            shutil.copytree(os.path.join(root, folder), os.path.join(copy, folder), symlinks=True)
        for path in ALSO:
            os.makedirs(os.path.dirname(os.path.join(copy, path)), exist_ok=True)
            shutil.copy2(os.path.join(root, path), os.path.join(copy, path))
        for path in scripts:
            before = len(failures)
            check(root, path, failures)
            with open(os.path.join(copy, path)) as f:
                grown = grow(f.read())
            with open(os.path.join(copy, path), "w") as f:
                f.write(grown)
            check(copy, path, failures)
            print("%-24s %s" % (path, "prints its header, as it is and grown" if len(failures) == before
                                else "FAILED"))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
