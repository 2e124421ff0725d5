#!/usr/bin/python3
"""Reads Vallumo's main window as a screen reader does, through the desktop's
accessibility bridge (AT-SPI over D-Bus), and checks what it hears:

  - the main window is a frame;
  - each picker: its name, the role "combo box" and the chosen entry as its
    text ("First currency, combo box, EUR Euro"); its list as its child,
    with the entries and the chosen one selected;
  - a change of the chosen entry, in the open list and by Down in the
    closed box, raises an event on the picker that carries the new entry,
    and the picker keeps its name; once the list is closed none of its
    entries is focused;
  - the amount fields' up/down buttons have names of their own, each
    different;
  - the about button's press action answers at once, and the about window
    then opens.

    scripts/atspi-check.py build/dev/english/Vallumo [--display :22]
    scripts/atspi-check.py build/dev/german/Vallumo --display auto

(--display auto takes the first free display from :90 on.)

With --orca it checks what the screen reader Orca says instead: Orca runs in
the same private session (its settings in memory, its speech written to its
debug file, no sound device needed); the keyboard moves to the first picker
and Down is pressed twice, and each new entry must be among the lines Orca
speaks ("SPEECH OUTPUT: ..."), which it prints. Skipped (77) where orca is
missing.

    scripts/atspi-check.py build/dev/english/Vallumo --display auto --orca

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
    orca = "--orca" in args
    if orca:
        args.remove("--orca")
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
        if orca and not shutil.which("orca"):
            skip("orca is missing")
        env = dict(os.environ, VALLUMO_ATSPI_INNER="1")
        status = subprocess.call(["dbus-run-session", "--", sys.executable, __file__,
                                  program, "--display", display] + (["--orca"] if orca else []),
                                 env=env)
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
        if orca:
            return check_orca(program, folder, start)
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


def start_program(program, folder, start):
    """A copy of the program in the folder with both files fresh, so that
    nothing is fetched."""
    copy = os.path.join(folder, "Vallumo")
    shutil.copy(program, copy)
    shutil.copy(os.path.join(REPO, "resources", "rates.dat"), os.path.join(folder, "rates.dat"))
    with open(os.path.join(folder, "Vallumo.dat"), "wb") as f:
        f.write(png(468, 60))
    now = time.time()
    for name in ("rates.dat", "Vallumo.dat"):
        os.utime(os.path.join(folder, name), (now, now))

    # Should anything try to fetch, it goes to a closed port on this machine.
    dead = "http://127.0.0.1:9"
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               http_proxy=dead, https_proxy=dead, HTTPS_PROXY=dead, ALL_PROXY=dead,
               no_proxy="", NO_PROXY="")
    # VALLUMO_EMULATOR: the command that runs the program (qemu-user for a
    # cross build).
    return start(shlex.split(os.environ.get("VALLUMO_EMULATOR", "")) + [copy], cwd=folder, env=env)


# An emulated program (a cross build run through qemu-user) answers several
# times slower: every wait for it grows by this factor.
SLOWER = 4.0 if os.environ.get("VALLUMO_EMULATOR") else 1.0


def pump(seconds):
    from gi.repository import GLib
    context = GLib.MainContext.default()
    end = time.time() + seconds * SLOWER
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for_app(app):
    import pyatspi

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            try:
                if child and child.get_process_id() == app.pid:
                    return child
            except Exception:
                continue
        return None

    for _ in range(50):
        pump(0.2)
        found = find()
        if found and found.childCount:
            return found
    skip("the program did not appear on the accessibility bus")


def check_orca(program, folder, start):
    """What Orca says when the keyboard moves to the first picker and Down
    is pressed twice."""
    import pyatspi

    app = start_program(program, folder, start)
    found = wait_for_app(app)
    home = os.path.join(folder, "home")
    os.makedirs(home)
    log = os.path.join(folder, "orca.log")
    env = dict(os.environ, GSETTINGS_BACKEND="memory", HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    reader = start(["orca", "--replace", f"--debug-file={log}"], env=env)

    def spoken():
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                return [line.strip() for line in f if "SPEECH OUTPUT:" in line]
        except OSError:
            return []

    def started():
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                return "SPEECH: Initialized" in f.read()
        except OSError:
            return False

    for _ in range(150):
        pump(0.2)
        if started():
            break
    if not started():
        skip("orca did not start")
    pump(3.0)

    def pickers(node, out):
        if node.getRoleName() == "combo box":
            out.append(node)
            return out
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                pickers(child, out)
        return out

    failures = []

    def expect(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    # The window gets the keyboard by a click beside the fields; Tab leads
    # from the first amount field to the first picker.
    window = found.getChildAtIndex(0)
    x, y = window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    subprocess.call(["xdotool", "mousemove", str(x + 20), str(y + 140), "click", "1"])
    pump(1.0)
    first = pickers(found, [])[0]
    for _ in range(4):
        if first.getState().contains(pyatspi.STATE_FOCUSED):
            break
        subprocess.call(["xdotool", "key", "Tab"])
        pump(1.5)
    expect(first.getState().contains(pyatspi.STATE_FOCUSED), f"{first.name!r} has the focus")
    before = len(spoken())
    entries = []
    for _ in range(2):
        subprocess.call(["xdotool", "key", "Down"])
        pump(2.0)
        entries.append(first.queryText().getText(0, -1))

    # Orca's log is buffered: it is whole once Orca has ended. Orca heeds
    # the signal when it next runs its own code, as for a key.
    pump(2.0)
    reader.terminate()
    subprocess.call(["xdotool", "key", "shift"])
    try:
        reader.wait(15)
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.wait()

    def said(entry):
        return any(entry in line for line in spoken()[before:])

    expect(len(set(entries)) == 2, f"Down chose two entries in turn ({entries})")
    for entry in entries:
        expect(said(entry), f"Orca says {entry!r} after Down")
    print("      Orca said:")
    for line in spoken():
        print(f"        {line}")
    if failures and os.environ.get("VALLUMO_ORCA_LOG"):
        shutil.copy(log, os.environ["VALLUMO_ORCA_LOG"])
    print("PASS" if not failures else f"FAILED: {len(failures)}")
    return 0 if not failures else 1


def check(program, folder, start):
    import pyatspi

    app = start_program(program, folder, start)
    found = wait_for_app(app)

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
    windows = [found.getChildAtIndex(i) for i in range(found.childCount)]
    roles = [(w.name, w.getRoleName()) for w in windows if w is not None]
    print(f"      windows: {roles}")
    expect(any(role == "frame" and name for name, role in roles), "the main window is a frame")
    buttons = [n for _, n in nodes if n.getRoleName() == "push button"]

    def actions_of(node):
        try:
            action = node.queryAction()
            return [action.getName(i).lower() for i in range(action.nActions)]
        except NotImplementedError:
            return []

    for button in buttons:
        print(f"      button: {button.name!r} ({button.description!r}) {actions_of(button)}")
    steps = [b for b in buttons if "increase" in actions_of(b)]
    names = [b.name for b in steps]
    expect(len(steps) == 2 and all(names) and len(set(names)) == 2,
           f"the two up/down buttons have names of their own ({names})")

    # A change of the chosen entry is announced by an event that carries it.
    if pickers:
        first = pickers[0]
        name = first.name
        heard = []

        def listener(event):
            try:
                if event.source == first:
                    heard.append((event.type, str(event.any_data)))
            except Exception:
                pass

        kinds = ["object:property-change:accessible-name", "object:selection-changed",
                 "object:text-changed", "object:property-change:accessible-value",
                 "object:state-changed", "object:active-descendant-changed"]
        pyatspi.Registry.registerEventListener(listener, *kinds)

        def carried(entry):
            return [kind for kind, data in heard if data == entry]

        def entries_of():
            lists = [first.getChildAtIndex(i) for i in range(first.childCount)]
            return lists[0] if lists and lists[0] is not None else None

        before = text_of(first)
        component = first.queryComponent()
        x, y = component.getPosition(pyatspi.DESKTOP_COORDS)
        width, height = component.getSize()
        subprocess.call(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                         "click", "1"])
        pump(1.0)
        entries = entries_of()
        if entries is not None:
            chosen = [entries.getChildAtIndex(i).name for i in range(entries.childCount)
                      if entries.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
            expect(chosen == [before], f"the open list selects the chosen entry ({chosen})")
        subprocess.call(["xdotool", "key", "Down"])
        pump(0.5)
        subprocess.call(["xdotool", "key", "Return"])
        pump(1.5)
        after = text_of(first)
        print(f"      events on {name!r}: {sorted(set(heard))}")
        expect(after != before, f"the chosen entry changed in the list: {before!r} -> {after!r}")
        expect(bool(carried(after)), f"an event carries the new entry {after!r}")
        entries = entries_of()
        if entries is not None:
            focused = [entries.getChildAtIndex(i).name for i in range(entries.childCount)
                       if entries.getChildAtIndex(i).getState().contains(pyatspi.STATE_FOCUSED)]
            expect(not focused, f"no entry of the closed list is focused ({focused})")

        # Down in the closed box, which has the focus.
        expect(first.getState().contains(pyatspi.STATE_FOCUSED), f"{name!r} has the focus")
        heard.clear()
        before = after
        subprocess.call(["xdotool", "key", "Down"])
        pump(1.5)
        after = text_of(first)
        print(f"      events on {name!r}: {sorted(set(heard))}")
        expect(after != before, f"Down chose the next entry: {before!r} -> {after!r}")
        expect(bool(carried(after)), f"an event carries the new entry {after!r}")
        expect(first.name == name, f"the picker keeps its name ({first.name!r})")
        pyatspi.Registry.deregisterEventListener(listener, *kinds)

    # The about button's press answers at once; the about window opens after.
    about = [b for b in buttons if "press" in actions_of(b) and "increase" not in actions_of(b)]
    expect(len(about) == 1, f"one about button ({[b.name for b in about]})")
    if about:
        action = about[0].queryAction()
        index = [action.getName(i).lower() for i in range(action.nActions)].index("press")
        began = time.monotonic()
        action.doAction(index)
        took = time.monotonic() - began
        expect(took < 5, f"the press answered after {took:.1f} s")
        opened = None
        for _ in range(25):
            pump(0.2)
            windows = [found.getChildAtIndex(i) for i in range(found.childCount)]
            opened = [w for w in windows if w is not None and w.getRoleName() == "dialog"
                      and w.getState().contains(pyatspi.STATE_SHOWING)]
            if opened:
                break
        expect(bool(opened), f"the about window opened ({[w.name for w in opened or []]})")
        if opened:
            subprocess.call(["xdotool", "key", "Escape"])
            pump(1.0)

    print("PASS" if not failures else f"FAILED: {len(failures)}")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
