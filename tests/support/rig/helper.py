"""A helper process of the rig's, started once and then asked: one command a
line in, one answer a line out (JSON, after a first line that says it is
ready), every answer awaited for a bounded time. Starting a process costs
time a wait of the program's may not have on a busy machine; asking one that
runs costs only what it does."""
import contextlib
import json
import os
import select
import subprocess
import time

# How long a helper may take to start or to answer, however busy the machine.
ANSWER_SECONDS = 120


class HelperEnded(RuntimeError):
    """The helper's process ended while an answer was awaited."""


class Helper:
    def __init__(self, name, command, env=None, log=os.devnull, cwd=None, ready="ready", quit_command=None):
        self.name = name
        self.quit_command = quit_command
        self.proc = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=open(log, "w"), cwd=cwd)
        self.pending = b""
        self.transcript = []
        first = self.line(ANSWER_SECONDS, "its start")
        if first != ready:
            raise RuntimeError("the %s started with %r instead of %r" % (name, first, ready))

    def line(self, seconds, what):
        deadline = time.time() + seconds
        fd = self.proc.stdout.fileno()
        while b"\n" not in self.pending:
            left = deadline - time.time()
            if left <= 0:
                raise RuntimeError("the %s gave no answer to %s within %.0f s" % (self.name, what, seconds))
            readable, _, _ = select.select([fd], [], [], left)
            if readable:
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise HelperEnded("the %s ended while answering %s (status %r)"
                                      % (self.name, what, self.proc.wait(5)))
                self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode("utf-8").rstrip("\r")

    def ask(self, command, seconds=ANSWER_SECONDS):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()
        answer = json.loads(self.line(seconds, repr(command)))
        self.transcript.append((time.time(), command, answer))
        if isinstance(answer, dict) and "error" in answer:
            raise RuntimeError("the %s refused %r: %s" % (self.name, command, answer["error"]))
        return answer

    def close(self):
        with contextlib.suppress(OSError, BrokenPipeError):
            if self.quit_command:
                self.proc.stdin.write((self.quit_command + "\n").encode())
            self.proc.stdin.close()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
