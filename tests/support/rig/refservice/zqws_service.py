#!/usr/bin/python3
"""The maker's web service as the program sees it: SOAP 1.2 over HTTP/1.1 at
/zqdb.asmx, web method WSZQF, answering with a configurable result.

    zqws_service.py --address A --port P --host NAME --log FILE --ready FILE
                    [--mode reply|noresult|down] [--reply TEXT] [--delay SECONDS]
                    [--hold-until FILE] [--hook CMD...]

Modes:
  reply     200, a SOAP envelope whose <WSZQFResult> holds TEXT (default mode)
  noresult  200, a SOAP fault: the body has no result element
  down      503, the HTML page a stopped application pool answers with

Every reply carries Content-Length. Each request is appended to the log as one
JSON object (method, path, headers, body, time received), and the time each
reply had gone out to LOG.replies, one a line. A request that is
not a well-formed WSZQF call gets a 400 SOAP fault, so a client fault shows up
as a failed call rather than a good reply. --delay holds every reply back a
while (so that a watching person sees the client wait); --hook runs a command
once, before the first reply is sent (the client is blocked waiting for it then);
--hold-until then holds that reply until FILE exists (at most HOLD_LIMIT seconds),
so that a watcher of the waiting client may look at it as long as it needs.
"""
import argparse
import json
import os
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from rig import shared


def result_envelope(host, text):
    # The result element is unprefixed: it lives in the method's default namespace.
    return shared.wszqf_reply(host, text)


def fault_envelope(reason):
    return shared.soap_envelope('<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>'
                                '<soap:Reason><soap:Text xml:lang="en">%s</soap:Text></soap:Reason>'
                                '</soap:Fault>' % reason)


DOWN_PAGE = ('<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">'
             '<HTML><HEAD><TITLE>Service Unavailable</TITLE></HEAD>'
             '<BODY><h2>Service Unavailable</h2><hr><p>HTTP Error 503. '
             'The service is unavailable.</p></BODY></HTML>')


def check_call(host, path, headers, body):
    """Returns what is wrong with a WSZQF request, or None."""
    if path != "/zqdb.asmx":
        return "unknown path %s" % path
    if not headers.get("Content-Type", "").startswith("application/soap+xml"):
        return "not a SOAP 1.2 request"
    if headers.get("Host", "").strip() != host:
        return "request for host %r" % headers.get("Host")
    if body != shared.wszqf_request_body(host):
        return "not the WSZQF call for the product as the program makes it"
    return None


def make_handler(options):
    lock = threading.Lock()
    hook_done = []

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "Microsoft-IIS/10.0"
        sys_version = ""

        def log_message(self, *args):
            pass

        def reply(self, status, content_type, text):
            data = text.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.wfile.flush()
            self.close_connection = True
            with lock, open(options.log + ".replies", "a") as replies:
                replies.write("%.6f\n" % time.time())

        def do_POST(self):
            received = time.time()
            length = int(self.headers.get("Content-Length", "0") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length > 0 else ""
            headers = {k: v for k, v in self.headers.items()}
            problem = check_call(options.host, self.path, headers, body)
            with lock:
                with open(options.log, "a") as log:
                    log.write(json.dumps({"time": received, "method": "POST", "path": self.path,
                                          "headers": headers, "body": body,
                                          "problem": problem}) + "\n")
                if options.hook and not hook_done:
                    hook_done.append(True)
                    subprocess.run(options.hook, timeout=120, check=False)
                    if options.hold_until:
                        hold_until(options.hold_until)
            time.sleep(options.delay)
            soap = "application/soap+xml; charset=utf-8"
            if problem:
                self.reply(400, soap, fault_envelope(problem))
            elif options.mode == "down":
                self.reply(503, "text/html; charset=us-ascii", DOWN_PAGE)
            elif options.mode == "noresult":
                self.reply(200, soap, fault_envelope("Server was unable to process request."))
            else:
                self.reply(200, soap, result_envelope(options.host, options.reply))

        def do_GET(self):
            with lock:
                with open(options.log, "a") as log:
                    log.write(json.dumps({"time": time.time(), "method": "GET",
                                          "path": self.path}) + "\n")
            self.reply(405, "text/plain", "Method not allowed")

    return Handler


def serve(server, ready_path):
    """Serves on threads of its own until interrupted, once `ready_path` names
    the address it listens on."""
    server.daemon_threads = True
    with open(ready_path, "w") as ready:
        ready.write("%s:%d\n" % server.server_address)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


HOLD_LIMIT = 120.0


def hold_until(path):
    deadline = time.time() + HOLD_LIMIT
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=80)
    parser.add_argument("--host", required=True, help="the service's host name")
    parser.add_argument("--mode", choices=["reply", "noresult", "down"], default="reply")
    parser.add_argument("--reply", default="", help="text of the result element")
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True, help="file written once listening")
    parser.add_argument("--hold-until", help="after the hook, hold the first reply until this file exists")
    parser.add_argument("--hook", nargs=argparse.REMAINDER)
    options = parser.parse_args()

    open(options.log, "a").close()
    server = ThreadingHTTPServer((options.address, options.port), make_handler(options))
    serve(server, options.ready)
    return 0


if __name__ == "__main__":
    sys.exit(main())
