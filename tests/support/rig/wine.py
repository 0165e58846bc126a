"""The Windows program under Wine: prefixes booted once and copied per run,
their registry and drive C:, and a box reader of ours that reads each message
box through the window API and presses its OK."""
import argparse
import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from rig.desktop import visible_windows
from rig.helper import ANSWER_SECONDS, Helper, HelperEnded
from rig.runner import Box, Program, Run, record_box


WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
# Written into a template prefix only once its boot has finished.
TEMPLATE_MARK = ".tessaloom-template"
# Large folders of a prefix that Wine only reads: a case's copy links them.
TEMPLATE_LINKED = (("drive_c", "windows", "system32"), ("drive_c", "windows", "winsxs"))
# Every wait on a Wine process is bounded by this, so that a hang fails with a
# name: far more than any step takes, however busy the machine.
WINE_STEP_SECONDS = 120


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

    def copy_to(self, target, as_template=False):
        """A prefix of its own for one run, from this template: the system
        folders are hard links (Wine never writes them once booted), the rest,
        registry included, is copied. `as_template` keeps the copy a template,
        for copies of its own to be made from while this one is in use."""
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
        if not as_template:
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


class BoxReader(Helper):
    """boxreader.exe (tests/support/wine/boxreader.c), started once in a prefix (rig.helper)."""

    @classmethod
    def started(cls, prefix, exe, env, log):
        """A reader that has said it is ready. On a loaded machine Wine now and
        then fails to start a process, which then ends at once without a word;
        such a start is made once more, and only that one."""
        try:
            return cls(prefix, exe, env, log)
        except HelperEnded as e:
            with open(log, "a") as f:
                f.write("started again: %s\n" % e)
            return cls(prefix, exe, env, log + ".again")

    def __init__(self, prefix, exe, env, log):
        super().__init__("box reader", [WINE64, os.path.abspath(exe)], env=env, log=log, cwd=prefix.drive_c(),
                         quit_command="quit")

    def find(self, ms):
        return self.ask("find %d" % ms, ms / 1000.0 + ANSWER_SECONDS)

    def press(self, hwnd):
        return self.ask("press " + hwnd)

    def peak_kb(self):
        """Its peak resident memory: Wine's loader, libraries and window
        system with a small program of ours on top."""
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        raise RuntimeError("the box reader's status shows no VmHWM")


def run_program_wine(ws, prefix, binary, name, boxreader, system_handlers=True, timeout=240,
                     screenshots=True, press_ok=True, on_box=None, user_home=None, native_first=(),
                     splash_size=None, splash_seen=None):
    """run_program under Wine: a copy of the Windows `binary` called `name`.exe
    runs in `prefix` (whose server is running) while the box reader plays the
    user: each box is read, photographed and its OK pressed (and handed to
    `on_box` before that). The reader starts first, and with it Wine's own
    service processes, which on Windows are up long before any program: the
    run's time is the program's. Without `press_ok` a person closes the boxes
    on the real display, and nothing is read; `user_home` is as for run_program
    (winebrowser hands the URL to the desktop's opener); `native_first` is as
    for WinePrefix.env. Given the splash's `splash_size`, the reader also looks
    for the splash window while no box is open, and the run keeps the first
    answer that found it; given `splash_seen`, that file is made then."""
    exe = os.path.join(ws.bin, name + ".exe")
    shutil.copyfile(binary, exe)
    os.chmod(exe, 0o755)
    output_path = ws.log("program.out")
    env = prefix.env(ws.program_env(system_handlers, user_home, accessible=False), native_first)
    if not press_ok:
        started = time.time()
        with open(output_path, "w") as output:
            proc = Program(subprocess.Popen([WINE64, exe], cwd=ws.home, env=env, stdout=output,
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
    reader = BoxReader.started(prefix, boxreader, env, ws.log("boxreader.err"))
    seen = reader.ask("version")
    windows_version = (seen["major"], seen["minor"], seen["build"], seen["sp"])
    note("reader ready", seconds=time.time() - reader_started, windows=seen)
    boxes = []
    splash_window = None

    started = time.time()
    with open(output_path, "w") as output:
        proc = Program(subprocess.Popen([WINE64, exe], cwd=ws.home, env=env, stdout=output,
                                         stderr=subprocess.STDOUT))
    note("started", pid=proc.pid)
    deadline = started + timeout
    try:
        while proc.poll() is None:
            if time.time() > deadline:
                raise RuntimeError("the program did not finish within %d s" % timeout)
            found = reader.find(200)
            if not found["box"]:
                if splash_size and not splash_window:
                    seen_splash = reader.ask("splash %d %d" % splash_size)
                    if seen_splash["splash"]:
                        splash_window = seen_splash
                        note("splash", **seen_splash)
                        if splash_seen:
                            open(splash_seen, "w").close()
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
            record_box(ws, box, boxes, screenshots, on_box)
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
               windows_version=windows_version, wine_baseline_kb=wine_baseline_kb,
               splash_window=splash_window, exited_at=proc.exited_at)



def run_in_own_prefix(template, command):
    """Runs `command` (its environment given WINEPREFIX) in a copy of the
    booted `template` of its own, under a Wine server of its own, and removes
    the copy after. Wine makes a program's sockets in its server: a program
    that must see a private network namespace needs a server started there."""
    work = tempfile.mkdtemp(prefix="tessaloom-wine-")
    try:
        prefix = WinePrefix(template).copy_to(os.path.join(work, "prefix"))
        prefix.start_server()
        try:
            return subprocess.run(command, env=prefix.env()).returncode
        finally:
            prefix.stop_server()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def prepare_template(template, log):
    """Boots `template` unless the installed Wine booted it already, and says so."""
    if template.template_ready():
        print("template prefix %s is booted (%s)" % (template.path, wine_version()))
        return 0
    started = time.time()
    try:
        template.boot_template(log)
    except Exception as error:
        print("booting the template prefix %s failed: %s\n%s" % (template.path, error, open(log).read()),
              file=sys.stderr)
        return 1
    print("template prefix %s booted in %.1f s (%s)" % (template.path, time.time() - started, wine_version()))
    return 0


def main():
    parser = argparse.ArgumentParser(description="Wine prefixes of the tests")
    commands = parser.add_subparsers(dest="command", required=True)
    template = commands.add_parser("template", help="boot PREFIX as a template unless this Wine booted it "
                                                    "(the boot's log: LOG, by default PREFIX.boot.log)")
    template.add_argument("prefix")
    template.add_argument("--log")
    snapshot = commands.add_parser("snapshot", help="copy the template PREFIX, while nothing runs in it, "
                                                    "into a template TARGET of its own")
    snapshot.add_argument("prefix")
    snapshot.add_argument("target")
    own = commands.add_parser("own-prefix", help="run a command in a copy of the booted TEMPLATE")
    own.add_argument("template")
    own.add_argument("program", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    if options.command == "template":
        return prepare_template(WinePrefix(options.prefix), options.log or options.prefix.rstrip("/") + ".boot.log")
    if options.command == "snapshot":
        shutil.rmtree(options.target, ignore_errors=True)
        WinePrefix(options.prefix).copy_to(options.target, as_template=True)
        return 0
    program = options.program[1:] if options.program[:1] == ["--"] else options.program
    return run_in_own_prefix(options.template, program)


if __name__ == "__main__":
    sys.exit(main())
