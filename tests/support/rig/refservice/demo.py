#!/usr/bin/python3
"""One run of the program against the reference service, shown to a newcomer.
Runs inside a session made by enter-session (scripts/demo sets it up).

    demo.py --outcome NAME --binary PATH --products DIR --out DIR
            [--display] [--real-browser] [--windows --boxreader EXE --template PREFIX]

With --windows the binary is the Windows program, run under Wine in a prefix
copied from the booted template; the box reader of the end-to-end runs plays
the user when there is no display.
"""
import argparse
import contextlib
import os
import shutil
import sys
import time

import rig.refservice as rs
from rig import desktop, runner, wine, workspace

OUTCOMES = {
    "newer": dict(program="ACMEVLQDownloader", installed="5.1", info="update.ini",
                  story="installed Corvellan 5.1; the update-info file offers 5.2", offers=True),
    "up-to-date": dict(program="ACMEVLQDownloader", installed="5.2", info="current.ini",
                       story="installed Corvellan 5.2; the update-info file offers 5.2"),
    "os-too-old": dict(program="ACMEVLQDownloader", installed="5.2", info="newer-os.ini",
                       story="the offered setup asks for a newer Windows than this system reports"),
    "no-service": dict(program="ACMEVLQDownloader", installed="5.1", info=None,
                       story="nothing listens where the web service should be"),
    "no-brand": dict(program="VLQDownloader", installed="5.1", info="update.ini",
                     story="the program's file name carries no brand; 5.1 installed, 5.2 offered",
                     offers=True),
    "no-update-file": dict(program="ACMEVLQDownloader", installed="5.1", info="missing.ini",
                           story="the web service names an update-info file the server does not have"),
}

# Long enough for a person to see the splash wait for the service.
DISPLAY_DELAY = 1.5


def show_text(text):
    return "\n".join("    " + line for line in text.split("\n"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--outcome", choices=sorted(OUTCOMES), default="newer")
    parser.add_argument("--binary", required=True)
    parser.add_argument("--products", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--display", action="store_true")
    parser.add_argument("--real-browser", action="store_true")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--boxreader")
    parser.add_argument("--template")
    options = parser.parse_args()
    if options.windows and not (options.boxreader and options.template):
        parser.error("--windows needs --boxreader and --template")
    workspace.leave_cleanly_on_terminate()
    outcome = OUTCOMES[options.outcome]
    ws = workspace.Workspace()
    headless = not options.display

    prefix = None
    if options.windows:
        prefix = wine.WinePrefix(options.template).copy_to(os.path.join(ws.root, "wineprefix"))
        # The program looks for the installed product where Windows says Program Files is.
        ws.programfiles = prefix.program_files()

    print("Outcome %r: %s." % (options.outcome, outcome["story"]))
    if prefix:
        print("Under %s, in the Wine prefix %s." % (wine.wine_version(), prefix.path))
    print("Web service: http://%s/zqdb.asmx on %s; update host %s on %s (private namespace)."
          % (ws.service_host, rs.SERVICE_ADDRESS, rs.UPDATE_HOST, rs.UPDATE_ADDRESS))
    rs.install_product(ws, os.path.join(options.products, "tarnwick-%s.exe" % outcome["installed"]))
    user_home = os.environ.get("TESSALOOM_USER_HOME") if options.real_browser else None
    desktop.install_browser_handler(ws, fetch=True, user_handlers=options.real_browser)

    os.makedirs(options.out, exist_ok=True)
    splash_shot = os.path.join(options.out, "splash.png") if headless else None
    mode = "refused" if outcome["info"] is None else "reply"
    reply = "OK|0|" + rs.update_url(outcome["info"]) if outcome["info"] else ""

    def on_box(box):
        print("Message box %d:\n%s" % (on_box.count, show_text(box.text)))
        on_box.count += 1
    on_box.count = 1

    with contextlib.ExitStack() as session:
        if headless:
            session.enter_context(desktop.WindowManager(ws))
        session.enter_context(rs.Services(ws, mode=mode, reply=reply, splash_shot=splash_shot,
                                          delay=0.0 if headless else DISPLAY_DELAY))
        print("Running %s%s%s" % (outcome["program"], ".exe" if prefix else "", "" if headless else
                                  " on your display: click OK in each box."))
        if prefix:
            prefix.start_server()
            session.callback(prefix.stop_server)
            run = wine.run_program_wine(ws, prefix, options.binary, outcome["program"], options.boxreader,
                                        press_ok=headless, on_box=on_box if headless else None,
                                        user_home=user_home, timeout=120)
        else:
            run = runner.run_program(ws, options.binary, outcome["program"], press_ok=headless,
                                     on_box=on_box if headless else None, user_home=user_home,
                                     timeout=120)
        record = desktop.read_browser_record(ws, 10.0) if not options.real_browser else None
        if options.real_browser and outcome.get("offers"):
            if sys.stdin.isatty():
                input("The servers stay up for your browser's download; press Enter to stop them. ")
            else:
                time.sleep(30)

    if headless:
        for box in run.boxes:
            shutil.copy(box.screenshot, options.out)
    print("Exit status: %d" % run.status)
    if record:
        for url in record["urls"]:
            print("URL handed to the browser: %s" % url)
        for download in record["downloads"]:
            if "error" in download:
                print("  fetching it failed: %s" % download["error"])
            else:
                print("  fetched inside the namespace: %d bytes, SHA-256 %s"
                      % (download["size"], download["sha256"]))
    elif not options.real_browser:
        print("No URL was handed to the browser.")
    if prefix:
        # Written into user.reg by the prefix's server, which has ended with the session above.
        brand = prefix.user_value(r"Software\R9Solutions\General Information", "TarnwickWebBrand")
        print("Brand recorded in the registry (HKEY_CURRENT_USER of the Wine prefix): %r" % brand)
    else:
        brand = workspace.registry_value(ws, r"Software\R9Solutions\General Information", "TarnwickWebBrand")
        print("Brand recorded in the registry store: %r" % brand)
    if headless:
        shots = sorted(os.listdir(options.out))
        print("Screenshots (%s) in: %s" % (", ".join(shots), options.out))
    return 0 if run.status == 255 else 1


if __name__ == "__main__":
    sys.exit(main())
