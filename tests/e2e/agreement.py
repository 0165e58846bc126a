"""The check program against the same servers as the program, right after it:
its outcome, the box it says the program shows and the URL it says goes to
the browser must be what the program showed and handed on, and its reason the
one the case names (cases.py). Each case of the
end-to-end tables runs it, on Linux with vlqcheck and under Wine with
vlqcheck.exe, in the same session, with the same installed product."""
import json
import subprocess

from rig.shared import TEXTS

# The outcome each last box stands for.
OUTCOMES = {
    TEXTS["setup_download"]: "newer-setup",
    TEXTS["already_latest"]: "already-latest",
    TEXTS["upgrade_os"]: "os-too-old",
    TEXTS["info_not_found"]: "update-info-not-found",
    TEXTS["connection_problem"]: "connection-problem",
}
# The longest a check may take: the longest the program waits (a stalled
# reply's budget) and the start, with room for a busy machine.
CHECK_SECONDS = 60


def handed_on(settings, received):
    """The URL the program handed to the browser: what the browser received,
    unless the case says the program handed on another (no browser to receive
    it, or a shell between them that rewrote it)."""
    urls = settings["handed_on"] if "handed_on" in settings else received
    return urls[0] if urls else None


def check_agreement(c, settings, boxes, received, command, env, cwd):
    """Runs `command` (vlqcheck, or Wine with vlqcheck.exe) as the program
    ran, the way a support desk runs it: no options but --json, and --expect
    the outcome the program's last box stands for."""
    if not c.that(boxes, "the program showed no box: nothing to agree with"):
        return
    box = boxes[-1]
    outcome = OUTCOMES.get(box)
    if not c.that(outcome, "the program's last box %r is none of its outcomes" % box):
        return
    done = subprocess.run(command + ["--json", "--expect", outcome], env=env, cwd=cwd, capture_output=True,
                          timeout=CHECK_SECONDS)
    stdout = done.stdout.decode("utf-8", "replace")
    try:
        report = json.loads(stdout)
    except ValueError:
        c.that(False, "the check printed no JSON (exit status %d): %r %r"
               % (done.returncode, stdout, done.stderr.decode("utf-8", "replace")))
        return
    print("check: %s, %s: %s" % (report["outcome"], report["reason"]["code"], report["reason"]["text"]))
    for warning in report["warnings"]:
        print("check warning: %s (line %s)" % (warning["code"], warning["line"]))
    c.that(done.returncode == 0, "the check's exit status with --expect %s is %d (its outcome %s)"
           % (outcome, done.returncode, report["outcome"]))
    c.that(report["outcome"] == outcome, "the check's outcome %s, the program's %s" % (report["outcome"], outcome))
    c.that(report["message"] == box, "the check's box %r, the program's %r" % (report["message"], box))
    expected = handed_on(settings, received)
    c.that(report["browser_url"] == expected, "the check hands on %r, the program handed on %r"
           % (report["browser_url"], expected))
    c.that(report["reason"]["code"] == settings["reason"] and report["reason"]["text"],
           "the check's reason %r, the case's %r" % (report["reason"], settings["reason"]))
