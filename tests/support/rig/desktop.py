"""The user's desktop around the program: the X server's first GTK client,
a window manager, the program's windows, screenshots, and a default browser of
ours that records the URLs it is given."""
import ctypes
import json
import os
import subprocess
import time

from rig.workspace import wait_for

# The recording browser, beside this package.
BROWSER_HANDLER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "browser_handler.py")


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



def screenshot(path):
    subprocess.run(["/usr/bin/import", "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    return path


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
        wait_for(managing, 60, "the window manager")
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



class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(window):
    """Asks the X window `window` (an id) to close, with the message a window
    manager sends when it closes a window (WM_DELETE_WINDOW). A window
    manager itself declines to close the splash, which offers no close
    function among its hints; other window managers, and task switchers
    through them, ask regardless."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event)):
            raise RuntimeError("the close request could not be sent to window %s" % window)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)
