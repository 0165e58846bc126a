#!/usr/bin/python3
"""The maker's side of one run of the program: the reference web service and
nginx serving the update-info files and the setup package, on the addresses
that a session made by enter-session gives the service host and the update
host, and the installed product's executable under the run's Program Files.
The user's desktop around the program is the rest of the rig.
"""
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import time

from rig.shared import SERVICE_ADDRESS, UNRESOLVABLE_HOST, UPDATE_ADDRESS, UPDATE_HOST  # noqa: F401
from rig.workspace import wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
WWW = os.path.join(HERE, "www")
SUPPORT = os.path.normpath(os.path.join(HERE, "..", ".."))

INSTALLED_EXE = ("R9Solutions", "Corvellan", "Tarnwick.exe")


def update_url(name):
    return "http://%s/dl/%s" % (UPDATE_HOST, name)


def installed_exe(ws):
    """Where the program looks for the installed product in `ws`."""
    return os.path.join(ws.programfiles, *INSTALLED_EXE)


def install_product(ws, exe):
    """Puts `exe` where the program looks for the installed product."""
    target = installed_exe(ws)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(exe, target)
    return target


class Services:
    """The web service on 127.0.0.1:80 (unless `mode` is "refused") and nginx with
    the update-info files and the setup package on 127.0.0.2:80 (unless not `nginx`).
    The first reply waits for the screenshot `splash_shot` (or the command
    `hook`) and then, given `hold_until`, until that file exists (so a watcher
    may finish looking)."""

    def __init__(self, ws, mode="reply", reply="", splash_shot=None, www=WWW, delay=0.0, nginx=True, hook=None,
                 hold_until=None):
        self.ws = ws
        self.hook = ["/usr/bin/import", "-window", "root", splash_shot] if splash_shot else hook
        self.nginx = nginx
        self.delay = delay
        self.mode = mode
        self.reply = reply
        self.hold_until = hold_until
        self.www = www
        self.service = None
        self.nginx_pid = None
        self.service_log = ws.log("service.jsonl")
        self.access_log = os.path.join(ws.nginx, "access.log")

    def __enter__(self):
        if self.mode != "refused":
            ready = self.ws.log("service.ready")
            command = [sys.executable, "-m", "rig.refservice.zqws_service",
                       "--address", SERVICE_ADDRESS, "--port", "80",
                       "--host", self.ws.service_host, "--mode", self.mode,
                       "--reply", self.reply, "--delay", str(self.delay),
                       "--log", self.service_log, "--ready", ready]
            if self.hold_until:
                command += ["--hold-until", self.hold_until]
            if self.hook:
                command += ["--hook"] + self.hook
            self.service = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                            stderr=open(self.ws.log("service.err"), "w"))
            wait_for(lambda: os.path.exists(ready) or self.service.poll() is not None, 60,
                      "the web service")
            if self.service.poll() is not None:
                raise RuntimeError("the web service did not start: " +
                                   open(self.ws.log("service.err")).read())
        if self.nginx:
            out = subprocess.run([os.path.join(SUPPORT, "nginx-serve"), self.www, self.ws.nginx,
                                  UPDATE_ADDRESS, "80"], capture_output=True, text=True, check=True)
            self.nginx_pid = int(out.stdout.split()[-1])
        return self

    def __exit__(self, *exc):
        if self.service:
            self.service.terminate()
            self.service.wait(5)
        if self.nginx_pid:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.nginx_pid, signal.SIGTERM)
            for _ in range(50):
                if not os.path.exists(os.path.join(self.ws.nginx, "nginx.pid")):
                    break
                time.sleep(0.05)

    def service_requests(self):
        if not os.path.exists(self.service_log):
            return []
        with open(self.service_log) as f:
            return [json.loads(line) for line in f if line.strip()]

    def update_requests(self):
        """(request target, status) of every request nginx served."""
        if not os.path.exists(self.access_log):
            return []
        with open(self.access_log) as f:
            return [tuple(line.split()) for line in f if line.strip()]

    def service_replied_at(self):
        """When the web service's first reply had gone out, or None."""
        with contextlib.suppress(FileNotFoundError):
            with open(self.service_log + ".replies") as f:
                times = [float(line) for line in f if line.strip()]
                return times[0] if times else None
        return None

    def update_answered_at(self):
        """When nginx's first reply had gone out, or None."""
        with contextlib.suppress(FileNotFoundError):
            with open(os.path.join(self.ws.nginx, "times.log")) as f:
                times = [float(line.split()[0]) for line in f if line.strip()]
                return times[0] if times else None
        return None
