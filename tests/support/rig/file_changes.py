"""What a traced run of the program did to files: every path its own
processes opened for writing, created, renamed, linked, removed or changed
the mode, owner or times of, read from strace's per-process logs.

Processes that the program started and that then ran another executable (the
browser handler and its helpers) are not the program: what they do after
that exec is left out, and so is every process they start.
"""
import codecs
import glob
import os
import re

WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC")
# A path argument, with the directory descriptor before it if there is one.
PATH_ARGUMENT = re.compile(r'(?:(AT_FDCWD|-?\d+), )?"((?:[^"\\]|\\.)*)"')
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)(.*)$")
EXEC = re.compile(r'^execve(?:at)?\((?:\S+, )?"((?:[^"\\]|\\.)*)"')


def _text(escaped):
    return codecs.escape_decode(escaped.encode("utf-8"))[0].decode("utf-8", "replace")


def _paths(arguments, cwd):
    """The paths a call names, made absolute. A relative path from a directory
    descriptor other than the working folder's cannot be placed, and shows as
    such (strace's -y, which would name the folder, can stall a GTK program)."""
    paths = []
    for match in PATH_ARGUMENT.finditer(arguments):
        descriptor, path = match.group(1), _text(match.group(2))
        if os.path.isabs(path) or descriptor in (None, "AT_FDCWD"):
            paths.append(os.path.normpath(os.path.join(cwd, path)))
        else:
            paths.append("<descriptor %s>/%s" % (descriptor, path))
    return paths


def _changed_paths(call, arguments, cwd):
    if call in ("open", "openat", "openat2"):
        if not any(flag in arguments for flag in WRITE_FLAGS):
            return []
        return _paths(arguments, cwd)[:1]
    if call in ("symlink", "symlinkat"):
        return _paths(arguments, cwd)[1:]  # the first is the link's content
    if call in ("utimensat", "futimesat") and '"' not in arguments:
        return ["<descriptor %s>" % arguments.split(",")[0]]
    if call in ("execve", "execveat", "clone", "clone3", "fork", "vfork"):
        return []
    return _paths(arguments, cwd)


SPAWN = re.compile(r"^(?:clone3?|v?fork)\(.*\)\s+=\s+(\d+)")


def _program_calls(prefix, program):
    """(pid, call, arguments, result) of every call the program's own
    processes made, from the logs PREFIX.<pid> of `strace -ff -o PREFIX`. A
    process started by one that already runs another program (a shell of the
    browser handler and what it starts) is not the program's either."""
    logs = {log.rsplit(".", 1)[1]: log for log in glob.glob(prefix + ".*")}
    lines, foreign_from, children = {}, {}, {}
    for pid, log in logs.items():
        with open(log, errors="replace") as f:
            lines[pid] = f.readlines()
        for index, line in enumerate(lines[pid]):
            executed = EXEC.match(line)
            if executed and line.rstrip().endswith("= 0") and _text(executed.group(1)) != program \
                    and pid not in foreign_from:
                foreign_from[pid] = index  # from here on another program runs in this process
            spawned = SPAWN.match(line)
            if spawned:
                children.setdefault(pid, []).append((index, spawned.group(1)))
    foreign = set()
    pending = [child for pid, start in foreign_from.items()
               for index, child in children.get(pid, []) if index > start]
    while pending:
        pid = pending.pop()
        if pid not in foreign:
            foreign.add(pid)
            pending.extend(child for _, child in children.get(pid, []))
    for pid in sorted(lines):
        if pid in foreign:
            continue
        for index, line in enumerate(lines[pid]):
            if index >= foreign_from.get(pid, len(lines[pid])):
                break
            call = CALL.match(line)
            if call:
                yield pid, call.group(1), call.group(2), (call.group(3) + call.group(4)).strip()


def program_changes(prefix, program, cwd):
    """(pid, call, path, result) for every change the program made or tried.
    Making a folder that is already there (the parents of one being made) is
    no change."""
    return [(pid, name, path, result)
            for pid, name, arguments, result in _program_calls(prefix, program)
            if not (name.startswith("mkdir") and "EEXIST" in result)
            for path in _changed_paths(name, arguments, cwd)]


def program_opened(prefix, program, cwd, path):
    """The calls by which the program opened `path`, in any mode."""
    return [(pid, name, result) for pid, name, arguments, result in _program_calls(prefix, program)
            if name.startswith("open") and path in _paths(arguments, cwd)[:1]]


def outside(changes, allowed):
    """The changes to paths not inside one of the `allowed` folders or files."""
    def permitted(path):
        return any(path == root or path.startswith(root.rstrip("/") + "/") for root in allowed)
    return [change for change in changes if not permitted(change[2])]
