"""The private folders of one run of the program, inside a session made by
rig/refservice/enter-session, and what can be read back from them: the
registry store the program writes and the files it opens."""
import os
import re
import signal
import subprocess
import sys
import time
import urllib.parse


def leave_cleanly_on_terminate():
    """A terminated run still stops its servers: SIGTERM unwinds like an exit."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))


def wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while not predicate():
        if time.time() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.02)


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
        wait_for(lambda: "Watches established" in open(err).read() or self.proc.poll() is not None,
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

