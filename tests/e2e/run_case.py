#!/usr/bin/python3
"""Runs one end-to-end case inside a session made by enter-session and checks
everything a user (and the machine) can observe of it.

    run_case.py --case NAME --binary PATH --check VLQCHECK --products DIR
    run_case.py --wine --case NAME --binary EXE --check VLQCHECK_EXE --products DIR --boxreader EXE --template PREFIX

With --wine the binary is the Windows program, run under Wine in a prefix of
the case's own copied from the booted template (wine_cases.py has the table,
and the checks that cannot apply there). Each run is followed by the check
program against the same servers, which must agree with it (agreement.py).
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys

import rig.refservice as rs
from rig import desktop, file_changes, hostile, pixels, runner, splash_picture, wine, workspace
from rig import e2e
from rig.e2e import Checks, check_boxes, check_browser, check_files_wine, report
import program_dlls
import agreement
import cases
from cases import case
import wine_cases

# The check program's name, as a support desk has it beside the program.
CHECK_PROGRAM = "vlqcheck.exe"

# Whatever the network sends, the program stays below this.
PEAK_MEMORY_KB = 64 * 1024


def check_splash(c, settings, run, splash_shot):
    """The reference service's reply is held until the screen is photographed,
    so the splash must be there at 50 % whenever that service answers."""
    if settings["service"] in ("refused", "unresolvable", "hostile"):
        return
    if not c.that(os.path.exists(splash_shot), "no screenshot was taken while the service was asked"):
        return
    # On a screen of any scale the splash looks the size it was designed at:
    # every length of it is the design's times the scale.
    layout = pixels.SplashLayout(settings["scale"])
    size = layout.size
    screen = pixels.Screen(splash_shot)
    corner = screen.find_splash(layout.scale)
    if c.that(corner is not None, "no splash of %dx%d on screen while the service was asked (%s)"
              % (size + (splash_shot,))):
        c.that(corner == ((screen.width - size[0]) // 2, (screen.height - size[1]) // 2),
               "the splash is not centred: at %r" % (corner,))
        fill = screen.splash_fill(corner, layout.scale)
        c.that(fill == layout.fill(50), "the bar shows a fill of %r pixels, expected %d (50 %%)"
               % (fill, layout.fill(50)))
        c.that(screen.count(pixels.SPLASH_BLUE, corner, size) > 0, "the splash picture's blue is missing")
        check_splash_parts(c, screen, corner, layout)


# Window styles (winuser.h).
WS_POPUP = 0x80000000
WS_CAPTION = 0x00C00000
WS_BORDER = 0x00800000
WS_THICKFRAME = 0x00040000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080


def check_splash_window_wine(c, settings, run):
    """Under Wine, the splash window's style as Windows keeps it: a pop-up
    without title bar or frame, above other windows, with no taskbar button.
    Looked for while the service is asked, as check_splash photographs it."""
    if settings["service"] in ("refused", "unresolvable", "hostile"):
        return
    seen = run.splash_window
    if not c.that(seen, "no window showing a picture of the splash's size was found while no box was open"):
        return
    style, exstyle = seen["style"], seen["exstyle"]
    print("splash window %s: style 0x%08x, extended style 0x%08x" % (seen["splash"], style, exstyle))
    c.that(style & WS_POPUP, "the splash window is no pop-up (style 0x%08x)" % style)
    c.that(not (style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME)),
           "the splash window has a title bar or frame (style 0x%08x)" % style)
    c.that(exstyle & WS_EX_TOPMOST, "the splash window is not kept above others (extended style 0x%08x)" % exstyle)
    c.that(exstyle & WS_EX_TOOLWINDOW,
           "the splash window is no tool window, so it gets a taskbar button (extended style 0x%08x)" % exstyle)


def check_splash_parts(c, screen, corner, layout):
    """The frame's thickness, the bar's place and thickness, and the picture:
    the plain one at 100 %, above it the denser artwork, sharp."""
    frame = screen.splash_frame(corner, layout.size)
    c.that(frame == layout.frame, "the splash's frame is %d pixels thick, expected %d" % (frame, layout.frame))
    bar = screen.splash_bar(corner, layout.size)
    c.that(bar == (layout.bar, layout.fill(50)),
           "the bar (rectangle, fill) is %r, expected %r" % (bar, (layout.bar, layout.fill(50))))
    percent = "%g %%" % (layout.scale * 100)
    print("splash at %s: %dx%d at %r, frame %d, bar %r" % ((percent,) + layout.size + (corner, frame, bar)))
    if layout.scale == 1:
        differing = splash_picture.plain_at_one(screen, corner)
        c.that(differing == 0, "%d pixels of the picture differ from the plain picture" % differing)
        return
    m = splash_picture.measure(screen, corner, layout)
    print("picture at %s: edge steepness %.1f (plain enlarged %.1f, %.2f times), difference from the artwork "
          "%.2f (plain enlarged %.2f, %.2f of it)"
          % (percent, m["steepness"], m["plain_steepness"], m["steepness"] / m["plain_steepness"],
             m["difference"], m["plain_difference"], m["difference"] / m["plain_difference"]))
    c.that(m["steepness"] >= splash_picture.SHARPER_THAN_PLAIN * m["plain_steepness"],
           "the picture's edges are no sharper than the plain picture's enlarged: steepness %.1f, "
           "plain enlarged %.1f" % (m["steepness"], m["plain_steepness"]))
    c.that(m["difference"] <= splash_picture.CLOSER_THAN_PLAIN * m["plain_difference"],
           "the picture is not the artwork made for twice the density: it differs from it by %.2f, "
           "the plain picture enlarged by %.2f" % (m["difference"], m["plain_difference"]))


def check_service(c, settings, requests, run):
    if settings["service"] in ("refused", "unresolvable"):
        c.that(requests == [], "a service that cannot be reached got requests")
        return
    if not c.that(len(requests) == 1, "expected one web-service call, got %d" % len(requests)):
        return
    c.that(requests[0]["problem"] is None, "the web-service call was malformed: %s" % requests[0]["problem"])
    brand_box = [b for b in run.boxes if b.text == cases.BRAND_NOT_FOUND]
    if brand_box:
        c.that(requests[0]["time"] >= brand_box[0].first_key_at,
               "the service was asked before %r was closed" % cases.BRAND_NOT_FOUND)


def check_update_info(c, settings, requests):
    expected = settings["update_info"]
    if expected is None:
        c.that(requests == [], "update-info requests were made: %r" % requests)
        return
    path, status = expected
    pattern = re.compile(re.escape(path) + r"\?p=\d+$")
    matching = [r for r in requests if pattern.match(r[0]) and r[1] == status]
    c.that(len(requests) == 1 and len(matching) == 1,
           "expected one request %s?p=<time> answered %s, got %r" % (path, status, requests))


def check_timing(c, settings, run, event_at):
    """The last box is the outcome: it shows within the case's bound, measured
    from the event the bound names (cases.after)."""
    if not run.boxes or settings["bound"] is None:
        return
    event, not_before, within = settings["bound"]
    at = event_at(event)
    if not c.that(at is not None, "no time for %r, which the case's bound is measured from" % event):
        return
    shown = run.boxes[-1].shown_at - at
    print("last box %.1f s after %s (bound %.1f to %.1f s)" % (shown, event, not_before, within))
    c.that(not_before <= shown <= within, "the last box showed %.1f s after %s, expected between %.1f and %.1f s"
           % (shown, event, not_before, within))


def check_memory(c, run):
    c.that(0 < run.peak_rss_kb < PEAK_MEMORY_KB,
           "peak memory %d KiB, expected below %d KiB" % (run.peak_rss_kb, PEAK_MEMORY_KB))


def check_files(c, ws, run, exe, planted):
    """The program changes no file but its temporary file and its registry
    store (and the desktop session's runtime folder, where the toolkit's
    accessibility bridge keeps its socket), and never opens a file that a
    location names on this machine."""
    changes = file_changes.program_changes(run.trace, exe, ws.home)
    store = os.path.dirname(ws.registry_store())
    allowed = [ws.program_tmp, store, ws.runtime]
    # Every run stores the brand: a trace without that write saw nothing.
    c.that(any(change[2].startswith(store + "/") for change in changes),
           "the trace %s shows no write of the registry store" % run.trace)
    for pid, call, path, result in file_changes.outside(changes, allowed):
        c.that(False, "process %s changed a file outside its folders: %s(%s) = %s" % (pid, call, path, result))
    if planted:
        opened = file_changes.program_opened(run.trace, exe, ws.home, planted)
        c.that(opened == [], "the planted update-info file was opened: %r" % opened)


def servers(ws, settings, planted, hold_until=None):
    """The web service and the update server of the case, as a context. Given
    `hold_until`, the service's first reply waits for that file as well as for
    the screenshot."""
    stack = contextlib.ExitStack()
    hostile_service = settings["service"] == "hostile"
    hostile_update = settings["update_server"] == "hostile"
    mode = "refused" if hostile_service or settings["service"] == "unresolvable" else settings["service"]
    services = stack.enter_context(rs.Services(
        ws, mode=mode, reply=settings["reply"], nginx=settings["update_server"] == "nginx",
        splash_shot=os.path.join(ws.shots, "splash.png"), hold_until=hold_until))
    peer = None
    if hostile_service or hostile_update:
        address = rs.SERVICE_ADDRESS if hostile_service else rs.UPDATE_ADDRESS
        peer = stack.enter_context(hostile.Running(ws, address, settings["behaviour"], planted=planted))

    def service_requests():
        if hostile_service:
            return peer.requests()
        return services.service_requests()

    def update_requests():
        if hostile_update:
            return [(r["target"], r["status"].split()[0] if r["status"] else None)
                    for r in peer.requests()]
        return services.update_requests()

    def event_at(event):
        side, what = event.split()
        if (side == "service" and hostile_service) or (side == "update" and hostile_update):
            return peer.event_at(what)
        if what == "answered":
            return services.service_replied_at() if side == "service" else services.update_answered_at()
        return None

    return stack, service_requests, update_requests, event_at


def plant_info(ws):
    """A good update-info file on this machine, offering a newer setup."""
    path = os.path.join(ws.root, "planted", "update.ini")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(os.path.join(rs.WWW, "dl", "update.ini"), path)
    return path


def unresolvable_service(ws):
    """Drops the service host from the session's hosts file (in place: it is
    bind-mounted over /etc/hosts)."""
    with open("/etc/hosts", "r+") as f:
        lines = [" ".join(word for word in line.split() if word != ws.service_host) + "\n" for line in f]
        f.seek(0)
        f.truncate()
        f.writelines(lines)


def check_product(c, settings, watch, ws):
    if settings["product_opened"] is None:
        return
    opened = watch.opened(rs.installed_exe(ws))
    if settings["product_opened"]:
        c.that(bool(opened), "the installed executable was never read")
    else:
        c.that(opened == [], "the installed executable was opened: %r" % opened)


def check_windows_release(c, settings, run):
    expected = wine_cases.RELEASES[settings["windows"]]
    seen = run.windows_version
    c.that(seen and (seen[0], seen[1], seen[3]) == expected,
           "Wine reported Windows %r, the case is set on %s %r" % (seen, settings["windows"], expected))


def check_memory_wine(c, run):
    """The Linux bound on top of what Wine itself costs a windowed process."""
    own = run.peak_rss_kb - run.wine_baseline_kb
    c.that(run.wine_baseline_kb > 0 and 0 < own < PEAK_MEMORY_KB,
           "peak memory %d KiB, %d KiB above Wine's own %d KiB, expected below %d KiB above it"
           % (run.peak_rss_kb, own, run.wine_baseline_kb, PEAK_MEMORY_KB))


def check_planted_wine(c, planted_watch, planted):
    if planted_watch is not None:
        opened = planted_watch.opened(planted)
        c.that(opened == [], "the planted update-info file was opened: %r" % opened)


def plant_dlls(ws, planted):
    """A library of every name that Windows would look for in the program's
    folder and the current folder, planted in both. KnownDLLs are left out:
    Windows never looks for them there, and Wine, which has no KnownDLLs,
    would load them from there while starting any program at all."""
    names = program_dlls.searched_for()
    for folder in (ws.bin, ws.home):
        for name in names:
            shutil.copyfile(planted, os.path.join(folder, name))
    return names


def marks(ws):
    """The marks planted libraries left: (library path, process, what
    brought it in: "start" or "call <module>") for each load."""
    found = []
    for folder in (ws.bin, ws.home):
        for entry in sorted(os.listdir(folder)):
            library, dot, rest = entry.lower().partition(".dll.")
            if dot and rest.endswith(".loaded"):
                with open(os.path.join(folder, entry)) as f:
                    for requester in f.read().split("\n"):
                        if requester:
                            found.append((os.path.join(folder, library + ".dll"), rest[:-len(".loaded")],
                                          requester.lower()))
    return found


def imported_by(exe):
    """The libraries an executable imports (the loader resolves them at start)."""
    import pefile
    pe = pefile.PE(exe, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    return {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def check_planted_dlls(c, ws, prefix, settings, names, control):
    """No planted library came into the program, nor into the check program
    run after it from the same folder, on its own account: neither
    asked for by a call of the program's code (a delay-loaded import, a load
    by name) nor an import of the program. Wine's own system libraries bring
    some in, as they start or later on their own calls (on Windows they are
    KnownDLLs, whose imports Windows takes from System32): those are listed,
    not failed. The control program, which imports version.dll plainly, shows
    that a planted library can be seen."""
    imports = {program.lower(): imported_by(os.path.join(ws.bin, program))
               for program in (settings["program"] + ".exe", CHECK_PROGRAM)}
    for library, process, how in marks(ws):
        name = os.path.basename(library)
        by_program = process in imports and (how == "call " + process or (how == "start" and name in imports[process]))
        print("  %s loaded into %s: %s%s" % (library, process, how, " (its own)" if by_program else " (Wine's own)"))
        c.that(not by_program, "%s loaded the planted %s (%s)" % (process, library, how))
    control_exe = os.path.join(ws.bin, "control.exe")
    shutil.copyfile(control, control_exe)
    status = subprocess.run([wine.WINE64, control_exe], cwd=ws.home, env=prefix.env(ws.program_env(), names),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=wine.WINE_STEP_SECONDS).returncode
    c.that(any(library == os.path.join(ws.bin, "version.dll") and process == "control.exe"
               for library, process, _ in marks(ws)),
           "the control program (exit status %r) did not load the planted version.dll: the case "
           "cannot tell a planted library from Windows' own" % status)


def check_observed(c, settings, run, ws, splash_shot, servers_seen, watch):
    """What both kinds of run check alike, while the servers still run."""
    service_requests, update_requests, event_at = servers_seen
    check_timing(c, settings, run, event_at)
    check_splash(c, settings, run, splash_shot)
    check_browser(c, settings, run, ws)
    check_service(c, settings, service_requests(), run)
    check_update_info(c, settings, update_requests())
    check_product(c, settings, watch, ws)


def check_with_vlqcheck(c, settings, run, ws, command, env):
    """The check program, against the same servers once the program is done
    with them (agreement.py)."""
    record = desktop.read_browser_record(ws)
    agreement.check_agreement(c, settings, [box.text for box in run.boxes], record["urls"] if record else [],
                              command, env, ws.home)


def prepare_desktop(ws, settings, products):
    """The installed product, the browser handler and the hosts file of the case."""
    if settings["installed"]:
        rs.install_product(ws, os.path.join(products, "tarnwick-%s.exe" % settings["installed"]))
    if settings["handler"] == "record":
        desktop.install_browser_handler(ws)
    if settings["service"] == "unresolvable":
        unresolvable_service(ws)


def main_wine(options):
    """The case under Wine: the same servers and checks, the Windows program,
    the window API instead of the accessibility tree, the prefix's registry
    and drive C: instead of the XDG folders."""
    settings = wine_cases.case(options.case)
    ws, prefix = e2e.wine_workspace(options)
    c = Checks()
    prefix.set_windows_version(settings["windows"])
    if settings["scale"] != 1:
        prefix.set_screen_scale(settings["scale"])

    prepare_desktop(ws, settings, options.products)
    splash_shot = os.path.join(ws.shots, "splash.png")
    temp = prefix.temp_folder()

    planted = plant_info(ws)
    planted_dlls = plant_dlls(ws, options.planted) if settings.get("plant_dlls") else ()
    # The service answers once the reader has seen the splash window, however fast the machine.
    splash_seen = os.path.join(ws.root, "splash.seen")
    stack, *servers_seen = servers(ws, settings, planted, hold_until=splash_seen)
    prefix.start_server()
    try:
        with stack:
            before = prefix.snapshot()
            with workspace.FileOpenWatch(ws) as watch, \
                    workspace.FileOpenWatch(ws, os.path.dirname(planted), "planted") as planted_watch:
                run = wine.run_program_wine(ws, prefix, options.binary, settings["program"], options.boxreader,
                                            system_handlers=settings["handler"] != "none",
                                            native_first=planted_dlls,
                                            splash_size=pixels.SplashLayout(settings["scale"]).size,
                                            splash_seen=splash_seen)
            after = prefix.snapshot()
            c.that(run.status == 255, "exit status %r, expected 255" % run.status)
            check_windows_release(c, settings, run)
            check_boxes(c, settings["boxes"], run, ws, settings["scale"])
            # The splash check above looks among the program's X windows: Wine must show them.
            for i, box in enumerate(run.boxes, 1):
                c.that(box.windows, "box %d: no X window of the program's process was found" % i)
            check_observed(c, settings, run, ws, splash_shot, servers_seen, watch)
            # With planted libraries the check program runs from their folder too, as a
            # support desk runs it from a customer's Downloads folder.
            check = options.check
            if planted_dlls:
                check = os.path.join(ws.bin, CHECK_PROGRAM)
                shutil.copyfile(options.check, check)
            check_with_vlqcheck(c, settings, run, ws, [wine.WINE64, check],
                                prefix.env(ws.program_env(accessible=False), planted_dlls))
            check_splash_window_wine(c, settings, run)
            check_planted_wine(c, planted_watch, planted)
            if planted_dlls:
                check_planted_dlls(c, ws, prefix, settings, planted_dlls, options.control)
    finally:
        prefix.stop_server()
    check_memory_wine(c, run)
    check_files_wine(c, prefix, before, after, temp)

    brand = prefix.user_value(r"Software\R9Solutions\General Information", "TarnwickWebBrand")
    c.that(brand == settings["brand"], "stored brand %r, expected %r" % (brand, settings["brand"]))

    print("case %s under Wine (%s): %s.exe, exit status %s, %.1f s, peak memory %.1f MiB (Wine's own %.1f MiB)"
          % (options.case, settings["windows"], settings["program"], run.status, run.ended_at - run.started_at,
             run.peak_rss_kb / 1024, run.wine_baseline_kb / 1024))
    return report(c, run)


def main():
    plants = lambda name: bool(wine_cases.case(name).get("plant_dlls"))
    options = e2e.options(list(cases.CASES) + list(cases.PINNED), ["boxreader"], wine_cases.names(),
                          needs=["check"], planted=plants, control=plants)
    if options.wine:
        return main_wine(options)
    settings = case(options.case)
    ws = workspace.Workspace()
    c = Checks()

    prepare_desktop(ws, settings, options.products)
    splash_shot = os.path.join(ws.shots, "splash.png")
    exe = os.path.join(ws.bin, settings["program"])

    planted = plant_info(ws)
    stack, *servers_seen = servers(ws, settings, planted)
    with stack:
        with workspace.FileOpenWatch(ws) as watch:
            run = runner.run_program(ws, options.binary, settings["program"],
                                     system_handlers=settings["handler"] != "none", trace=True)
        c.that(run.status == 255, "exit status %r, expected 255" % run.status)
        check_boxes(c, settings["boxes"], run, ws)
        check_observed(c, settings, run, ws, splash_shot, servers_seen, watch)
        check_with_vlqcheck(c, settings, run, ws, [options.check], ws.program_env(accessible=False))
    check_memory(c, run)
    check_files(c, ws, run, exe, planted)

    brand = workspace.registry_value(ws, r"Software\R9Solutions\General Information", "TarnwickWebBrand")
    c.that(brand == settings["brand"], "stored brand %r, expected %r" % (brand, settings["brand"]))
    leftovers = os.listdir(ws.program_tmp)
    c.that(leftovers == [], "files left in the temporary folder: %r" % leftovers)

    print("case %s: %s, exit status %s, %.1f s, peak memory %.1f MiB"
          % (options.case, settings["program"], run.status, run.ended_at - run.started_at,
             run.peak_rss_kb / 1024))
    return report(c, run)


if __name__ == "__main__":
    sys.exit(main())
