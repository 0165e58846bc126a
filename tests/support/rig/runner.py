"""The program run as a user runs it: started under a name of its own in the
workspace, each message box read through the accessibility tree (AT-SPI),
photographed and closed with Return; what happened comes back as a Run."""
import contextlib
import dataclasses
import os
import shutil
import signal
import subprocess
import time

from rig.desktop import screenshot, settle_display, visible_windows
from rig.pixels import SPLASH_SIZE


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
    splash_window: dict = None    # under Wine: the splash's window, style and extended style as seen
    exited_at: float = 0.0        # when the program's process was seen to have ended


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


class Program:
    """The started program (or the tracer that runs it): reaped with wait4, so
    that its peak memory is known, and named by the pid of the program itself."""

    def __init__(self, proc, exe=None):
        self.proc = proc
        self.pid = proc.pid
        self.peak_rss_kb = 0
        self.exited_at = 0.0
        if exe:
            self.pid = self._traced_child(exe)

    def _traced_child(self, exe):
        """The child of the tracer that runs `exe` (the tracer starts short-lived
        children of its own first, to probe the system)."""
        children = "/proc/%d/task/%d/children" % (self.proc.pid, self.proc.pid)
        deadline = time.time() + 60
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
                self.exited_at = time.time()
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


def record_box(ws, box, boxes, screenshots, on_box):
    """Notes what stands around a box just shown: whether the browser was
    already started, and the screen; then hands the box on."""
    box.browser_called_while_open = os.path.exists(ws.browser_record)
    if screenshots:
        box.screenshot = screenshot(os.path.join(ws.shots, "box-%d.png" % (len(boxes) + 1)))
    boxes.append(box)
    if on_box:
        on_box(box)


def run_program(ws, binary, name, press_ok=True, system_handlers=True, timeout=240,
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
        proc = Program(subprocess.Popen(command, cwd=ws.home, env=env, stdout=output,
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
            record_box(ws, box, boxes, screenshots, on_box)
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
               boxes=boxes, output=output_text, peak_rss_kb=proc.peak_rss_kb, trace=trace_path,
               exited_at=proc.exited_at)
