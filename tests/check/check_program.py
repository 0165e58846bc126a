#!/usr/bin/python3
"""vlqcheck as a maker's pipeline runs it: its exit statuses, its usage errors
on standard error, its JSON, its text, and update-info files fetched from a
URL as the program fetches them, from a server on port 80 of the private
network namespace this runs in (in-netns).

    check_program.py VLQCHECK
"""
import contextlib
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

GOOD = b"[SETUP]\r\nUpdate file=VLQSetup.msi\r\nVersionNumber=5.2\r\n"
FINAL = "The setup download will begin now.\nAfter it's downloaded, please run the VLQSetup.msi"
NOT_FOUND = "Update info file not found!\nPlease try again later!"
CONNECTION = "There is a connection problem!\nPlease try again later!"
LATEST = "You already have the latest version of the program!"

# The files the server on port 80 serves, below /dl/.
SERVED = {
    "update.ini": GOOD,
    # Quotes and a character beyond ASCII, which the JSON must carry whole.
    "named.ini": "[SETUP]\r\nUpdate file=VLQ \"Setup\" \u00e9.msi\r\nVersionNumber=5.2\r\n".encode("utf-8"),
}


class Files(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        body = SERVED.get(name)
        if not self.path.startswith("/dl/") or body is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


@contextlib.contextmanager
def server_on_port_80():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 80), Files)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield
    finally:
        server.shutdown()


def run(vlqcheck, *arguments):
    done = subprocess.run([vlqcheck] + list(arguments), capture_output=True, timeout=60,
                          env=dict(os.environ, LC_ALL="C"))
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def main():
    vlqcheck = sys.argv[1]
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    folder = tempfile.mkdtemp(prefix="vlqcheck-")
    good = os.path.join(folder, "update.ini")
    with open(good, "wb") as f:
        f.write(GOOD)

    # Usage errors: status 2, a sentence on standard error naming what is wrong, nothing on standard output.
    usage = [
        (["--frobnicate"], "unknown option --frobnicate"),
        (["--update-info", good], "--update-info needs --installed VERSION"),
        (["--update-info", "gopher://h/u.ini", "--installed", "5.1"], "no http or https URL naming a host"),
        (["--os", "99999.0"], "each a number from 0 to 65535"),
        (["--expect", "fine"], "--expect takes newer-setup"),
        (["--installed"], "--installed needs a value"),
        (["stray"], "unexpected argument \"stray\""),
    ]
    for arguments, saying in usage:
        status, out, err = run(vlqcheck, *arguments)
        check(status == 2, "%r: exit status %d, expected 2" % (arguments, status))
        check(out == "", "%r: printed %r on standard output" % (arguments, out))
        check(saying in err and "vlqcheck --help" in err, "%r: standard error %r does not say %r" % (arguments, err, saying))

    # Input that cannot be read: status 2 and the file named, no usage hint.
    for path, saying in ((os.path.join(folder, "missing.ini"), "there is no such file"), (folder, "it is a folder")):
        status, out, err = run(vlqcheck, "--update-info", path, "--installed", "5.1")
        check(status == 2 and out == "", "%s: exit status %d, output %r" % (path, status, out))
        check(path in err and saying in err and "--help" not in err, "%s: standard error %r" % (path, err))

    status, out, _ = run(vlqcheck, "--help")
    check(status == 0 and "--update-info FILE-or-URL" in out and "--expect OUTCOME" in out, "--help: %d %r" % (status, out))

    # --expect: 0 for the outcome expected, 1 for another; the report is printed either way.
    for expected, status_wanted in (("newer-setup", 0), ("already-latest", 1)):
        status, out, _ = run(vlqcheck, "--update-info", good, "--installed", "5.1", "--expect", expected)
        check(status == status_wanted, "--expect %s: exit status %d, expected %d" % (expected, status, status_wanted))
        check("outcome: newer-setup" in out, "--expect %s: no outcome in %r" % (expected, out))

    # The text: the outcome, the box as the program shows it, the browser's URL, the reason.
    status, out, _ = run(vlqcheck, "--update-info", good, "--installed", "5.2")
    check(status == 0, "text: exit status %d" % status)
    for line in ("outcome: already-latest", "box: " + LATEST, "browser: (none)", "reason: not-newer: "):
        check(line in out, "text: %r missing from %r" % (line, out))

    # The JSON: one object, with every field a pipeline reads.
    status, out, _ = run(vlqcheck, "--update-info", good, "--installed", "5.1", "--json",
                         "--published-at", "https://downloads.example/corvellan/update.ini")
    report = json.loads(out)
    check(sorted(report) == ["browser_url", "message", "outcome", "reason", "steps", "warnings"],
          "json: fields %r" % sorted(report))
    check(report["outcome"] == "newer-setup" and report["message"] == FINAL, "json: %r" % report)
    check(report["browser_url"] == "https://downloads.example/corvellan/VLQSetup.msi", "json: %r" % report)
    check(report["reason"]["code"] == "newer-version" and report["reason"]["text"], "json: %r" % report["reason"])
    check([s["step"] for s in report["steps"]] == ["update-info-read", "update-info-file", "decision"],
          "json: steps %r" % report["steps"])
    check(report["warnings"] == [], "json: warnings %r" % report["warnings"])
    check(all(ord(c) < 128 for c in out), "json: not ASCII")

    with server_on_port_80():
        # A URL is fetched as the program fetches it: over HTTP on port 80, whatever port it names.
        status, out, _ = run(vlqcheck, "--update-info", "http://localhost:8080/dl/update.ini", "--installed", "5.1",
                             "--json")
        report = json.loads(out)
        check(report["outcome"] == "newer-setup" and report["browser_url"] == "http://localhost:8080/dl/VLQSetup.msi",
              "url: %r" % report)
        check([w["code"] for w in report["warnings"]] == ["update-url-port-ignored"] and
              report["warnings"][0]["line"] is None, "url: warnings %r" % report["warnings"])
        fetch = report["steps"][1]
        check(fetch["step"] == "update-info-fetch" and fetch["facts"]["status_line"] == '"HTTP/1.0 200 OK"',
              "url: fetch %r" % fetch)
        check(fetch["facts"]["request"].startswith("GET /dl/update.ini?p="), "url: request %r" % fetch["facts"])

        status, out, _ = run(vlqcheck, "--update-info", "http://localhost/dl/missing.ini", "--installed", "5.1",
                             "--json", "--expect", "update-info-not-found")
        report = json.loads(out)
        check(status == 0 and report["message"] == NOT_FOUND, "404: %d %r" % (status, report))
        check(report["reason"]["code"] == "update-status" and "404" in report["reason"]["text"],
              "404: reason %r" % report["reason"])

        # Quotes, a blank and a character beyond ASCII reach the browser encoded, and the JSON escaped.
        status, out, _ = run(vlqcheck, "--update-info", "http://localhost/dl/named.ini", "--installed", "5.1", "--json")
        report = json.loads(out)
        check(report["browser_url"] == "http://localhost/dl/VLQ%20%22Setup%22%20%C3%A9.msi", "named: %r" % report)
        check(any(w["code"] == "setup-name-encoded" and w["line"] == 2 and "\u00e9" in w["text"]
                  for w in report["warnings"]), "named: warnings %r" % report["warnings"])

    # The whole path, with no host name resolving here: the web service's host is not found.
    status, out, _ = run(vlqcheck, "--json", "--expect", "connection-problem")
    report = json.loads(out)
    check(status == 0 and report["message"] == CONNECTION, "whole path: %d %r" % (status, report))
    check(report["reason"]["code"] == "service-host-not-found", "whole path: reason %r" % report["reason"])

    for failure in failures:
        print("FAIL: " + failure)
    print("ok" if not failures else "%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
