"""The web service and the update server as servers that can hold the program
in each of its network waits for as long as a test needs, and then let it go
on to a good outcome. Each wait is named by its side and its stage:

  connect  a listener that neither accepts nor refuses: its queue of
           connections not yet accepted is full, so the system drops the
           program's first packet and the program waits for its connect;
  head     the request read and nothing answered;
  body     the head and half of the body sent, the rest held back.

The update-info fetch gives up after 10 s without a byte, so while it is held
the update server sends one byte of what it holds back every few seconds; the
web service's whole body has 10 s, so a hold there must end within them.
Each wait's times (when the program was seen in it, when it was let go) are
kept for the tests' bounds.
"""
import os
import socket
import subprocess
import threading
import time

import rig.refservice as rs
from rig.hostile import read_request
from rig.refservice import zqws_service
from rig.workspace import wait_for

SERVICE, UPDATE = "service", "update"
STAGES = ("connect", "head", "body")
# Every wait, in the order the program passes them.
WAITS = tuple("%s-%s" % (side, stage) for side in (SERVICE, UPDATE) for stage in STAGES)
# A byte of a held update-info reply goes out this often, well inside the fetch's 10 s.
TRICKLE_SECONDS = 3.0
# No hold lasts longer than this, whatever the test does.
LONGEST_HOLD = 300.0


def service_reply(host):
    body = zqws_service.result_envelope(host, "OK|0|%s" % rs.update_url("update.ini")).encode()
    head = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: %d\r\n\r\n"
    return (head % len(body)).encode(), body


def update_reply():
    with open(os.path.join(rs.WWW, "dl", "update.ini"), "rb") as f:
        body = f.read()
    return ("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n" % len(body)).encode(), body


def syn_sent_to(address):
    """Whether a connect to `address`:80 waits for its first answer."""
    out = subprocess.run(["ss", "-Htn", "state", "syn-sent", "dst", "%s:80" % address],
                         capture_output=True, text=True, timeout=10).stdout
    return bool(out.strip())


class Hold:
    """One wait: seen (the program came to it) and let go (the test is done with it)."""

    def __init__(self, name):
        self.name = name
        self.seen = threading.Event()
        self.seen_at = None
        self.go = threading.Event()
        self.released_at = None

    def mark_seen(self):
        if not self.seen.is_set():
            self.seen_at = time.time()
            self.seen.set()


class _Side:
    """One server: the web service's or the update server's place on port 80."""

    def __init__(self, name, address, reply, holds, stopping):
        self.name = name
        self.address = address
        self.head, self.body = reply
        self.holds = holds
        self.stopping = stopping
        self.requests = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind((address, 80))
        self.filler = None
        if "connect" in holds:
            self.listener.listen(0)
            # The one connection the queue has room for, never accepted while held.
            self.filler = socket.create_connection((address, 80), timeout=5)
        else:
            self.listener.listen(16)
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def _serve(self):
        connect = self.holds.get("connect")
        if connect:
            connect.go.wait(LONGEST_HOLD)
            if self.stopping.is_set():
                return
            queued, _ = self.listener.accept()
            queued.close()
            self.filler.close()
        self.listener.settimeout(0.2)
        while not self.stopping.is_set():
            try:
                conn, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._answer, args=(conn,), daemon=True).start()

    def _hold(self, hold, conn, reply, sent, limit):
        """Holds until the test lets go; the update server meanwhile sends a
        byte of reply[sent:limit] now and then. Returns how much of `reply`
        has been sent."""
        trickle = self.name == UPDATE
        while not hold.go.wait(TRICKLE_SECONDS if trickle else LONGEST_HOLD):
            if self.stopping.is_set():
                break
            if trickle and sent < limit:
                conn.sendall(reply[sent:sent + 1])
                sent += 1
        return sent

    def _answer(self, conn):
        try:
            request = read_request(conn, LONGEST_HOLD)
            if request is None:
                return
            self.requests.append((time.time(), request[0]))
            reply = self.head + self.body
            # Each held stage: where it begins, and how far a trickle may go
            # without ending it (the head short of its blank line, the body
            # short of its last byte).
            stages = []
            if "head" in self.holds:
                stages.append(("head", 0, len(self.head) - 1))
            if "body" in self.holds:
                stages.append(("body", len(self.head) + len(self.body) // 2, len(reply) - 1))
            sent = 0
            for stage, start, limit in stages:
                start = max(start, sent)
                conn.sendall(reply[sent:start])
                self.holds[stage].mark_seen()
                sent = self._hold(self.holds[stage], conn, reply, start, limit)
            conn.sendall(reply[sent:])
            conn.shutdown(socket.SHUT_WR)
            conn.settimeout(10)
            while conn.recv(65536):
                pass
        except OSError:
            pass  # the program went away first
        finally:
            conn.close()


class HeldServers:
    """Both servers for the length of a with-block, holding the program in
    the waits named in `holds` (of WAITS) until release()."""

    def __init__(self, ws, holds=()):
        unknown = set(holds) - set(WAITS)
        if unknown:
            raise ValueError("no such waits: %s" % ", ".join(sorted(unknown)))
        self.ws = ws
        self.holds = {name: Hold(name) for name in holds}
        self.stopping = threading.Event()
        self.sides = {}

    def _holds_of(self, side):
        return {stage: self.holds[side + "-" + stage] for stage in STAGES if side + "-" + stage in self.holds}

    def __enter__(self):
        self.sides = {
            SERVICE: _Side(SERVICE, rs.SERVICE_ADDRESS, service_reply(self.ws.service_host), self._holds_of(SERVICE),
                           self.stopping),
            UPDATE: _Side(UPDATE, rs.UPDATE_ADDRESS, update_reply(), self._holds_of(UPDATE), self.stopping),
        }
        for side in self.sides.values():
            side.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        for hold in self.holds.values():
            hold.go.set()
        for side in self.sides.values():
            side.listener.close()
            if side.filler:
                side.filler.close()

    def reached(self, wait, seconds=120):
        """Waits until the program is in `wait`; the time it was first seen there."""
        hold = self.holds[wait]
        side, stage = wait.split("-")
        if stage == "connect":
            address = self.sides[side].address
            wait_for(lambda: syn_sent_to(address), seconds, "the program's connect to %s" % address)
            hold.mark_seen()
        elif not hold.seen.wait(seconds):
            raise RuntimeError("the program did not come to its %s wait within %d s" % (wait, seconds))
        return hold.seen_at

    def release(self, wait):
        hold = self.holds[wait]
        hold.released_at = time.time()
        hold.go.set()

    def requests(self, side):
        return list(self.sides[side].requests)
