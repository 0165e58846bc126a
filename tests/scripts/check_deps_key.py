#!/usr/bin/python3
"""scripts/windows-deps keys the prefix of the Windows libraries on what goes
into them, not on its own bytes. In copies of scripts/ and cmake/, comments
reworded and switch lists wrapped anew leave the key as it is; a switch, a
build step, a new function, the toolchain's settings or the hardening flags
edited give another key. --key builds nothing: no prefix and no build log
appear for the keys it prints.

    check_deps_key.py SOURCE_ROOT
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

DEPS = "scripts/windows-deps"
TOOLCHAIN = "cmake/mingw-w64-x86_64.cmake"
HARDENING = "cmake/hardening-flags.txt"


def reword_comments(text):
    """Every whole-line comment but the shebang, reworded."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if i > 0 and line.lstrip().startswith("#"):
            lines[i] = line + " (reworded)"
    return "\n".join(lines)


def replace(old, new):
    def edit(text):
        assert text.count(old) == 1, "%r is not in the file once" % old
        return text.replace(old, new)
    return edit


def rewrap(text):
    """The openssl switch list on one line, its comments left out: the same
    list."""
    def one_line(match):
        switches = " ".join(re.sub(r"(^|\s)#.*", "", line) for line in match.group(2).split("\n"))
        return match.group(1) + " ".join(switches.split()) + ")"
    text, n = re.subn(r"(switches_openssl=\()(.*?)\n\)", one_line, text, flags=re.S)
    assert n == 1, "no switches_openssl list"
    return text


# (what is edited, file, edit, whether the key stays)
CASES = [
    ("every comment of windows-deps reworded", DEPS, reword_comments, True),
    ("a comment line added to the wx switch list", DEPS,
     replace("  --disable-gif ", "  # one more remark\n  --disable-gif "), True),
    ("the openssl switches on one line", DEPS, rewrap, True),
    ("every comment of the toolchain file reworded", TOOLCHAIN, reword_comments, True),
    ("a wx switch removed", DEPS, replace("--disable-gif ", ""), False),
    ("an openssl switch added", DEPS, replace("no-idea ", "no-idea no-psk "), False),
    ("an expat switch changed", DEPS, replace("-DEXPAT_BUILD_PKGCONFIG=ON", "-DEXPAT_BUILD_PKGCONFIG=OFF"), False),
    ("the optimisation level changed", DEPS, replace("(-Os ", "(-O2 "), False),
    ("a command of a build step changed", DEPS,
     replace("-DCMAKE_BUILD_TYPE=MinSizeRel \\", "-DCMAKE_BUILD_TYPE=Release \\"), False),
    ("a new function that a step may call", DEPS,
     replace("\nbuild_wx() {", "\npatch_wx() {\n  sed -i 's/a/b/' configure\n}\n\nbuild_wx() {"), False),
    ("a hardening flag changed", HARDENING, replace("-D_FORTIFY_SOURCE=2", "-D_FORTIFY_SOURCE=3"), False),
    ("a toolchain setting changed", TOOLCHAIN,
     replace('"-static")', '"-static -Wl,--as-needed")'), False),
]


def key_of(tree):
    run = subprocess.run(["bash", os.path.join(tree, DEPS), "--key"], capture_output=True, text=True,
                         timeout=300)
    assert run.returncode == 0, "windows-deps --key in %s failed:\n%s" % (tree, run.stderr)
    assert re.fullmatch(r"[0-9a-f]{12}\n", run.stdout), "not one key: %r" % run.stdout
    return run.stdout.strip()


def copy_of(root, into):
    for folder in ("scripts", "cmake"):
        shutil.copytree(os.path.join(root, folder), os.path.join(into, folder), symlinks=True)
    return into


def main():
    root = os.path.abspath(sys.argv[1])
    cache = os.environ.get("TESSALOOM_MSW_CACHE", "/var/cache/tessaloom")
    failures = []
    keys = []
    with tempfile.TemporaryDirectory() as scratch:
        original = key_of(root)
        keys.append(original)
        copied = key_of(copy_of(root, os.path.join(scratch, "unedited")))
        if copied != original:
            failures.append("an unedited copy gives %s, the checkout %s" % (copied, original))
        trees = []
        for i, (what, path, edit, stays) in enumerate(CASES):
            tree = copy_of(root, os.path.join(scratch, "case%d" % i))
            target = os.path.join(tree, path)
            with open(target) as f:
                before = f.read()
            after = edit(before)
            assert after != before, "%s: the edit changed nothing" % what
            with open(target, "w") as f:
                f.write(after)
            trees.append(tree)
        # Two at a time: most of a run is spent waiting on apt and dpkg.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            case_keys = list(pool.map(key_of, trees))
        for (what, path, edit, stays), key in zip(CASES, case_keys):
            keys.append(key)
            verdict = "same key" if key == original else "new key"
            print("%-48s %s %s" % (what, key, verdict))
            if (key == original) != stays:
                failures.append("%s: %s, expected %s" % (what, verdict, "the same" if stays else "a new one"))
    for key in set(keys):
        for made in ("msw-" + key, os.path.join("logs", "msw-" + key)):
            # The checkout's own key may have been built by an earlier run.
            if key != original and os.path.exists(os.path.join(cache, made)):
                failures.append("--key built something: %s exists" % os.path.join(cache, made))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
