"""A hand on the desktop for the tests of what the program draws while it
waits: it photographs the screen, and lays a window of another program over
part of it for a moment, as a desktop lays one over the splash: an X window of
its own (override-redirect, so that no window manager moves it), drawn in one
colour, mapped above every other, then taken away. Whatever was under it must
then be drawn again by its own program; an X server without backing store
keeps nothing of it.

It is started once and then told what to do, so that each deed costs only
itself however busy the machine is (a wait of the program's may have 10 s in
all); the photographs are taken by the process itself and looked at later:

    python3 -m rig.cover FOLDER
      -> "ready"
    shot NAME            -> {"shot": PATH, "time": T}
    cover NAME X Y W H   -> {"held": PATH, "covered": PATH, "gone": T, "after": [[SECONDS, PATH], ...]}
         the screen before, with the cover, and this many seconds after the
         cover was gone (AFTER_SECONDS)
"""
import json
import os
import sys
import time

# When the screen is photographed again after the cover went.
AFTER_SECONDS = (0.25, 0.75, 2.0)


def main():
    folder = sys.argv[1]
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, Gtk

    display = Gdk.Display.get_default()
    root = Gdk.get_default_root_window()

    def settle():
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)
        display.sync()

    def shot(name):
        path = os.path.join(folder, name + ".png")
        settle()
        Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()).savev(path, "png", [], [])
        return path

    style = Gtk.CssProvider()
    style.load_from_data(b"window { background-color: #ff0000; }")

    def cover(name, x, y, width, height):
        held = shot(name + "-held")
        window = Gtk.Window(type=Gtk.WindowType.POPUP)
        window.move(x, y)
        window.set_default_size(width, height)
        window.get_style_context().add_provider(style, Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
        window.show_all()
        shown = time.time()
        while time.time() < shown + 0.2:
            settle()
            time.sleep(0.01)
        covered = shot(name + "-covered")
        window.destroy()
        settle()
        gone = time.time()
        after = []
        for seconds in AFTER_SECONDS:
            time.sleep(max(0.0, gone + seconds - time.time()))
            after.append([seconds, shot("%s-after-%g" % (name, seconds))])
        return dict(held=held, covered=covered, gone=gone, after=after)

    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "shot" and len(words) == 2:
            answer = dict(shot=shot(words[1]), time=time.time())
        elif words[0] == "cover" and len(words) == 6:
            answer = cover(words[1], *(int(w) for w in words[2:]))
        else:
            answer = dict(error="unknown command %r" % line.strip())
        print(json.dumps(answer), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
