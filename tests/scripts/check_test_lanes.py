#!/usr/bin/python3
"""scripts/test hands the arguments it is given to every ctest it runs: the
quick lane's, and in the whole run the Linux build's, the sanitizer build's
and both of the Windows build's under Wine (tests/support/wine/run), after each
lane's own, quoting kept.

scripts/test and tests/support/wine/run run as they are, in a copy of the tree whose
setup, Windows build and X server are stand-ins, with cmake, ctest and Wine
stand-ins on PATH that record how they were called.

    check_test_lanes.py SOURCE_ROOT
"""
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

COPIED = ("scripts/test", "scripts/lib", "tests/support/wine/run")
# What the lanes run besides ctest, each a stand-in that does nothing.
QUIET = ("scripts/setup", "scripts/build-windows", "tests/support/python")
RECORDER = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["LANES_LOG"], "a") as log:
    log.write(json.dumps([os.path.basename(sys.argv[0])] + sys.argv[1:]) + "\\n")
"""
USER_ARGS = ["-R", "Ini Reads", "--timeout", "7"]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def tree(root, into):
    for path in COPIED:
        source, target = os.path.join(root, path), os.path.join(into, path)
        if os.path.isdir(source):
            shutil.copytree(source, target)
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target)
    for path in QUIET:
        write(os.path.join(into, path), "#!/bin/sh\nexit 0\n")
    write(os.path.join(into, "tests/support/with-xvfb"), '#!/bin/sh\nDISPLAY=:99 exec "$@"\n')
    for tool in ("cmake", "ctest", "wineserver", "wine64"):
        write(os.path.join(into, "bin", tool), RECORDER)


def ctest_calls(root, scratch, quick, args):
    """The ctest calls of one run of scripts/test, each as (folder, arguments)."""
    work = os.path.join(scratch, "%s-%s" % ("quick" if quick else "whole", "args" if args else "none"))
    tree(root, work)
    # A Wine prefix booted for the libraries the run names.
    wine_build = os.path.join(work, "build-wine")
    os.makedirs(os.path.join(wine_build, "wineprefix", "dosdevices"))
    open(os.path.join(wine_build, "wineprefix", ".tessaloom-booted"), "w").close()
    with open(os.path.join(wine_build, ".tessaloom-prefix"), "w") as f:
        f.write("/libraries\n")
    log = os.path.join(work, "calls")
    env = dict(os.environ, PATH=os.path.join(work, "bin") + os.pathsep + os.environ["PATH"], LANES_LOG=log,
               TESSALOOM_BUILD_DIR=os.path.join(work, "build"),
               TESSALOOM_SANITIZE_BUILD_DIR=os.path.join(work, "build-sanitize"),
               TESSALOOM_WINE_BUILD_DIR=wine_build, TESSALOOM_MSW_PREFIX="/libraries",
               TESSALOOM_CCACHE_DIR=os.path.join(work, "ccache"))
    env.pop("TESSALOOM_WINE_RUN_DISPLAY", None)
    command = ["bash", os.path.join(work, "scripts/test")] + (["--quick"] if quick else []) + args
    # In a session of its own, so that nothing a lane started outlives a run
    # that did not end in time.
    run = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           cwd=scratch, start_new_session=True)
    try:
        output, _ = run.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        os.killpg(run.pid, signal.SIGKILL)
        output, _ = run.communicate()
        raise AssertionError("%s did not end within 120 s:\n%s" % (" ".join(command), output))
    if run.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(command), run.returncode, output))
    calls = []
    with open(log) as f:
        for line in f:
            argv = json.loads(line)
            if argv[0] == "ctest":
                argv = [arg.replace(work, "<tree>") for arg in argv]
                folder = argv[argv.index("--test-dir") + 1]
                calls.append((os.path.relpath(folder, "<tree>"), argv[1:]))
    return calls


def main():
    root = os.path.abspath(sys.argv[1])
    failures = []
    lanes = {True: ["build"], False: ["build", "build-sanitize", "build-wine", "build-wine"]}
    with tempfile.TemporaryDirectory() as scratch:
        for quick in (True, False):
            name = "scripts/test" + (" --quick" if quick else "")
            plain = ctest_calls(root, scratch, quick, [])
            given = ctest_calls(root, scratch, quick, USER_ARGS)
            folders = [folder for folder, _ in given]
            if folders != lanes[quick] or [folder for folder, _ in plain] != lanes[quick]:
                failures.append("%s ran ctest in %s and %s, expected %s"
                                % (name, folders, [folder for folder, _ in plain], lanes[quick]))
                continue
            before = len(failures)
            for (folder, without), (_, with_args) in zip(plain, given):
                if with_args != without + USER_ARGS:
                    failures.append("%s: ctest in %s got %s, expected its own %s and then %s"
                                    % (name, folder, with_args, without, USER_ARGS))
            if len(failures) == before:
                print("%-22s hands %s to ctest in %s" % (name, USER_ARGS, ", ".join(folders)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
