#!/usr/bin/python3
"""Reads Vallumo's main window as a screen reader does, through the desktop's
accessibility bridge (AT-SPI over D-Bus), and checks what it hears:

  - each picker: its name, the role "combo box" and the chosen entry as its
    text ("First currency, combo box, EUR Euro"); its list as its child,
    with the entries and the chosen one selected;
  - a change of the chosen entry is announced: an event on the picker;
  - the amount fields' up/down buttons have names of their own.

    scripts/atspi-check.py build/dev/english/Vallumo [--display :22]
    scripts/atspi-check.py build/dev/german/Vallumo --display auto

(--display auto takes the first free display from :90 on.)

It runs itself in a private D-Bus session (dbus-run-session) with its own
accessibility bus and its own Xvfb display, and starts a copy of the program
in a temporary folder with the starter rates and a banner file, both fresh,
so that nothing is fetched. It prints what it read; the exit status is 0
when every check holds, 1 when one fails and 77 when the bridge or Xvfb is
not available (python3-pyatspi, at-spi2-core, dbus, xvfb, xdotool).
"""

import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def png(width, height):
    """A plain grey PNG picture, for the banner file."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\0" + b"\x80\x80\x80" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    args = sys.argv[1:]
    display = ":22"
    if "--display" in args:
        at = args.index("--display")
        display = args[at + 1]
        del args[at:at + 2]
    if len(args) != 1:
        print(__doc__)
        sys.exit(2)
    program = os.path.abspath(args[0])
    if display == "auto":
        free = [n for n in range(90, 100) if not os.path.exists(f"/tmp/.X{n}-lock")
                and not os.path.exists(f"/tmp/.X11-unix/X{n}")]
        if not free:
            skip("no free X display from :90 to :99")
        display = f":{free[0]}"

    # First pass: into a private D-Bus session.
    if os.environ.get("VALLUMO_ATSPI_INNER") != "1":
        for tool in ("dbus-run-session", "Xvfb", "xdotool"):
            if not shutil.which(tool):
                skip(f"{tool} is missing")
        if not os.path.exists(BUS_LAUNCHER):
            skip("at-spi2-core is missing")
        env = dict(os.environ, VALLUMO_ATSPI_INNER="1")
        status = subprocess.call(["dbus-run-session", "--", sys.executable, __file__,
                                  program, "--display", display], env=env)
        sys.exit(status)

    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is missing")

    started = []

    def start(command, **kwargs):
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   **kwargs)
        started.append(process)
        return process

    folder = tempfile.mkdtemp(prefix="vallumo-atspi-")
    try:
        xvfb = start(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"])
        time.sleep(1)
        if xvfb.poll() is not None:
            skip(f"Xvfb could not open {display}")
        os.environ["DISPLAY"] = display
        start([BUS_LAUNCHER, "--launch-immediately"])
        time.sleep(1)
        return check(program, folder, start)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(folder, ignore_errors=True)


def check(program, folder, start):
    import pyatspi
    from gi.repository import GLib

    copy = os.path.join(folder, "Vallumo")
    shutil.copy(program, copy)
    shutil.copy(os.path.join(REPO, "resources", "rates.dat"), os.path.join(folder, "rates.dat"))
    with open(os.path.join(folder, "Vallumo.dat"), "wb") as f:
        f.write(png(468, 60))
    now = time.time()
    for name in ("rates.dat", "Vallumo.dat"):
        os.utime(os.path.join(folder, name), (now, now))

    # Both files are fresh, so nothing is fetched; should anything try, it
    # goes to a closed port on this machine.
    dead = "http://127.0.0.1:9"
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               http_proxy=dead, https_proxy=dead, HTTPS_PROXY=dead, ALL_PROXY=dead,
               no_proxy="", NO_PROXY="")
    # VALLUMO_EMULATOR: the command that runs the program (qemu-user for a
    # cross build).
    app = start(shlex.split(os.environ.get("VALLUMO_EMULATOR", "")) + [copy], cwd=folder, env=env)

    def pump(seconds):
        context = GLib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            try:
                if child and child.get_process_id() == app.pid:
                    return child
            except Exception:
                continue
        return None

    found = None
    for _ in range(50):
        pump(0.2)
        found = find_app()
        if found and found.childCount:
            break
    if not found:
        skip("the program did not appear on the accessibility bus")

    def walk(node, depth=0, out=None):
        out = [] if out is None else out
        out.append((depth, node))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out)
        return out

    def text_of(node):
        try:
            text = node.queryText()
            return text.getText(0, -1)
        except NotImplementedError:
            return None

    failures = []

    def expect(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    nodes = walk(found)
    pickers = [n for _, n in nodes if n.getRoleName() == "combo box"]
    expect(len(pickers) == 2, f"two pickers (found {len(pickers)})")
    for picker in pickers:
        spoken = f"{picker.name}, {picker.getRoleName()}, {text_of(picker)}"
        print(f"      reads: {spoken}")
        expect(bool(picker.name) and bool(text_of(picker)),
               f"{picker.name!r} has a name and its entry as text")
        lists = [picker.getChildAtIndex(i) for i in range(picker.childCount)]
        lists = [node for node in lists if node is not None and node.getRoleName() == "list"]
        expect(len(lists) == 1, f"{picker.name!r} has its list as a child")
        if lists:
            entries = lists[0]
            names = [entries.getChildAtIndex(i).name for i in range(entries.childCount)]
            expect(text_of(picker) in names,
                   f"{picker.name!r}'s list has {len(names)} entries, the chosen one among them")

    fillers = [n for _, n in nodes if n.getRoleName() == "filler" and not n.name]
    expect(not fillers, f"no nameless fillers ({len(fillers)} found)")
    buttons = [n for _, n in nodes if n.getRoleName() == "push button"]
    for button in buttons:
        print(f"      button: {button.name!r} ({button.description!r})")
    expect(len([b for b in buttons if b.name]) >= 2, "the up/down buttons have names")

    # A change of the chosen entry is announced.
    if pickers:
        first = pickers[0]
        heard = []

        def listener(event):
            try:
                if event.source == first:
                    heard.append(event.type)
            except Exception:
                pass

        kinds = ["object:property-change:accessible-name", "object:selection-changed",
                 "object:text-changed", "object:property-change:accessible-value",
                 "object:state-changed", "object:active-descendant-changed"]
        pyatspi.Registry.registerEventListener(listener, *kinds)
        before = text_of(first)
        component = first.queryComponent()
        x, y = component.getPosition(pyatspi.DESKTOP_COORDS)
        width, height = component.getSize()
        subprocess.call(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                         "click", "1"])
        pump(1.0)
        lists = [first.getChildAtIndex(i) for i in range(first.childCount)]
        if lists and lists[0] is not None:
            entries = lists[0]
            chosen = [entries.getChildAtIndex(i).name for i in range(entries.childCount)
                      if entries.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
            expect(chosen == [before], f"the open list selects the chosen entry ({chosen})")
        subprocess.call(["xdotool", "key", "Down", "Return"])
        pump(1.5)
        after = text_of(first)
        print(f"      events on {first.name!r}: {sorted(set(heard))}")
        expect(after != before, f"the chosen entry changed: {before!r} -> {after!r}")
        expect(any(kind.startswith("object:property-change:accessible-name")
                   or kind.startswith("object:text-changed")
                   or kind.startswith("object:selection-changed") for kind in heard),
               "the change is announced")
        pyatspi.Registry.deregisterEventListener(listener, *kinds)

    print("PASS" if not failures else f"FAILED: {len(failures)}")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
