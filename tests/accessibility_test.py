#!/usr/bin/python3
# The window as a screen reader sees it over the accessibility bus (AT-SPI): the tree with its
# roles and names, the focus, the true extents on the screen, and a "Press" that draws.
# Runs on a private X server and session bus, so:
#   scripts/with-xvfb.sh dbus-run-session -- tests/accessibility_test.py PROGRAM REFERENCES OUT_DIR
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The private session bus leads to a private accessibility bus; none from the caller's desktop,
# and the program switches its bridge on because a screen reader asks, not by a Qt override.
os.environ.pop("AT_SPI_BUS_ADDRESS", None)
os.environ.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)

import pyatspi  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

program, reference, out = sys.argv[1], sys.argv[2], os.path.join(sys.argv[3], "accessibility")
work = tempfile.mkdtemp()
app_log = open(os.path.join(work, "app.log"), "w+")
failures = []


def fail(message):
    app_log.seek(0)
    sys.exit("accessibility_test: " + message + "".join("\n  program: " + line.rstrip()
                                                        for line in app_log))


def check(condition, message):
    if not condition:
        failures.append(message)


def wait_for(what, probe):
    """Polls probe until it returns something true; the deadline only keeps a broken run from
    hanging, a passing run meets it at once."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        # Lets the bus library take in the events that keep its view of the program current.
        while GLib.MainContext.default().iteration(False):
            pass
        result = probe()
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def describe(accessible):
    return f"{accessible.getRoleName()} {accessible.name!r}"


def states(accessible):
    return set(accessible.getState().getStates())


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def is_plain_ascii(text):
    return all(0x20 <= ord(c) <= 0x7E for c in text)


def a11y_status(method, arguments):
    return Gio.bus_get_sync(Gio.BusType.SESSION).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", method, arguments,
        None, Gio.DBusCallFlags.NONE, -1, None).unpack()


# What a screen reader does when it starts: tell the toolkits that one is listening. Qt 6.4 waits
# for ScreenReaderEnabled, which at-spi2-core 2.62 no longer has; it keeps IsEnabled alone.
status = a11y_status("GetAll", GLib.Variant("(s)", ("org.a11y.Status",)))[0]
for switch in ("IsEnabled", "ScreenReaderEnabled"):
    if switch in status:
        a11y_status("Set", GLib.Variant("(ssv)", ("org.a11y.Status", switch,
                                                  GLib.Variant("b", True))))

app = subprocess.Popen([program], stdout=app_log, stderr=app_log)
try:
    desktop = pyatspi.Registry.getDesktop(0)

    def our_application():
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.get_process_id() == app.pid and child.childCount:
                return child
        return None

    application = wait_for("the program on the accessibility bus", our_application)
    screen_checks = os.path.join(os.path.dirname(os.path.abspath(__file__)), "screen_checks.sh")
    window_id, client_x, client_y, _, _ = run(screen_checks, "window").split()
    client_x, client_y = int(client_x), int(client_y)

    # The tree: application, one frame, and the controls in the order they were made.
    check(application.getRole() == pyatspi.ROLE_APPLICATION, "top is " + describe(application))
    check(application.childCount == 1, f"the application has {application.childCount} children")
    frame = application.getChildAtIndex(0)
    check((frame.getRole(), frame.name) == (pyatspi.ROLE_FRAME, "Form1"),
          "the window is exposed as " + describe(frame))
    captions = ["Pis", "Zmaz", "Nakresli", "pyramida", "Snehuliak", "Terc", "Sachovnica"]
    expected_tree = [(pyatspi.ROLE_PUSH_BUTTON, captions[0]), (pyatspi.ROLE_CANVAS, None)] + [
        (pyatspi.ROLE_PUSH_BUTTON, caption) for caption in captions[1:]]
    children = [frame.getChildAtIndex(i) for i in range(frame.childCount)]
    check([(c.getRole(), None if c.getRole() == pyatspi.ROLE_CANVAS else c.name) for c in children]
          == expected_tree, "the window's children are " + ", ".join(map(describe, children)))
    if failures:
        fail("\n  ".join(failures))
    buttons = {c.name: c for c in children if c.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    area = next(c for c in children if c.getRole() == pyatspi.ROLE_CANVAS)

    # The drawing area: a name and a different description, in the program's plain-ASCII Slovak;
    # the user draws on it with the mouse, so it never takes the focus.
    check(area.name and area.description and area.name != area.description,
          f"drawing area name {area.name!r}, description {area.description!r}")
    check(is_plain_ascii(area.name + area.description), "drawing area text is not plain ASCII")
    # A screen reader at its default punctuation level speaks the name of a mark such as ";"
    # ("semi"), but pauses at commas and full stops.
    spoken = set(c for c in area.name + area.description if not c.isalnum() and c not in " ,.")
    check(not spoken, f"drawing area text has marks a screen reader reads aloud: {sorted(spoken)}")
    check(pyatspi.STATE_FOCUSABLE not in states(area), "the drawing area is focusable")

    # Extents on the screen agree with the window the X server shows, and with the layout.
    check(extents(frame) == (client_x, client_y, 341, 247),
          f"frame extents {extents(frame)}, window client at ({client_x}, {client_y}) 341 x 247")
    layout = {"canvas": (8, 16, 220, 220)}
    layout.update({caption: (240, 16 + 24 * i, 75, 25) for i, caption in enumerate(captions)})
    for name, accessible in [("canvas", area)] + list(buttons.items()):
        x, y, w, h = layout[name]
        check(extents(accessible) == (client_x + x, client_y + y, w, h),
              f"{name}: screen extents {extents(accessible)}, expected "
              f"{(client_x + x, client_y + y, w, h)}")
    for caption, button in buttons.items():
        check({pyatspi.STATE_FOCUSABLE, pyatspi.STATE_ENABLED, pyatspi.STATE_SHOWING}
              <= states(button), caption + " is not a focusable, enabled, showing button")

    # Focus: once the window has the keyboard, as a window manager gives it on mapping, the
    # first button in tab order holds it, and only that one; a screen reader learns of it from
    # the focus event and speaks the object that event names.
    focus_events = []

    def on_focus(event):
        if event.detail1:
            focus_events.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    run("xdotool", "windowfocus", window_id)
    wait_for("the window to become active", lambda: pyatspi.STATE_ACTIVE in states(frame))
    wait_for("a focus event", lambda: focus_events)
    check(focus_events[0] == "Pis", f"the first focus event names {focus_events[0]!r}, not 'Pis'")
    focused = [name for name, button in buttons.items() if pyatspi.STATE_FOCUSED in states(button)]
    check(focused == ["Pis"], f"focused at start: {focused}, expected ['Pis']")
    if failures:
        fail("\n  ".join(failures))

    # "Press" through the bus runs each button's command; the figures are deterministic.
    area_x, area_y = extents(area)[:2]
    shot = os.path.join(work, "area.png")
    white = os.path.join(work, "white.png")
    run("convert", "-size", "220x220", "xc:white", white)

    def differing_pixels(expected):
        run("import", "-window", "root", "-crop", f"220x220+{area_x}+{area_y}", "+repage", shot)
        return run(screen_checks, "differing", expected, shot).strip()

    def press(caption, expected):
        action = buttons[caption].queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            fail(f"{caption} offers the actions {names}, no Press")
        action.doAction(names.index("Press"))
        deadline = time.monotonic() + 20
        while (diff := differing_pixels(expected)) != "0" and time.monotonic() < deadline:
            time.sleep(0.05)
        if diff != "0":
            os.makedirs(out, exist_ok=True)
            shutil.copy(expected, os.path.join(out, "expected.png"))
            shutil.copy(shot, os.path.join(out, "actual.png"))
            subprocess.run(["compare", expected, shot, os.path.join(out, "diff.png")],
                           capture_output=True)
            fail(f"Press on {caption}: {diff} pixels of the area differ; images in {out}")

    press("Sachovnica", os.path.join(reference, "fig_chessboard.png"))
    press("pyramida", os.path.join(reference, "fig_chessboard_then_pyramid.png"))
    press("Zmaz", white)
    if app.poll() is not None:
        fail(f"the program exited with status {app.returncode}")
    print("accessibility_test: passed")
finally:
    if app.poll() is None:
        app.terminate()
        app.wait()
    shutil.rmtree(work)
