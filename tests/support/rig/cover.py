"""A window of another program laid over part of the screen for a moment, as
a desktop lays one over the splash: an X window of its own (override-redirect,
so that no window manager moves it), drawn in one colour, mapped above every
other, then taken away. Whatever was under it must then be drawn again by its
own program; an X server without backing store keeps nothing of it.

    python3 -m rig.cover X Y WIDTH HEIGHT MILLISECONDS [SHOT]

With SHOT the screen is photographed into that file while the cover is up.
Prints the time (time.time()) at which the cover was gone from the screen.
"""
import subprocess
import sys
import time


def main():
    x, y, width, height, ms = (int(v) for v in sys.argv[1:6])
    shot = sys.argv[6] if len(sys.argv) > 6 else None
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, Gtk

    window = Gtk.Window(type=Gtk.WindowType.POPUP)
    window.move(x, y)
    window.set_default_size(width, height)
    style = Gtk.CssProvider()
    style.load_from_data(b"window { background-color: #ff0000; }")
    window.get_style_context().add_provider(style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
    window.show_all()
    display = Gdk.Display.get_default()
    shown = time.time()
    photographed = shot is None
    while time.time() < shown + ms / 1000.0 or not photographed:
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)
        display.sync()
        if not photographed and time.time() > shown + 0.1:
            subprocess.run(["/usr/bin/import", "-window", "root", shot], check=True, timeout=30)
            photographed = True
        time.sleep(0.01)
    window.destroy()
    display.sync()
    print("%.6f" % time.time())
    return 0


if __name__ == "__main__":
    sys.exit(main())
