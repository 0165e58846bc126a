#!/usr/bin/python3
"""The maker's side and the user's desktop for one run of the program.

Inside a session made by enter-session (private namespaces, X server, bus and
folders) this module starts the reference web service and nginx, installs the
product's executable under a private Program Files folder, registers a browser
handler of its own, then runs the program and acts as the user: it reads every
message box through the accessibility tree, takes a screenshot, and presses
Return. What happened comes back as a Run record; the end-to-end suite and the
demo decide what to make of it.
"""
import contextlib
import dataclasses
import json
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SUPPORT = os.path.normpath(os.path.join(HERE, "..", "support"))
WWW = os.path.join(HERE, "www")
BROWSER_HANDLER = os.path.join(HERE, "browser_handler.py")

SERVICE_ADDRESS = "127.0.0.1"
UPDATE_ADDRESS = "127.0.0.2"
UPDATE_HOST = "files.tessaloom.example"
# In no hosts file and in no DNS: the private namespace has no route to a resolver.
UNRESOLVABLE_HOST = "nowhere.tessaloom.example"

INSTALLED_EXE = ("R9Solutions", "Corvellan", "Tarnwick.exe")
SPLASH_SIZE = (300, 80)
SPLASH_BAR = (90, 56, 290, 58)  # left, top, right, bottom (exclusive)
SPLASH_BORDER = (160, 160, 160)
SPLASH_TRACK = (245, 245, 245)
SPLASH_BLUE = (37, 158, 206)
SPLASH_FILL = (0, 0, 0)


def leave_cleanly_on_terminate():
    """A terminated run still stops its servers: SIGTERM unwinds like an exit."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))


def update_url(name):
    return "http://%s/dl/%s" % (UPDATE_HOST, name)


# --- the private folders --------------------------------------------------------


class Workspace:
    """The folders of one run, below the session's workspace."""

    def __init__(self, root=None):
        self.root = os.path.abspath(root or os.environ["TESSALOOM_WORKSPACE"])
        self.service_host = os.environ.get("TESSALOOM_SERVICE_HOST", "")
        names = ("home", "config", "data", "cache", "runtime", "bin", "programfiles",
                 "program-tmp", "shots", "logs", "nginx", "downloads", "empty-share", "empty-etc")
        for name in names:
            path = os.path.join(self.root, name)
            os.makedirs(path, exist_ok=True)
            setattr(self, name.replace("-", "_"), path)
        self.browser_record = os.path.join(self.logs, "browser.json")

    def log(self, name):
        return os.path.join(self.logs, name)

    def installed_exe(self):
        return os.path.join(self.programfiles, *INSTALLED_EXE)

    def program_env(self, system_handlers=True, user_home=None, accessible=True):
        env = dict(os.environ)
        for name in ("NO_AT_BRIDGE", "GTK_MODULES", "http_proxy", "https_proxy", "HTTP_PROXY",
                     "HTTPS_PROXY", "all_proxy", "ALL_PROXY"):
            env.pop(name, None)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data,
                   XDG_CACHE_HOME=self.cache, XDG_RUNTIME_DIR=self.runtime,
                   TMPDIR=self.program_tmp, ProgramFiles=self.programfiles)
        if not system_handlers:
            # Without the system's folders no desktop file anywhere can claim http.
            env.update(XDG_DATA_DIRS=self.empty_share, XDG_CONFIG_DIRS=self.empty_etc)
        if user_home:
            # The user's own default browser, read from the user's folders; the
            # program's own settings (the registry store) stay private.
            env["XDG_CONFIG_DIRS"] = os.path.join(user_home, ".config") + ":" + \
                env.get("XDG_CONFIG_DIRS", "/etc/xdg")
            env["XDG_DATA_DIRS"] = os.path.join(user_home, ".local", "share") + ":" + \
                env.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
        if not accessible:
            env["NO_AT_BRIDGE"] = "1"
        return env

    def registry_store(self):
        return os.path.join(self.config, "tessaloom-registry", "HKEY_CURRENT_USER.ini")


def install_product(ws, exe):
    """Puts `exe` where the program looks for the installed product."""
    target = ws.installed_exe()
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(exe, target)
    return target


def install_browser_handler(ws, fetch=False, user_handlers=False):
    """Makes a handler of ours the default for http and https: it records the
    URLs it is given (and with `fetch` downloads them). With `user_handlers`
    nothing is registered and the user's own default browser gets the URL."""
    if user_handlers:
        return None
    apps = os.path.join(ws.data, "applications")
    os.makedirs(apps, exist_ok=True)
    command = ["/usr/bin/python3", BROWSER_HANDLER, "--record", ws.browser_record]
    if fetch:
        command += ["--fetch", ws.downloads]
    desktop = os.path.join(apps, "tessaloom-recorder.desktop")
    with open(desktop, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recording browser\n"
                "Exec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                "NoDisplay=true\nTerminal=false\n" % " ".join(command))
    with open(os.path.join(ws.config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n"
                "x-scheme-handler/http=tessaloom-recorder.desktop\n"
                "x-scheme-handler/https=tessaloom-recorder.desktop\n")
    return desktop


def read_browser_record(ws, wait=0.0):
    """What the browser handler received, or None; waits up to `wait` seconds."""
    deadline = time.time() + wait
    while True:
        if os.path.exists(ws.browser_record):
            with open(ws.browser_record) as f:
                return json.load(f)
        if time.time() >= deadline:
            return None
        time.sleep(0.05)


# --- the maker's servers ----------------------------------------------------------


def _wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while not predicate():
        if time.time() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.02)


class Services:
    """The web service on 127.0.0.1:80 (unless `mode` is "refused") and nginx with
    the update-info files and the setup package on 127.0.0.2:80 (unless not `nginx`)."""

    def __init__(self, ws, mode="reply", reply="", splash_shot=None, www=WWW, delay=0.0, nginx=True):
        self.ws = ws
        self.nginx = nginx
        self.delay = delay
        self.mode = mode
        self.reply = reply
        self.splash_shot = splash_shot
        self.www = www
        self.service = None
        self.nginx_pid = None
        self.service_log = ws.log("service.jsonl")
        self.access_log = os.path.join(ws.nginx, "access.log")

    def __enter__(self):
        if self.mode != "refused":
            ready = self.ws.log("service.ready")
            command = ["/usr/bin/python3", os.path.join(HERE, "zqws_service.py"),
                       "--address", SERVICE_ADDRESS, "--port", "80",
                       "--host", self.ws.service_host, "--mode", self.mode,
                       "--reply", self.reply, "--delay", str(self.delay),
                       "--log", self.service_log, "--ready", ready]
            if self.splash_shot:
                command += ["--hook", "/usr/bin/import", "-window", "root", self.splash_shot]
            self.service = subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                            stderr=open(self.ws.log("service.err"), "w"))
            _wait_for(lambda: os.path.exists(ready) or self.service.poll() is not None, 10,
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


# --- watching the installed product -------------------------------------------------


class FileOpenWatch:
    """Records every open of a file below Program Files, or below `folder`
    (inotify); `name` tells the logs of two watches apart."""

    def __init__(self, ws, folder=None, name="inotify"):
        self.ws = ws
        self.folder = folder or ws.programfiles
        self.name = name
        self.events = ws.log(name + ".log")
        self.proc = None

    def __enter__(self):
        err = self.ws.log(self.name + ".err")
        self.proc = subprocess.Popen(
            ["inotifywait", "-m", "-r", "-e", "open", "-e", "access", "--format", "%w%f|%e",
             "-o", self.events, self.folder],
            stdout=subprocess.DEVNULL, stderr=open(err, "w"))
        _wait_for(lambda: "Watches established" in open(err).read() or self.proc.poll() is not None,
                  10, "inotifywait")
        return self

    def __exit__(self, *exc):
        time.sleep(0.1)  # inotify events are delivered asynchronously
        self.proc.terminate()
        self.proc.wait(5)

    def opened(self, path):
        if not os.path.exists(self.events):
            return []
        with open(self.events) as f:
            return [line.strip() for line in f if line.split("|")[0] == path]


# --- the screen ------------------------------------------------------------------


@dataclasses.dataclass(frozen=True)
class SplashLayout:
    """Where the splash's parts fall on a screen of `scale` screen pixels per
    design pixel (1.25 at 125 %): every length of the 300x80 design times the
    scale, rounded half up; the one-pixel frame becomes round(scale) pixels."""
    scale: float = 1

    def scaled(self, length):
        return int(math.floor(length * self.scale + 0.5))

    @property
    def size(self):
        return self.scaled(SPLASH_SIZE[0]), self.scaled(SPLASH_SIZE[1])

    @property
    def frame(self):
        return self.scaled(1)

    @property
    def bar(self):
        return tuple(self.scaled(v) for v in SPLASH_BAR)

    def fill(self, percentage):
        left, _, right, _ = self.bar
        return (right - left) * percentage // 100


def screenshot(path):
    subprocess.run(["/usr/bin/import", "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return path


class Screen:
    """The pixels of a screenshot, or of any picture after the given
    ImageMagick operations (a resize, say)."""

    def __init__(self, path, *operations):
        data = subprocess.run(["/usr/bin/convert", path, *operations, "-depth", "8", "ppm:-"],
                              capture_output=True, check=True).stdout
        fields, offset = [], 0
        while len(fields) < 4:  # magic, width, height, maximum
            while data[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[offset + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def row(self, y, x0, x1):
        return self.pixels[(y * self.width + x0) * 3:(y * self.width + x1) * 3]

    def count(self, colour, corner=(0, 0), size=None):
        """Pixels of exactly `colour` in the rectangle at `corner` (whole screen by default)."""
        x0, y0 = corner
        w, h = size or (self.width, self.height)
        needle = bytes(colour)
        total = 0
        for y in range(y0, y0 + h):
            row = self.row(y, x0, x0 + w)
            total += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == needle)
        return total

    def luminance(self, corner, size):
        """The rectangle's pixels as luminance (ITU-R BT.601), row by row."""
        x0, y0 = corner
        w, h = size
        values = []
        for y in range(y0, y0 + h):
            row = self.row(y, x0, x0 + w)
            values += [0.299 * row[i] + 0.587 * row[i + 1] + 0.114 * row[i + 2] for i in range(0, len(row), 3)]
        return values

    def find_splash(self, scale=1):
        """Top-left corner of a splash picture on screen (its grey frame), or
        None; on a screen of `scale` the picture is that many times larger."""
        w, h = SplashLayout(scale).size
        edge = bytes(SPLASH_BORDER) * w
        for y in range(0, self.height - h + 1):
            line = self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
            start = line.find(edge)
            while start >= 0:
                if start % 3 == 0:
                    x = start // 3
                    if (self.row(y + h - 1, x, x + w) == edge and
                            all(self.pixel(x, y + i) == SPLASH_BORDER and
                                self.pixel(x + w - 1, y + i) == SPLASH_BORDER for i in range(h))):
                        return x, y
                start = line.find(edge, start + 1)
        return None

    def splash_fill(self, corner, scale=1):
        """Width in pixels of the bar's black fill, or None when the strip shows
        anything other than fill followed by track on every row of the bar."""
        x0, y0 = corner
        left, top, right, bottom = SplashLayout(scale).bar
        widths = set()
        for y in range(y0 + top, y0 + bottom):
            strip = [self.pixel(x, y) for x in range(x0 + left, x0 + right)]
            fill = 0
            while fill < len(strip) and strip[fill] == SPLASH_FILL:
                fill += 1
            if any(p != SPLASH_TRACK for p in strip[fill:]):
                return None
            widths.add(fill)
        return widths.pop() if len(widths) == 1 else None

    def splash_frame(self, corner, size):
        """How many rings of the splash at `corner`, from its edge inwards, are
        wholly the frame's grey: the frame's thickness."""
        x0, y0 = corner
        w, h = size
        ring = 0
        while 2 * ring < min(w, h):
            left, top, right, bottom = x0 + ring, y0 + ring, x0 + w - 1 - ring, y0 + h - 1 - ring
            edge = bytes(SPLASH_BORDER) * (right - left + 1)
            if not (self.row(top, left, right + 1) == edge and self.row(bottom, left, right + 1) == edge and
                    all(self.pixel(left, y) == SPLASH_BORDER and self.pixel(right, y) == SPLASH_BORDER
                        for y in range(top, bottom + 1))):
                break
            ring += 1
        return ring

    def splash_bar(self, corner, size):
        """The bar as drawn in the splash at `corner`: the rectangle its black
        fill and its track cover together, relative to the corner with right and
        bottom exclusive, and the fill's width; None unless they make one clean
        rectangle: on every row fill then track, and neither of them on the
        pixels around it. Pure black shows nowhere else in the picture."""
        x0, y0 = corner
        w, h = size
        black = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                 if self.pixel(x, y) == SPLASH_FILL]
        if not black:
            return None
        left, top = min(x for x, _ in black), min(y for _, y in black)
        fill, bottom = max(x for x, _ in black) + 1 - left, max(y for _, y in black) + 1
        right = left + fill
        while right < x0 + w and self.pixel(right, top) == SPLASH_TRACK:
            right += 1
        expected = [SPLASH_FILL] * fill + [SPLASH_TRACK] * (right - left - fill)
        if any([self.pixel(x, y) for x in range(left, right)] != expected for y in range(top, bottom)):
            return None
        around = [(x, y) for x in range(left - 1, right + 1) for y in (top - 1, bottom)] + \
                 [(x, y) for x in (left - 1, right) for y in range(top, bottom)]
        if any(self.pixel(x, y) in (SPLASH_FILL, SPLASH_TRACK) for x, y in around):
            return None
        return (left - x0, top - y0, right - x0, bottom - y0), fill


def settle_display():
    """Does once what the first GTK program on a desktop does: GTK probes the
    display's visuals through OpenGL (loading Mesa, some 50 MB with its LLVM)
    and leaves the answer on the root window for every later GTK program. The
    program is never the first on a user's desktop; here it would be."""
    code = ("import gi; gi.require_version('Gdk', '3.0'); from gi.repository import Gdk; "
            "Gdk.Display.get_default().sync()")
    subprocess.run(["/usr/bin/python3", "-c", code], check=True, timeout=30)


class WindowManager:
    """A small window manager on the session's X server for the length of a
    with-block, so that windows are placed and framed as on a desktop."""

    def __init__(self, ws):
        self.ws = ws
        self.proc = None

    def __enter__(self):
        self.proc = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                     stderr=open(self.ws.log("openbox.err"), "w"))

        def managing():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                 text=True).stdout
            return "window id" in out or self.proc.poll() is not None
        _wait_for(managing, 10, "the window manager")
        if self.proc.poll() is not None:
            raise RuntimeError("the window manager did not start: " + open(self.ws.log("openbox.err")).read())
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(5)


def visible_windows(pid):
    """(window id, width, height) of every visible X window of a process."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    windows = []
    for wid in out:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                                  capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        if "WIDTH" in values:
            windows.append((wid, int(values["WIDTH"]), int(values["HEIGHT"])))
    return windows


# --- the program -----------------------------------------------------------------


@dataclasses.dataclass
class Box:
    text: str                     # the message, as the accessibility tree reads it
    labels: list                  # every non-empty label of the box
    buttons: list                 # names of its push buttons
    shown_at: float
    first_key_at: float = 0.0     # when Return was first pressed: it cannot close sooner
    closed_at: float = 0.0
    screenshot: str = ""
    windows: list = dataclasses.field(default_factory=list)  # (id, w, h) visible then
    browser_called_while_open: bool = False


@dataclasses.dataclass
class Run:
    name: str
    status: int
    started_at: float
    ended_at: float
    boxes: list
    output: str
    peak_rss_kb: int = 0          # the program's peak resident memory
    trace: str = ""               # prefix of the strace logs of its file-changing calls
    windows_version: tuple = ()   # under Wine: (major, minor, build, service pack) it reported
    wine_baseline_kb: int = 0     # under Wine: peak memory of a Wine process of ours with windows


def _walk(accessible, depth=0):
    if accessible is None or depth > 20:
        return
    yield accessible
    for i in range(accessible.childCount):
        yield from _walk(accessible.getChildAtIndex(i), depth + 1)


def _showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def _find_box(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                if window.getRoleName() in ("alert", "dialog") and _showing(window):
                    return window
        except Exception:  # the application went away while being read
            continue
    return None


def _read_box(window):
    labels, buttons = [], []
    for node in _walk(window):
        role = node.getRoleName()
        if role == "label" and node.name and _showing(node):
            labels.append(node.name)
        elif role == "push button" and _showing(node):
            buttons.append(node.name)
    return labels, buttons


def _box_gone(window):
    try:
        return not _showing(window)
    except Exception:
        return True


def _press_return(pid, windows):
    # Focus the box like a user's click would, then type Return: GTK ignores key
    # events sent to a window, so the key goes through the server.
    boxes = sorted((w for w in windows if (w[1], w[2]) != SPLASH_SIZE), key=lambda w: w[1] * w[2])
    if boxes:
        subprocess.run(["xdotool", "windowfocus", "--sync", boxes[-1][0]],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    subprocess.run(["xdotool", "key", "Return"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10)


# Every system call that can create, change or remove a file, and those that
# tell which process is the program's own.
TRACED_CALLS = ("open,openat,openat2,creat,truncate,mkdir,mkdirat,mknod,mknodat,rename,renameat,"
                "renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir,chmod,fchmodat,chown,"
                "fchownat,lchown,utime,utimes,utimensat,futimesat,execve,execveat,clone,clone3,fork,vfork")


class _Program:
    """The started program (or the tracer that runs it): reaped with wait4, so
    that its peak memory is known, and named by the pid of the program itself."""

    def __init__(self, proc, exe=None):
        self.proc = proc
        self.pid = proc.pid
        self.peak_rss_kb = 0
        if exe:
            self.pid = self._traced_child(exe)

    def _traced_child(self, exe):
        """The child of the tracer that runs `exe` (the tracer starts short-lived
        children of its own first, to probe the system)."""
        children = "/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)
        deadline = time.time() + 10
        while time.time() < deadline and self.poll() is None:
            with contextlib.suppress(OSError):
                with open(children) as f:
                    for pid in f.read().split():
                        with contextlib.suppress(OSError):
                            if os.readlink("/proc/%s/exe" % pid) == exe:
                                return int(pid)
            time.sleep(0.002)
        raise RuntimeError("the traced program did not start")

    def poll(self):
        if self.proc.returncode is None:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                # For a tracer this is the largest of it and the program it waited for.
                self.peak_rss_kb = usage.ru_maxrss
                self.proc.returncode = os.waitstatus_to_exitcode(status)
        return self.proc.returncode

    def wait(self):
        while self.poll() is None:
            time.sleep(0.02)
        return self.proc.returncode

    def kill(self):
        for pid in {self.pid, self.proc.pid}:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        self.wait()


def _record_box(ws, box, boxes, screenshots, on_box):
    """Notes what stands around a box just shown: whether the browser was
    already started, and the screen; then hands the box on."""
    box.browser_called_while_open = os.path.exists(ws.browser_record)
    if screenshots:
        box.screenshot = screenshot(os.path.join(ws.shots, "box-%d.png" % (len(boxes) + 1)))
    boxes.append(box)
    if on_box:
        on_box(box)


def run_program(ws, binary, name, press_ok=True, system_handlers=True, timeout=60,
                on_box=None, screenshots=True, user_home=None, trace=False):
    """Runs a copy of `binary` called `name` once and plays the user: each box is
    read, photographed and closed with Return. Without `press_ok` a person
    closes the boxes on the real display, and nothing is read: the session's
    accessibility bus must not be announced on the user's screen. With `trace`
    the program runs under strace, which records its file-changing calls in
    one log per process (Run.trace + "." + pid)."""
    exe = os.path.join(ws.bin, name)
    shutil.copyfile(binary, exe)
    os.chmod(exe, 0o755)
    output_path = ws.log("program.out")
    trace_path = ws.log("program.strace") if trace else ""
    command = [exe]
    if trace:
        command = ["strace", "-ff", "-qq", "--seccomp-bpf", "-s", "4096", "-e", "trace=" + TRACED_CALLS,
                   "-e", "signal=none", "-o", trace_path, "--"] + command
    settle_display()
    boxes = []
    started = time.time()
    with open(output_path, "w") as output:
        env = ws.program_env(system_handlers, user_home, accessible=press_ok)
        proc = _Program(subprocess.Popen(command, cwd=ws.home, env=env, stdout=output,
                                         stderr=subprocess.STDOUT), exe if trace else None)
    if not press_ok:
        proc.wait()
        with open(output_path) as f:
            return Run(name=name, status=proc.proc.returncode, started_at=started, ended_at=time.time(),
                       boxes=[], output=f.read(), peak_rss_kb=proc.peak_rss_kb, trace=trace_path)
    deadline = started + timeout
    try:
        while proc.poll() is None:
            if time.time() > deadline:
                raise RuntimeError("the program did not finish within %d s" % timeout)
            window = None
            with contextlib.suppress(Exception):
                window = _find_box(proc.pid)
            if window is None:
                time.sleep(0.05)
                continue
            # The box may be announced before its contents are: read until they are there.
            read_until = time.time() + 3.0
            labels, buttons = _read_box(window)
            while not (labels and buttons) and time.time() < read_until:
                time.sleep(0.05)
                labels, buttons = _read_box(window)
            box = Box(text="\n".join(labels), labels=labels, buttons=buttons, shown_at=time.time())
            box.windows = visible_windows(proc.pid)
            _record_box(ws, box, boxes, screenshots, on_box)
            next_key = 0.0
            while proc.poll() is None and not _box_gone(window):
                if time.time() > deadline:
                    raise RuntimeError("the box %r did not close" % box.text)
                if press_ok and time.time() >= next_key:
                    box.first_key_at = box.first_key_at or time.time()
                    _press_return(proc.pid, visible_windows(proc.pid))
                    next_key = time.time() + 2.0
                time.sleep(0.05)
            box.closed_at = time.time()
    finally:
        if proc.poll() is None:
            proc.kill()
    ended = time.time()
    with open(output_path) as f:
        output_text = f.read()
    return Run(name=name, status=proc.proc.returncode, started_at=started, ended_at=ended,
               boxes=boxes, output=output_text, peak_rss_kb=proc.peak_rss_kb, trace=trace_path)


# --- the registry store ------------------------------------------------------------


def _decode(text):
    # The toolkit's INI writer puts a backslash before some characters of names.
    return urllib.parse.unquote(re.sub(r"\\(.)", r"\1", text), errors="strict")


def registry_value(ws, key, name):
    """A string value of HKEY_CURRENT_USER as the program stored it, or None."""
    path = ws.registry_store()
    if not os.path.exists(path):
        return None
    wanted = [part.lower() for part in key.split("\\")]
    section = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if line.startswith("[") and line.endswith("]"):
                section = [_decode(p).lower() for p in line[1:-1].split("/")]
            elif "=" in line and section == wanted:
                entry, value = line.split("=", 1)
                if _decode(entry.strip()).lower() == name.lower():
                    return _decode(value.strip())
    return None


# --- the program under Wine ----------------------------------------------------

WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
# Written into a template prefix only once its boot has finished.
TEMPLATE_MARK = ".tessaloom-template"
# Large folders of a prefix that Wine only reads: a case's copy links them.
TEMPLATE_LINKED = (("drive_c", "windows", "system32"), ("drive_c", "windows", "winsxs"))
# Every wait on a Wine process is bounded by this, so that a hang fails with a name.
WINE_STEP_SECONDS = 30


def wine_version():
    return subprocess.run([WINE64, "--version"], capture_output=True, text=True, timeout=WINE_STEP_SECONDS,
                          env=dict(os.environ, WINEDEBUG="-all")).stdout.strip()


def _reg_escape(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def _reg_unescape(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt == "x":
                digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                if digits:
                    out.append(chr(int(digits.group(0), 16)))
                    i += 2 + len(digits.group(0))
                    continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(nxt, nxt))
            i += 2
            continue
        out.append(ch)
        i += 1
    return "".join(out)


class WinePrefix:
    """One Wine prefix: a 64-bit Windows with its own registry, Program Files
    and temporary folder, served by a wineserver of its own while it is used."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    def env(self, base=None, native_first=()):
        """The environment of a program in this prefix. Libraries named in
        `native_first` ("uxtheme.dll") are taken from a file wherever the
        search finds one before Wine's own, as Windows takes every library."""
        env = dict(os.environ if base is None else base)
        overrides = "mscoree,mshtml="
        if native_first:
            overrides += ";" + ",".join(os.path.splitext(name)[0] for name in native_first) + "=n,b"
        env.update(WINEPREFIX=self.path, WINEARCH="win64", WINEDEBUG="-all",
                   WINEDLLOVERRIDES=overrides, WINESERVER=WINESERVER)
        # Windows has its own idea of these; the host's would only mislead a reader.
        for name in ("ProgramFiles", "TMPDIR"):
            env.pop(name, None)
        return env

    def boot_template(self, log):
        """Makes this a template: a fresh prefix booted once (a Windows 10 by
        default), marked with the Wine release that booted it."""
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        env = self.env()
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        with open(log, "w") as out:
            for command in ([WINE64, "wineboot", "-i"],
                            [WINE64, "reg", "add", "HKCU\\Software\\Wine", "/v", "Version", "/d", "win10", "/f"],
                            [WINESERVER, "-w"]):
                subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                               check=True, timeout=180)
        with open(os.path.join(self.path, TEMPLATE_MARK), "w") as f:
            f.write(wine_version() + "\n")

    def template_ready(self):
        mark = os.path.join(self.path, TEMPLATE_MARK)
        if not os.path.exists(mark):
            return False
        with open(mark) as f:
            return f.read().strip() == wine_version()

    def copy_to(self, target):
        """A prefix of its own for one run, from this template: the system
        folders are hard links (Wine never writes them once booted), the rest,
        registry included, is copied."""
        if not self.template_ready():
            raise RuntimeError("the template prefix %s was not booted (or by another Wine)" % self.path)
        linked = {os.path.join(self.path, *parts) for parts in TEMPLATE_LINKED}

        def copy(source, dest):
            if source in linked:
                subprocess.run(["cp", "-al", source, dest], check=True, timeout=WINE_STEP_SECONDS)
            elif os.path.isdir(source) and not os.path.islink(source) and \
                    any(l.startswith(source + "/") for l in linked):
                os.makedirs(dest)
                for entry in os.listdir(source):
                    copy(os.path.join(source, entry), os.path.join(dest, entry))
            elif os.path.isdir(source) and not os.path.islink(source):
                shutil.copytree(source, dest, symlinks=True)
            else:
                shutil.copy2(source, dest, follow_symlinks=False)

        copy(self.path, target)
        os.remove(os.path.join(target, TEMPLATE_MARK))
        # The server's name for the prefix, from which its shared objects are
        # named: each copy makes its own, or copies running at once would meet.
        with contextlib.suppress(FileNotFoundError):
            os.remove(os.path.join(target, "wineserver"))
        return WinePrefix(target)

    def drive_c(self, *parts):
        return os.path.join(self.path, "drive_c", *parts)

    def program_files(self):
        return self.drive_c("Program Files")

    def user_folder(self):
        users = [u for u in os.listdir(self.drive_c("users")) if u != "Public"]
        if len(users) != 1:
            raise RuntimeError("expected one user folder in %s, found %r" % (self.drive_c("users"), users))
        return self.drive_c("users", users[0])

    def temp_folder(self):
        return os.path.join(self.user_folder(), "Temp")

    def set_screen_scale(self, scale):
        """The screen's scale as a Windows display setting, in pixels per inch
        (96 at 100 %, 120 at 125 %), written while no server holds the registry."""
        self._set_user_value("Control Panel\\Desktop", "LogPixels", "dword:%08x" % round(96 * scale), raw=True)

    def set_windows_version(self, version):
        """The Windows release Wine reports (winecfg's names: win10, win7,
        vista...). Written into the registry file while no server holds it."""
        self._set_user_value("Software\\Wine", "Version", version)

    def _set_user_value(self, key, name, value, raw=False):
        path = os.path.join(self.path, "user.reg")
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        header = "[%s]" % _reg_escape(key)
        entry = ('"%s"=%s\n' % (_reg_escape(name), value) if raw
                 else '"%s"="%s"\n' % (_reg_escape(name), _reg_escape(value)))
        section = next((i for i, l in enumerate(lines) if l.split(" ")[0].strip() == header), None)
        if section is None:
            lines += ["\n", "%s %d\n" % (header, int(time.time())), entry]
        else:
            end = section + 1
            while end < len(lines) and not lines[end].startswith("["):
                end += 1
            for i in range(section + 1, end):
                if lines[i].startswith('"%s"=' % _reg_escape(name)):
                    lines[i] = entry
                    break
            else:
                lines.insert(section + 1, entry)
        with open(path, "w", encoding="utf-8") as f:
            f.writelines(lines)

    def user_value(self, key, name):
        """A string value of HKEY_CURRENT_USER as the prefix's user.reg holds
        it (written when the server exits), or None."""
        path = os.path.join(self.path, "user.reg")
        wanted = key.lower()
        section = None
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for raw in f:
                line = raw.rstrip("\n")
                if line.startswith("["):
                    close = line.rfind("]")
                    section = _reg_unescape(line[1:close]).lower()
                elif section == wanted and line.startswith('"'):
                    match = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
                    if match and _reg_unescape(match.group(1)).lower() == name.lower():
                        value = match.group(2)
                        if not (value.startswith('"') and value.endswith('"')):
                            raise RuntimeError("%s\\%s is not a string: %s" % (key, name, value))
                        return _reg_unescape(value[1:-1])
        return None

    def start_server(self):
        """A persistent server: without it every program would wait for Wine's
        helper processes to end, and a run's time would not be the program's."""
        subprocess.run([WINESERVER, "-p"], env=self.env(), check=True, timeout=WINE_STEP_SECONDS,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop_server(self):
        """Ends every process of the prefix and waits for the server, which
        writes the registry files as it goes."""
        env = self.env()
        subprocess.run([WINESERVER, "-k"], env=env, timeout=WINE_STEP_SECONDS,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=env, timeout=WINE_STEP_SECONDS,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def snapshot(self):
        """Every file and folder of drive C: with what would show a change."""
        files = {}
        for folder, dirs, names in os.walk(self.drive_c()):
            for name in dirs + names:
                path = os.path.join(folder, name)
                st = os.lstat(path)
                files[path] = (st.st_mode, st.st_size, st.st_mtime_ns, st.st_ino)
        return files


class BoxReader:
    """tests/e2e/wine/boxreader.exe, started once in a prefix: one command a
    line in, one JSON line out. Every answer is awaited for a bounded time."""

    def __init__(self, prefix, exe, env, log):
        self.proc = subprocess.Popen([WINE64, os.path.abspath(exe)], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(log, "w"), cwd=prefix.drive_c())
        self.pending = b""
        self.transcript = []
        first = self._line(WINE_STEP_SECONDS, "its start")
        if first != "ready":
            raise RuntimeError("the box reader started with %r instead of ready" % first)

    def _line(self, seconds, what):
        import select
        deadline = time.time() + seconds
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.pending:
            left = deadline - time.time()
            if left <= 0:
                raise RuntimeError("the box reader gave no answer to %s within %.0f s" % (what, seconds))
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise RuntimeError("the box reader ended while answering %s (status %r)"
                                       % (what, self.proc.wait(5)))
                self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("utf-8").rstrip("\r")

    def ask(self, command, seconds):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        answer = json.loads(self._line(seconds, repr(command)))
        self.transcript.append((time.time(), command, answer))
        if "error" in answer:
            raise RuntimeError("the box reader refused %r: %s" % (command, answer["error"]))
        return answer

    def find(self, ms):
        return self.ask("find %d" % ms, ms / 1000.0 + 10)

    def press(self, hwnd):
        return self.ask("press " + hwnd, 15)

    def peak_kb(self):
        """Its peak resident memory: Wine's loader, libraries and window
        system with a small program of ours on top."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("the box reader's status shows no VmHWM")

    def close(self):
        with contextlib.suppress(OSError, BrokenPipeError):
            self.proc.stdin.write(b"quit\n")
            self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(5)


def run_program_wine(ws, prefix, binary, name, boxreader, system_handlers=True, timeout=60,
                     screenshots=True, press_ok=True, on_box=None, user_home=None, native_first=()):
    """run_program under Wine: a copy of the Windows `binary` called `name`.exe
    runs in `prefix` (whose server is running) while the box reader plays the
    user: each box is read, photographed and its OK pressed (and handed to
    `on_box` before that). The reader starts first, and with it Wine's own
    service processes, which on Windows are up long before any program: the
    run's time is the program's. Without `press_ok` a person closes the boxes
    on the real display, and nothing is read; `user_home` is as for run_program
    (winebrowser hands the URL to the desktop's opener); `native_first` is as
    for WinePrefix.env."""
    exe = os.path.join(ws.bin, name + ".exe")
    shutil.copyfile(binary, exe)
    os.chmod(exe, 0o755)
    output_path = ws.log("program.out")
    env = prefix.env(ws.program_env(system_handlers, user_home, accessible=False), native_first)
    if not press_ok:
        started = time.time()
        with open(output_path, "w") as output:
            proc = _Program(subprocess.Popen([WINE64, exe], cwd=ws.home, env=env, stdout=output,
                                             stderr=subprocess.STDOUT))
        proc.wait()
        with open(output_path) as f:
            return Run(name=name, status=proc.proc.returncode, started_at=started, ended_at=time.time(),
                       boxes=[], output=f.read(), peak_rss_kb=proc.peak_rss_kb)
    log = open(ws.log("boxes.jsonl"), "w")

    def note(event, **fields):
        log.write(json.dumps(dict(fields, event=event, time=time.time())) + "\n")
        log.flush()

    reader_started = time.time()
    reader = BoxReader(prefix, boxreader, env, ws.log("boxreader.err"))
    seen = reader.ask("version", 10)
    windows_version = (seen["major"], seen["minor"], seen["build"], seen["sp"])
    note("reader ready", seconds=time.time() - reader_started, windows=seen)
    boxes = []

    started = time.time()
    with open(output_path, "w") as output:
        proc = _Program(subprocess.Popen([WINE64, exe], cwd=ws.home, env=env, stdout=output,
                                         stderr=subprocess.STDOUT))
    note("started", pid=proc.pid)
    deadline = started + timeout
    try:
        while proc.poll() is None:
            if time.time() > deadline:
                raise RuntimeError("the program did not finish within %d s" % timeout)
            found = reader.find(200)
            if not found["box"]:
                continue
            # A box may be found before its dialog has filled it in.
            read_until = time.time() + 3.0
            while not (found["texts"] and found["buttons"]) and time.time() < read_until:
                time.sleep(0.05)
                found = reader.find(0)
                if not found["box"]:
                    break
            if not found["box"]:
                continue
            box = Box(text="\n".join(found["texts"]), labels=found["texts"], buttons=found["buttons"],
                      shown_at=time.time())
            box.windows = visible_windows(proc.pid)
            note("shown", box=found["box"], window_class=found["class"], texts=found["texts"],
                 buttons=found["buttons"], x_windows=box.windows)
            _record_box(ws, box, boxes, screenshots, on_box)
            while True:
                if time.time() > deadline:
                    raise RuntimeError("the box %r did not close" % box.text)
                box.first_key_at = box.first_key_at or time.time()
                note("pressing", box=found["box"])
                pressed = reader.press(found["box"])
                note("pressed", box=found["box"], by=pressed["by"], gone=pressed["gone"])
                if pressed["gone"]:
                    break
            box.closed_at = time.time()
        wine_baseline_kb = reader.peak_kb()
    finally:
        if proc.poll() is None:
            proc.kill()
        reader.close()
        log.close()
    ended = time.time()
    with open(output_path) as f:
        output_text = f.read()
    return Run(name=name, status=proc.proc.returncode, started_at=started, ended_at=ended,
               boxes=boxes, output=output_text, peak_rss_kb=proc.peak_rss_kb,
               windows_version=windows_version, wine_baseline_kb=wine_baseline_kb)


if __name__ == "__main__":
    if sys.argv[1:] == ["update-host"]:
        print(UPDATE_HOST)
        sys.exit(0)
    print("usage: refservice.py update-host", file=sys.stderr)
    sys.exit(2)
