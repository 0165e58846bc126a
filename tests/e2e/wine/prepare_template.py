#!/usr/bin/python3
"""Boots the template Wine prefix that every end-to-end case under Wine copies,
once per build: a prefix already booted by the installed Wine is kept.

    prepare_template.py PREFIX
"""
import os
import sys
import time

from rig import wine


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    template = wine.WinePrefix(sys.argv[1])
    if template.template_ready():
        print("template prefix %s is booted (%s)" % (template.path, wine.wine_version()))
        return 0
    started = time.time()
    log = template.path.rstrip("/") + ".boot.log"
    try:
        template.boot_template(log)
    except Exception as error:
        print("booting the template prefix %s failed: %s\n%s" % (template.path, error, open(log).read()),
              file=sys.stderr)
        return 1
    print("template prefix %s booted in %.1f s (%s)" % (template.path, time.time() - started, wine.wine_version()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
