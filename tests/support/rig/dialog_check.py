"""Runs dialog_check.exe under Wine, in a copy of the end-to-end cases'
template prefix, and passes when it reports that the dialog loaded.

    python3 -m rig.dialog_check EXE TEMPLATE WORKDIR     (under an X server)
"""
import os
import shutil
import subprocess
import sys

from rig import wine


def main():
    exe, template, work = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    prefix = wine.WinePrefix(template).copy_to(os.path.join(work, "prefix"))
    result = os.path.join(work, "result.txt")
    prefix.start_server()
    try:
        with open(os.path.join(work, "wine.log"), "w") as log:
            subprocess.run([wine.WINE64, exe, "Z:" + result.replace("/", "\\")], env=prefix.env(),
                           stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, timeout=120)
    finally:
        prefix.stop_server()
    text = open(result).read() if os.path.exists(result) else "no result was written"
    print("dialog resources under Wine: %s" % text)
    return 0 if text == "ok" else 1


if __name__ == "__main__":
    sys.exit(main())
