"""A server that misbehaves on purpose, in the place of the web service or of
the update server: it reads each request whole, logs it, then plays one named
behaviour on the connection.

    python3 -m rig.hostile --address A --port P --host SERVICE_HOST --log FILE
                           --ready FILE --behaviour NAME [--planted PATH]

Imported, Running(...) starts it for the length of a with-block.

The log gets one JSON object per request: time received, method, request
target, the status line the behaviour answers with (or null), and for a
web-service call what is wrong with it (null when it is a proper WSZQF call).
LOG.events gets the moments the tests' time bounds are measured from, as they
happen: "answered" when the first byte of a reply went out, "done" when the
last one had (for a server that sends nothing, when it began to hold; for one
that sends without end, when the client hung up on it).
"""
import argparse
import json
import os
import socket
import socketserver
import struct
import subprocess
import sys
import threading
import time

import rig.refservice as rs
from rig.refservice import zqws_service

UPDATE_INFO = open(os.path.join(rs.WWW, "dl", "update.ini"), "rb").read()
# A good update-info file whose setup file name holds what a shell or Windows
# would expand: it must reach the browser exactly as written.
EXPANDABLE_INFO = b"[SETUP]\r\nUpdate file=$HOME/%USERNAME%/VLQSetup.msi\r\nVersionNumber=5.2\r\n"
# No connection is held longer than this, whatever the client does.
LONGEST_HOLD = 60.0


class Peer:
    """The accepted connection, with the moves a behaviour is made of, and
    the moments it answered and was done (note(event) writes them down)."""

    def __init__(self, sock, note):
        self.sock = sock
        self.note = note
        self.last_sent = None
        self.done = False

    def send(self, data):
        if self.last_sent is None:
            self.note("answered")
        self.sock.sendall(data)
        self.last_sent = time.time()

    def finish(self, at=None):
        """Nothing more will be sent: the moment of the last byte (or `at`), or now."""
        if not self.done:
            self.done = True
            self.note("done", at or self.last_sent)

    def send_slowly(self, pieces, pause):
        for i, piece in enumerate(pieces):
            if i:
                time.sleep(pause)
            self.send(piece)

    def stream(self, chunk, total=None):
        """Sends `chunk` again and again, `total` bytes in all (without end by
        default), until the client goes away."""
        deadline = time.time() + LONGEST_HOLD
        sent = 0
        try:
            while time.time() < deadline and (total is None or sent < total):
                self.send(chunk)
                sent += len(chunk)
        except OSError:
            # Hung up on: the stream's last byte is the moment the client went.
            self.finish(time.time())

    def hold(self):
        """Keeps the connection open, sending nothing, until the client closes it."""
        self.finish()
        self.sock.settimeout(LONGEST_HOLD)
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass

    def reset(self):
        """Ends the connection with a reset instead of an orderly close."""
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()
        self.finish()


def http(status, fields, body=b""):
    head = "HTTP/1.1 %s\r\n" % status + "".join("%s\r\n" % f for f in fields) + "\r\n"
    return head.encode() + body


def length(body):
    return "Content-Length: %d" % len(body)


def service_body(host):
    """The reference service's good reply body: it names update.ini."""
    return zqws_service.result_envelope(host, "OK|0|%s" % rs.update_url("update.ini")).encode()


SOAP = "Content-Type: application/soap+xml; charset=utf-8"


def service_reply(host, result):
    body = zqws_service.result_envelope(host, result).encode()
    return http("200 OK", [SOAP, length(body)], body)


def service_behaviours(host, planted):
    """Name -> (status line, play(peer)) for the web service's place. `planted`
    is a good update-info file on this machine that the program must not read."""
    body = service_body(host)
    good = http("200 OK", [SOAP, length(body)], body)
    head, rest = good.split(b"\r\n\r\n", 1)
    nul_body = body.replace(b"|0|", b"|0\0|")
    chunked = b"%x\r\n" % len(body) + body + b"\r\n0\r\n\r\n"
    return {
        # Every header byte arrives late, but none later than its budget allows.
        "slow-header": ("200 OK", lambda p: p.send_slowly(
            [head[:9], head[9:20], head[20:], b"\r\n\r\n" + rest], 1.5)),
        "endless-header": ("200 OK", lambda p: (p.send(b"HTTP/1.1 200 OK\r\n"),
                                                 p.stream(b"X-Filler: " + b"a" * 1000 + b"\r\n"))),
        "lf-only-lines": ("200 OK", lambda p: (p.send(b"HTTP/1.1 200 OK\n%s\n\n" % length(body).encode() + body),
                                                p.stream(b"X-Filler: b\n"))),
        "no-length": ("200 OK", lambda p: p.send(http("200 OK", [SOAP, "Connection: close"], body))),
        "length-twice": ("200 OK", lambda p: p.send(
            http("200 OK", [SOAP, length(body), "Content-Length: 99999"], body))),
        "length-lower-case": ("200 OK", lambda p: (
            p.send(http("200 OK", [SOAP, "content-length: %d" % len(body)], body)), p.hold())),
        "length-zero": ("200 OK", lambda p: (p.send(http("200 OK", [SOAP, "Content-Length: 0"], body)), p.hold())),
        "length-negative": ("200 OK", lambda p: (
            p.send(http("200 OK", [SOAP, "Content-Length: -1"], body)), p.hold())),
        "length-2-31": ("200 OK", lambda p: (
            p.send(http("200 OK", [SOAP, "Content-Length: 2147483648"], body)), p.hold())),
        "length-2-31-less-1": ("200 OK", lambda p: (
            p.send(http("200 OK", [SOAP, "Content-Length: 2147483647"], body)), p.stream(b"x" * 65536))),
        "short-body-then-close": ("200 OK", lambda p: p.send(
            http("200 OK", [SOAP, length(body)], body[:len(body) // 2]))),
        "extra-bytes": ("200 OK", lambda p: (p.send(good + service_body(host).replace(b"update.ini", b"evil.ini")),
                                             p.hold())),
        "zero-byte-in-result": ("200 OK", lambda p: p.send(http("200 OK", [SOAP, length(nul_body)], nul_body))),
        "chunked": ("200 OK", lambda p: p.send(http("200 OK", [SOAP, "Transfer-Encoding: chunked"], chunked))),
        "status-500-with-result": ("500 Internal Server Error", lambda p: p.send(
            http("500 Internal Server Error", [SOAP, length(body)], body))),
        "status-302": ("302 Found", lambda p: p.send(
            http("302 Found", ["Location: http://%s/zqdb.asmx" % rs.UPDATE_HOST, "Content-Length: 0"]))),
        "reset-mid-body": ("200 OK", lambda p: (p.send(http("200 OK", [SOAP, length(body)], body[:len(body) // 2])),
                                                time.sleep(0.2), p.reset())),
        "file-url": ("200 OK", lambda p: p.send(
            service_reply(host, "OK|0|file://%s" % planted))),
        "unc-path": ("200 OK", lambda p: p.send(
            service_reply(host, "OK|0|\\\\%s\\dl\\update.ini" % rs.UPDATE_HOST))),
    }


def update_behaviours():
    """Name -> (status line, play(peer)) for the update server's place."""
    info = UPDATE_INFO
    good = http("200 OK", ["Content-Type: text/plain", length(info)], info)
    head, rest = good.split(b"\r\n\r\n", 1)
    latin1 = info.replace(b"; Corvellan 5.2", b"; Corvellan 5.2 \xe9t\xe9")
    endless = b"x" * 65536
    # Texts inside the size cap that no real file resembles: nesting that
    # would take the INI reader's whole stack, lines that would cost it
    # two heap objects each.
    deep_section = info + b"[a" + b"/a" * 150000 + b"]\r\n"
    deep_key = info + b"[BANNERS]\r\n" + b"a/" * 150000 + b"a=1\r\n"
    empty_lines = info + b"\n" * (1024 * 1024 - len(info))
    short_lines = info + b"a=b\n" * ((1024 * 1024 - len(info)) // 4)

    def plain(body):
        return lambda p: p.send(http("200 OK", [length(body)], body))

    return {
        "update-slow-header": ("200 OK", lambda p: p.send_slowly(
            [head[:6], head[6:15], head[15:], b"\r\n\r\n" + rest], 2.0)),
        "update-endless-header": ("200 OK", lambda p: (p.send(b"HTTP/1.0 200 OK\r\n"),
                                                        p.stream(b"X-Filler: " + b"a" * 1000 + b"\r\n"))),
        "update-status-500": ("500 Internal Server Error", lambda p: p.send(
            http("500 Internal Server Error", [length(info)], info))),
        "update-redirect": ("302 Found", lambda p: p.send(
            http("302 Found", ["Location: http://%s/dl/update.ini" % rs.UPDATE_HOST, "Content-Length: 0"]))),
        "update-not-utf8": ("200 OK", lambda p: p.send(http("200 OK", [length(latin1)], latin1))),
        "update-100-mb": ("200 OK", lambda p: (p.send(http("200 OK", ["Content-Type: text/plain"], info)),
                                               p.stream(endless, 100 * 1000 * 1000))),
        "update-length-2-31": ("200 OK", lambda p: (
            p.send(http("200 OK", ["Content-Length: 2147483648"], info)), p.hold())),
        "update-reset-mid-body": ("200 OK", lambda p: (p.send(http("200 OK", [length(info)], info[:40])),
                                                       time.sleep(0.2), p.reset())),
        "update-silent": (None, lambda p: p.hold()),
        "update-expandable": ("200 OK", lambda p: p.send(http("200 OK", [length(EXPANDABLE_INFO)], EXPANDABLE_INFO))),
        "update-deep-section": ("200 OK", plain(deep_section)),
        "update-deep-banner-key": ("200 OK", plain(deep_key)),
        "update-empty-lines": ("200 OK", plain(empty_lines)),
        "update-short-lines": ("200 OK", plain(short_lines)),
        # Status lines the toolkit's HTTP client reads as success.
        "update-status-two-spaces": ("200 OK", lambda p: p.send(
            b"HTTP/1.0  200 OK\r\n" + ("%s\r\n\r\n" % length(info)).encode() + info)),
        "update-status-no-reason-space": ("200OK", lambda p: p.send(
            b"HTTP/1.1 200OK\r\n" + ("%s\r\n\r\n" % length(info)).encode() + info)),
    }


class Running:
    """The server on `address`:80 playing `behaviour` while the block runs."""

    def __init__(self, ws, address, behaviour, planted=None):
        self.ws = ws
        self.log = ws.log("hostile.jsonl")
        self.command = [sys.executable, "-m", "rig.hostile", "--address", address,
                        "--host", ws.service_host, "--log", self.log, "--ready", ws.log("hostile.ready"),
                        "--behaviour", behaviour] + (["--planted", planted] if planted else [])
        self.proc = None

    def __enter__(self):
        ready = self.command[self.command.index("--ready") + 1]
        self.proc = subprocess.Popen(self.command, stdout=subprocess.DEVNULL,
                                     stderr=open(self.ws.log("hostile.err"), "w"))
        deadline = time.time() + 60
        while not os.path.exists(ready):
            if self.proc.poll() is not None or time.time() > deadline:
                raise RuntimeError("the hostile server did not start: " + open(self.ws.log("hostile.err")).read())
            time.sleep(0.02)
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(5)

    def requests(self):
        with open(self.log) as f:
            return [json.loads(line) for line in f if line.strip()]

    def event_at(self, event):
        """When `event` ("answered", "done") first happened, or None."""
        if not os.path.exists(self.log + ".events"):
            return None
        with open(self.log + ".events") as f:
            times = [e["time"] for e in map(json.loads, filter(str.strip, f)) if e["event"] == event]
        return min(times) if times else None


def read_request(sock, timeout=10):
    """The request line, its fields and its body (by its Content-Length), or
    None at a close; no read waits longer than `timeout` seconds."""
    sock.settimeout(timeout)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    fields = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        fields.setdefault(name.strip(), value.strip())
    wanted = int(fields.get("Content-Length", "0") or 0)
    while len(body) < wanted:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
    return lines[0], fields, body.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--host", required=True, help="the web service's host name")
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--behaviour", required=True)
    parser.add_argument("--planted", default="/nonexistent/update.ini")
    options = parser.parse_args()
    behaviours = dict(service_behaviours(options.host, options.planted), **update_behaviours())
    status, play = behaviours[options.behaviour]
    lock = threading.Lock()

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            received = time.time()
            request = read_request(self.request)
            if request is None:
                return
            request_line, fields, body = request
            method, target = (request_line.split(" ") + ["", ""])[:2]
            problem = None
            if method == "POST":
                problem = zqws_service.check_call(options.host, target, fields, body)
            with lock, open(options.log, "a") as log:
                log.write(json.dumps({"time": received, "method": method, "target": target,
                                      "status": status, "problem": problem}) + "\n")
            def note(event, at=None):
                with lock, open(options.log + ".events", "a") as events:
                    events.write(json.dumps({"event": event, "time": at or time.time()}) + "\n")

            peer = Peer(self.request, note)
            try:
                play(peer)
            except OSError:
                pass  # the client went away first: that is the client's right
            peer.finish()

    open(options.log, "a").close()
    socketserver.ThreadingTCPServer.allow_reuse_address = True
    server = socketserver.ThreadingTCPServer((options.address, options.port), Handler)
    zqws_service.serve(server, options.ready)
    return 0


if __name__ == "__main__":
    sys.exit(main())
