#!/usr/bin/python3
"""scripts/windows-deps keys the prefix of the Windows libraries on what goes
into them, the list of its recipe, not on its own bytes. In copies of scripts/
and cmake/, comments reworded, switch lists wrapped anew, and helpers outside
the recipe added or edited leave the key as it is; a switch, a build step, a
helper the recipe lists, the toolchain's settings or the hardening flags
edited give another key. A step that calls a helper the list leaves out, or a
list that names what does not exist, is refused. --key builds nothing: no
prefix and no build log appear for the keys it prints.

    check_deps_key.py SOURCE_ROOT
"""
import collections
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


def edits(*steps):
    def edit(text):
        for step in steps:
            text = step(text)
        return text
    return edit


NEW_HELPER = "\npatch_wx() {\n  sed -i 's/a/b/' configure\n}\n"
CALLED = replace("\nbuild_wx() {\n", "%s\nbuild_wx() {\n  patch_wx\n" % NEW_HELPER)
LISTED = replace("  build_wx finish\n)", "  build_wx finish patch_wx\n)")

SAME, NEW, REFUSED = "same key", "new key", "refused"

# (what is edited, file, edit, what --key gives)
CASES = [
    ("every comment of windows-deps reworded", DEPS, reword_comments, SAME),
    ("a comment line added to the wx switch list", DEPS,
     replace("  --disable-gif ", "  # one more remark\n  --disable-gif "), SAME),
    ("the openssl switches on one line", DEPS, rewrap, SAME),
    ("every comment of the toolchain file reworded", TOOLCHAIN, reword_comments, SAME),
    ("a new helper that no step calls", DEPS, replace("\nbuild_wx() {\n", NEW_HELPER + "\nbuild_wx() {\n"), SAME),
    ("a value outside the recipe added", DEPS, replace("\nswitches_libpng=(", "\nlog_colour=blue\nswitches_libpng=("),
     SAME),
    ("the step runner's report changed", DEPS, replace('say "$name: $((SECONDS - start)) s"',
                                                       'say "$name took $((SECONDS - start)) s"'), SAME),
    ("a wx switch removed", DEPS, replace("--disable-gif ", ""), NEW),
    ("an openssl switch added", DEPS, replace("no-idea ", "no-idea no-psk "), NEW),
    ("an expat switch changed", DEPS, replace("-DEXPAT_BUILD_PKGCONFIG=ON", "-DEXPAT_BUILD_PKGCONFIG=OFF"), NEW),
    ("the optimisation level changed", DEPS, replace("(-Os ", "(-O2 "), NEW),
    ("a command of a build step changed", DEPS,
     replace("-DCMAKE_BUILD_TYPE=MinSizeRel \\", "-DCMAKE_BUILD_TYPE=Release \\"), NEW),
    ("a listed helper that a step calls", DEPS, edits(CALLED, LISTED), NEW),
    ("a listed helper edited", DEPS, edits(CALLED, LISTED, replace("s/a/b/", "s/a/c/")), NEW),
    ("a listed helper the steps do not call yet", DEPS, edits(replace("\nbuild_wx() {\n", NEW_HELPER + "\nbuild_wx() {\n"),
                                                           LISTED), NEW),
    ("a hardening flag changed", HARDENING, replace("-D_FORTIFY_SOURCE=2", "-D_FORTIFY_SOURCE=3"), NEW),
    ("a toolchain setting changed", TOOLCHAIN,
     replace('"-static ', '"-static -Wl,--as-needed '), NEW),
    ("a step calls a helper the list leaves out", DEPS, CALLED, REFUSED),
    ("a step uses a value the list leaves out", DEPS,
     edits(replace("\nswitches_libpng=(", "\nlibpng_extra=(--with-pic)\nswitches_libpng=("),
           replace('"${switches_libpng[@]}"', '"${switches_libpng[@]}" "${libpng_extra[@]}"')), REFUSED),
    ("the list names a function that is gone", DEPS, replace("  build_wx finish\n)", "  build_wx finish patch_png\n)"),
     REFUSED),
]


def key_of(tree):
    """The key --key prints in `tree`, or REFUSED when it refuses with the
    reason of a list that is not whole."""
    run = subprocess.run(["bash", os.path.join(tree, DEPS), "--key"], capture_output=True, text=True,
                         timeout=300)
    if run.returncode != 0 and "recipe list" in run.stderr:
        return REFUSED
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
        assert original != REFUSED, "the checkout's own recipe list is refused"
        keys.append(original)
        copied = key_of(copy_of(root, os.path.join(scratch, "unedited")))
        if copied != original:
            failures.append("an unedited copy gives %s, the checkout %s" % (copied, original))
        trees = []
        for i, (what, path, edit, expected) in enumerate(CASES):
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
        for (what, path, edit, expected), key in zip(CASES, case_keys):
            if key != REFUSED:
                keys.append(key)
            verdict = REFUSED if key == REFUSED else SAME if key == original else NEW
            print("%-48s %-12s %s" % (what, key, verdict))
            if verdict != expected:
                failures.append("%s: %s, expected %s" % (what, verdict, expected))
    # Each edit of the recipe is another recipe: a helper the list names, once
    # edited, gives another key than before the edit.
    new = collections.defaultdict(list)
    for (what, _, _, expected), key in zip(CASES, case_keys):
        if expected == NEW:
            new[key].append(what)
    failures += ["one key for different recipes: %s" % ", ".join(whats) for whats in new.values() if len(whats) > 1]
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
