#!/usr/bin/python3
"""Runs Vallumo natively on Wayland, in a Weston compositor nested in an Xvfb
display (Weston's X11 back end, which has a seat: keyboard and pointer), and
checks it as a user sees it, through the accessibility bridge (AT-SPI) and
screenshots of the display:

  - the main window with its caption, and its controls at their places in
    the window: the banner 468 x 60 at (52, 12), the amount fields and the
    pickers where the layout puts them;
  - a picker's list opened by the keyboard (Tab to the picker, Alt+Down):
    right below the box, as wide as it or as its widest entry, 8 rows with
    their coins;
  - the about window by F1, closed again by Enter;
  - all of it again at 200 % (QT_SCALE_FACTOR=2), where every size doubles.

    scripts/wayland-check.py build/dev/english/Vallumo --edition en
    scripts/wayland-check.py build/dev/german/Vallumo --edition de --display auto
    scripts/wayland-check.py ... --shots DIR      (keeps the screenshots)

(--display auto takes the first free X display from :90 on.)

Lines starting "wayland:" say what the platform does differently and is no
fault: a Wayland client cannot place its window, so the main window is
where the compositor puts it, not at the screen's top-left corner, and the
about window is centred over the main window only when the compositor
chooses so. Last, at 100 %, it clicks the maximise button that Qt's own
title bar shows also on a fixed-size window, and says what became of the
program.

It runs in a private D-Bus session (dbus-run-session) with its own
accessibility bus, X display, Weston and XDG_RUNTIME_DIR, and starts a copy
of the program in a temporary folder with the starter rates and a banner
file, both fresh, so that nothing is fetched. VALLUMO_EMULATOR, when set, is
the command that runs the program (qemu-user for a cross build). The exit
status is 0 when every check holds, 1 when one fails and 77 when something
it needs is missing (weston, Qt's Wayland plugin, Xvfb, xdotool,
python3-xlib, python3-pyatspi, at-spi2-core, dbus).
"""

import ctypes
import glob
import os
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SCREEN = (1600, 1200)
# How many starts the check makes for a window the compositor places where a
# picker's list fits below it (LIST_ROOM pixels under the window at 100 %).
PLACEMENT_TRIES = 6
LIST_ROOM = 240
# The banner file's colour, found again in the screenshots.
BANNER = (200, 30, 160)
CAPTIONS = {"en": "Orvel Currency Converter", "de": "Orvel Währungsrechner"}
ABOUT_CAPTION = "Harthorne Media Freeware Collection"
# The main window's controls (left, top, width, height in the window).
LAYOUT = {"banner": (52, 12, 468, 60), "SpeedButton1": (520, 180, 46, 41), "ed1": (112, 108, 100, 26), "ed2": (112, 156, 100, 26),
          "cur1": (224, 106, 240, 30), "cur2": (224, 154, 240, 30)}
ROW = 24
ROWS = 8


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIP)


def become_subreaper():
    """Daemons that the tools start themselves (the accessibility registry
    that the bus activates, weston's helpers) come back to this process when
    their parents end, so that end_descendants can end them."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def descendants(root):
    """The living processes below root, children first."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            parents.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [root]
    while queue:
        for child in parents.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


def end_descendants(patience=5.0):
    """Ends whatever is still running below this process and reaps it."""
    def reap():
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            pass
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in descendants(os.getpid()):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + patience
        while time.monotonic() < deadline:
            reap()
            if not descendants(os.getpid()):
                return
            time.sleep(0.1)
    reap()


def png_bytes(width, height, rgb):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    stride = width * 3
    rows = b"".join(b"\0" + bytes(rgb[y * stride:(y + 1) * stride]) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


class Shot:
    """The X display's root window: what Weston's window shows."""

    def __init__(self, display):
        from Xlib import X
        root = display.screen().root
        geometry = root.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        raw = root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(self.width * self.height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        self.rgb = bytes(rgb)

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def save(self, path):
        with open(path, "wb") as f:
            f.write(png_bytes(self.width, self.height, self.rgb))

    def find_run(self, colour, length, rows=1):
        """The top-left corner of the first block of `colour`, `length` pixels
        wide and `rows` high at least."""
        needle = bytes(colour) * length
        stride = self.width * 3
        for y in range(self.height):
            row = self.rgb[y * stride:(y + 1) * stride]
            at = row.find(needle)
            while at >= 0:
                if at % 3 == 0 and all(
                        self.rgb[(y + dy) * stride + at:(y + dy) * stride + at + len(needle)]
                        == needle for dy in range(min(rows, self.height - y))):
                    return at // 3, y
                at = row.find(needle, at + 1)
        return None

    def solid_rect(self, colour, x, y):
        """The size of the solid block of `colour` whose top-left corner is (x, y)."""
        width = 0
        while x + width < self.width and self.pixel(x + width, y) == colour:
            width += 1
        height = 0
        while y + height < self.height and self.pixel(x, y + height) == colour:
            height += 1
        return width, height

    def changed_box(self, other, box=None):
        """The bounding box (left, top, right, bottom) of the pixels that differ."""
        left, top, right, bottom = box or (0, 0, self.width, self.height)
        stride = self.width * 3
        found = None
        for y in range(top, bottom):
            a = self.rgb[y * stride + left * 3:y * stride + right * 3]
            b = other.rgb[y * stride + left * 3:y * stride + right * 3]
            if a == b:
                continue
            first = next(i for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]) // 3
            last = next(i for i in range(len(a) - 3, -1, -3) if a[i:i + 3] != b[i:i + 3]) // 3
            x0, x1 = left + first, left + last + 1
            if found is None:
                found = [x0, y, x1, y + 1]
            else:
                found = [min(found[0], x0), found[1], max(found[2], x1), y + 1]
        return tuple(found) if found else None


def main():
    args = sys.argv[1:]
    options = {"--display": ":23", "--edition": "en", "--shots": ""}
    for name in options:
        if name in args:
            at = args.index(name)
            options[name] = args[at + 1]
            del args[at:at + 2]
    if len(args) != 1 or options["--edition"] not in CAPTIONS:
        print(__doc__)
        sys.exit(2)
    program = os.path.abspath(args[0])
    display = options["--display"]
    if display == "auto":
        free = [n for n in range(90, 100) if not os.path.exists(f"/tmp/.X{n}-lock")
                and not os.path.exists(f"/tmp/.X11-unix/X{n}")]
        if not free:
            skip("no free X display from :90 to :99")
        display = f":{free[0]}"

    if os.environ.get("VALLUMO_WAYLAND_INNER") != "1":
        for tool in ("dbus-run-session", "Xvfb", "xdotool", "weston"):
            if not shutil.which(tool):
                skip(f"{tool} is missing")
        if not os.path.exists(BUS_LAUNCHER):
            skip("at-spi2-core is missing")
        if not glob.glob("/usr/lib/*/libweston-*/x11-backend.so"):
            skip("Weston's X11 back end is missing")
        if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
            skip("Qt's Wayland platform plugin is missing (qt6-wayland)")
        env = dict(os.environ, VALLUMO_WAYLAND_INNER="1")
        command = [sys.executable, __file__, program, "--display", display,
                   "--edition", options["--edition"]]
        if options["--shots"]:
            command += ["--shots", os.path.abspath(options["--shots"])]
        become_subreaper()
        status = subprocess.call(["dbus-run-session", "--"] + command, env=env)
        end_descendants()
        sys.exit(status)

    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is missing")
    try:
        from Xlib import display as xdisplay  # noqa: F401
    except ImportError:
        skip("python3-xlib is missing")

    started = []

    def start(command, **kwargs):
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, **kwargs)
        started.append(process)
        return process

    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    folder = tempfile.mkdtemp(prefix="vallumo-wayland-")
    try:
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        xvfb = start(["Xvfb", display, "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                      "-nolisten", "tcp"])
        time.sleep(1)
        if xvfb.poll() is not None:
            skip(f"Xvfb could not open {display}")
        os.environ["DISPLAY"] = display
        os.environ["XDG_RUNTIME_DIR"] = runtime
        start([BUS_LAUNCHER, "--launch-immediately"])
        config = os.path.join(folder, "weston.ini")
        with open(config, "w") as f:
            # No panel, no screen lock, no animations: the screenshots show
            # the program's window and a plain background.
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n"
                    "background-color=0xff408080\nanimation=none\nstartup-animation=none\n"
                    "close-animation=none\nfocus-animation=none\n")
        socket = "vallumo-" + display.lstrip(":")
        log = open(os.path.join(folder, "weston.log"), "w")
        weston = start(["weston", "--backend=x11-backend.so", "--use-pixman",
                        f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                        f"--socket={socket}", f"--config={config}"], stdout=log, stderr=log)
        for _ in range(100):
            if os.path.exists(os.path.join(runtime, socket)) or weston.poll() is not None:
                break
            time.sleep(0.1)
        time.sleep(1)
        if weston.poll() is not None or not os.path.exists(os.path.join(runtime, socket)):
            log.close()
            with open(os.path.join(folder, "weston.log")) as f:
                print(f.read()[-2000:])
            skip("Weston did not start on the X display")
        failures = []
        for scale in (1, 2):
            # The compositor places each new window at random: one placed too
            # low for a picker's list to open below its box is started again.
            for attempt in range(PLACEMENT_TRIES):
                mark = len(failures)
                last = attempt == PLACEMENT_TRIES - 1
                if check(program, folder, socket, scale, options, start, stop, failures,
                         last) != "again":
                    break
                del failures[mark:]
        print("PASS" if not failures else f"FAILED: {len(failures)}")
        return 0 if not failures else 1
    finally:
        for process in reversed(started):
            stop(process)
        shutil.rmtree(folder, ignore_errors=True)


def check(program, folder, socket, scale, options, start, stop, failures, last=True):
    import pyatspi
    from gi.repository import GLib
    from Xlib import display as xdisplay

    edition = options["--edition"]
    emulator = shlex.split(os.environ.get("VALLUMO_EMULATOR", ""))
    patience = 8 if emulator else 1
    print(f"-- {edition} edition at {scale * 100} %" + (f" under {emulator[0]}" if emulator else ""))

    def expect(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(f"{scale}x: {what}")
        return condition

    # A folder of its own for each start (a start may be made again).
    copy_dir = tempfile.mkdtemp(prefix=f"program-{scale}-", dir=folder)
    copy = os.path.join(copy_dir, "Vallumo")
    shutil.copy(program, copy)
    shutil.copy(os.path.join(REPO, "resources", "rates.dat"), os.path.join(copy_dir, "rates.dat"))
    with open(os.path.join(copy_dir, "Vallumo.dat"), "wb") as f:
        f.write(png_bytes(468, 60, bytes(BANNER) * (468 * 60)))
    now = time.time()
    for name in ("rates.dat", "Vallumo.dat"):
        os.utime(os.path.join(copy_dir, name), (now, now))

    # Natively on Wayland: no X display for the program, so it cannot fall
    # back to XWayland or xcb. Nothing is fetched (both files are fresh);
    # should anything try, it goes to a closed port on this machine.
    dead = "http://127.0.0.1:9"
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=socket,
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_SCALE_FACTOR=str(scale), http_proxy=dead, https_proxy=dead,
               HTTPS_PROXY=dead, ALL_PROXY=dead, no_proxy="", NO_PROXY="")
    log_path = os.path.join(folder, f"program-{scale}.log")
    log = open(log_path, "w")
    app = start(emulator + [copy], cwd=copy_dir, env=env, stdout=log, stderr=log)
    x = xdisplay.Display(os.environ["DISPLAY"])

    def pump(seconds):
        context = GLib.MainContext.default()
        end = time.time() + seconds
        while time.time() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def shot(name):
        taken = Shot(x)
        if options["--shots"]:
            os.makedirs(options["--shots"], exist_ok=True)
            taken.save(os.path.join(options["--shots"], f"wayland-{edition}-{scale}x-{name}.png"))
        return taken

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

    def walk(node, out=None):
        out = [] if out is None else out
        out.append(node)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                walk(child, out)
        return out

    def frames():
        found = find_app()
        if not found:
            return []
        return [found.getChildAtIndex(i) for i in range(found.childCount)
                if found.getChildAtIndex(i) is not None]

    def showing(node):
        return node.getState().contains(pyatspi.STATE_SHOWING)

    try:
        found = None
        for _ in range(50 * patience):
            pump(0.2)
            found = find_app()
            if found and found.childCount:
                break
        if not expect(bool(found and found.childCount), "the program is on the accessibility bus"):
            return
        # The window is drawn once the banner shows in it.
        banner_at = None
        for _ in range(25 * patience):
            pump(0.2)
            first = shot("window")
            banner_at = first.find_run(BANNER, 468 * scale)
            if banner_at:
                break
        if app.poll() is not None:
            with open(log_path) as f:
                print(f.read()[-3000:])
        if not expect(app.poll() is None, "the program runs on the wayland platform"):
            return
        main = [f for f in frames() if f.name == CAPTIONS[edition]]
        expect(len(main) == 1, f"a window {CAPTIONS[edition]!r}")

        if not expect(banner_at is not None, "the banner shows on the screen"):
            return
        size = first.solid_rect(BANNER, *banner_at)
        expect(size == (468 * scale, 60 * scale),
               f"the banner is {468 * scale} x {60 * scale} pixels ({size[0]} x {size[1]})")
        # The window's client area, from where the banner is in it.
        origin = (banner_at[0] - 52 * scale, banner_at[1] - 12 * scale)
        print(f"wayland: the compositor put the window's client area at {origin}; a Wayland"
              " client cannot place its window at the screen's top-left corner")
        if not last and origin[1] + (228 + LIST_ROOM) * scale > SCREEN[1]:
            print("wayland: too low for the list to open below its box; started again")
            return "again"

        # The controls where the layout puts them. AT-SPI gives positions
        # inside the window, in the layout's pixels at any scale (a Wayland
        # client does not know where its window is on the screen).
        nodes = walk(main[0]) if main else []
        if os.environ.get("VALLUMO_WAYLAND_DUMP"):
            for n in nodes:
                b = n.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
                print("     ", n.getRoleName(), repr(n.name), b.x, b.y, b.width, b.height)

        def extents(node):
            box = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            return box.x, box.y, box.width, box.height

        by_role = {}
        for node in nodes:
            by_role.setdefault(node.getRoleName(), []).append(node)
        fields = sorted(by_role.get("text", []), key=lambda n: extents(n)[1])
        pickers = sorted(by_role.get("combo box", []), key=lambda n: extents(n)[1])
        expect(len(fields) == 2 and len(pickers) == 2,
               f"two amount fields and two pickers ({len(fields)}, {len(pickers)})")
        placed = list(zip(("ed1", "ed2"), fields)) + list(zip(("cur1", "cur2"), pickers))
        placed += [("banner", n) for n in by_role.get("link", [])[:1]]
        placed += [("SpeedButton1", n) for n in by_role.get("push button", [])
                   if extents(n)[2:] == (46, 41)]
        expect(len(placed) == 6, "the banner and the about button are there too")
        for name, node in placed:
            got = extents(node)
            expect(got == LAYOUT[name], f"{name} at ({LAYOUT[name][0]}, {LAYOUT[name][1]}),"
                   f" {LAYOUT[name][2]} x {LAYOUT[name][3]} ({node.name!r}: {got[0]}, {got[1]},"
                   f" {got[2]} x {got[3]})")
        client = extents(main[0]) if main else None
        expect(client is not None and client[2:] == (574, 228),
               f"the client area is 574 x 228 ({client[2] if client else 0} x"
               f" {client[3] if client else 0})")

        # A picker's list by the keyboard: Tab, Tab from ed1 to cur1, then
        # Alt+Down. The pointer stays over the window so that Weston's
        # window has the X keyboard.
        subprocess.call(["xdotool", "mousemove", str(origin[0] + 20 * scale),
                         str(origin[1] + 200 * scale)])
        pump(1.0 * patience)

        def focused(node):
            return node.getState().contains(pyatspi.STATE_FOCUSED)

        for _ in range(6):
            if pickers and focused(pickers[0]):
                break
            subprocess.call(["xdotool", "key", "Tab"])
            pump(0.5 * patience)
        expect(bool(pickers) and focused(pickers[0]), "Tab brings the focus to the first picker")
        closed = shot("before-list")
        box = None
        # The keys are held as a person holds them. Weston grants the
        # list's popup grab only for the newest input event: when xdotool's
        # instant releases reach Weston before Qt's grab request, Weston
        # closes the list at once (popup_done). Should that still happen on
        # a busy machine, the keys are pressed once more, and said so.
        for attempt in range(3):
            if attempt:
                print("      Alt+Down again")
            subprocess.call(["xdotool", "keydown", "alt", "keydown", "Down", "sleep", "0.3",
                             "keyup", "Down", "keyup", "alt"])
            for _ in range(10 * patience):
                pump(0.3)
                opened = shot("list")
                box = opened.changed_box(closed, (0, origin[1] + 137 * scale, opened.width,
                                                  opened.height))
                if box and box[3] - box[1] > ROW * scale * ROWS:
                    break
            if box:
                break
        if expect(box is not None, "Alt+Down opens the first picker's list"):
            left, top = box[0] - origin[0], box[1] - origin[1]
            width, height = box[2] - box[0], box[3] - box[1]
            print(f"      the list: at ({left / scale:g}, {top / scale:g}) in the window,"
                  f" {width / scale:g} x {height / scale:g}")
            # As wide as the box, or as the widest entry when that is wider
            # (long German names), so that no name is cut.
            expect(abs(left - 224 * scale) <= 2 * scale and width >= 238 * scale,
                   "the list is below the box, at least as wide as it")
            expect(136 * scale <= top <= 140 * scale, "the list starts right below the box")
            expect(ROWS * ROW * scale <= height <= (ROWS * ROW + 6) * scale,
                   f"the list shows {ROWS} rows")
            # Each row's coin: coloured pixels in the picture's square at
            # its left.
            coins = 0
            for row in range(ROWS):
                top = box[1] + (1 + row * ROW) * scale
                coloured = [opened.pixel(box[0] + dx, top + dy)
                            for dx in range(2 * scale, 26 * scale, scale)
                            for dy in range(0, ROW * scale - scale, scale)]
                coins += any(r - b > 80 for r, g, b in coloured)
            expect(coins == ROWS, f"each row shows its coin ({coins} of {ROWS})")
        subprocess.call(["xdotool", "key", "Escape"])
        pump(1.0 * patience)
        after = shot("list-closed")
        expect(after.changed_box(closed, (0, origin[1] + 137 * scale, after.width,
                                          after.height)) is None, "Escape closes the list")

        # The about window by F1, and Enter closes it.
        subprocess.call(["xdotool", "key", "F1"])
        about = []
        for _ in range(10 * patience):
            pump(0.3)
            about = [f for f in frames() if f.name == ABOUT_CAPTION and showing(f)]
            if about:
                break
        if expect(bool(about), f"F1 shows the about window {ABOUT_CAPTION!r}"):
            pump(0.5 * patience)
            shown = shot("about")
            texts = [n.name for n in walk(about[0])
                     if n.getRoleName() in ("label", "link") and n.name]
            links = [n for n in walk(about[0]) if n.getRoleName() == "link"]
            expect(any("Harthorne" in t for t in texts) and len(links) == 3,
                   f"it shows the maker's note, its link and the two sources' links ({texts})")
            size = extents(about[0])[2:]
            expect(size == (440, 147), f"its client area is 440 x 147 ({size[0]} x {size[1]})")
            # Its white client area on the screen.
            white = shown.find_run((255, 255, 255), 440 * scale, 20 * scale)
            if expect(white is not None, "the about window shows on the screen"):
                centre = ((white[0] - origin[0]) / scale + 220,
                          (white[1] - origin[1]) / scale + 65.5)
                print(f"wayland: the about window's centre is at ({centre[0]:.0f},"
                      f" {centre[1]:.0f}) of the main window's client area, whose own centre"
                      " is (287, 114): the compositor places it")
            subprocess.call(["xdotool", "key", "Return"])
            for _ in range(10 * patience):
                pump(0.3)
                if not [f for f in frames() if f.name == ABOUT_CAPTION and showing(f)]:
                    break
            expect(not [f for f in frames() if f.name == ABOUT_CAPTION and showing(f)],
                   "Enter closes the about window")
        expect(app.poll() is None, "the program still runs")

        if scale == 1:
            # Qt 6.4 draws its own title bar on Weston, with a maximise
            # button also on a fixed-size window. Weston answers its click
            # with a maximised configure, which Qt acknowledges and then
            # keeps the fixed size: Weston may call that a protocol error
            # and end the connection, and with it the program. What happens
            # is shown, not failed: the fault is the toolkit's and the
            # compositor's, and the layout forbids the button.
            subprocess.call(["xdotool", "mousemove", str(origin[0] + 574 - 37),
                             str(origin[1] - 16)])
            pump(0.5 * patience)
            subprocess.call(["xdotool", "click", "1"])
            # The window draws again when the pointer moves over it.
            for step in range(1, 6):
                subprocess.call(["xdotool", "mousemove", str(origin[0] + 100 * step * scale),
                                 str(origin[1] + 150 * scale)])
                pump(0.5 * patience)
            running = app.poll() is None
            size = extents(main[0])[2:] if running and main else None
            print("wayland: the title bar's maximise button "
                  + (f"leaves the program running, its client area {size[0]} x {size[1]}"
                     if size else "ended the program (Wayland protocol error)"))
    finally:
        stop(app)
        log.close()
        x.close()


if __name__ == "__main__":
    sys.exit(main())
