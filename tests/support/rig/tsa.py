"""A time-stamp authority on loopback for the signing test: answers RFC 3161
requests over HTTP (a POST of application/timestamp-query) with the reply
`openssl ts -reply` makes under the given configuration.

    python3 -m rig.tsa OPENSSL_TS_CONFIG WORK_DIR

Listens on 127.0.0.1 at a port the system picks, writes that port to
WORK_DIR/port once it accepts connections, and appends one line per request
answered to WORK_DIR/requests.
"""
import os
import subprocess
import sys
import tempfile
from http.server import BaseHTTPRequestHandler, HTTPServer

# A time-stamp query is a hash and a few fields: anything much larger is not one.
MAX_QUERY = 64 * 1024


class TimeStampHandler(BaseHTTPRequestHandler):
    config = work = None

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if self.headers.get_content_type() != "application/timestamp-query" or not 0 < length <= MAX_QUERY:
            self.send_error(400, "expected an application/timestamp-query")
            return
        query = self.rfile.read(length)
        with tempfile.TemporaryDirectory(dir=self.work) as scratch:
            query_file, reply_file = os.path.join(scratch, "query.tsq"), os.path.join(scratch, "reply.tsr")
            with open(query_file, "wb") as f:
                f.write(query)
            made = subprocess.run(["openssl", "ts", "-reply", "-config", self.config,
                                   "-queryfile", query_file, "-out", reply_file], capture_output=True, text=True)
            if made.returncode != 0:
                sys.stderr.write(made.stderr)
                self.send_error(500, "no reply")
                return
            with open(reply_file, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
        with open(os.path.join(self.work, "requests"), "a") as f:
            f.write("%d bytes asked, %d bytes answered\n" % (len(query), len(reply)))

    def log_message(self, format, *args):
        pass


def main():
    TimeStampHandler.config, TimeStampHandler.work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    server = HTTPServer(("127.0.0.1", 0), TimeStampHandler)
    # Written whole, then renamed: a reader never sees half a number.
    port_file = os.path.join(TimeStampHandler.work, "port")
    with open(port_file + ".new", "w") as f:
        f.write("%d\n" % server.server_address[1])
    os.rename(port_file + ".new", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
