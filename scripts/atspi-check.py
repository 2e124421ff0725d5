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
the same private session with its settings in memory and its own
speech-dispatcher, whose one voice writes what it is given to a file instead
of a sound device (so no sound device is needed); the check waits for what
Orca says there, and quotes Orca's debug log ("SPEECH OUTPUT: ..."). Tab into
each amount field must be heard with the whole amount once, as selected;
Shift+Left and Shift+Right in it with the character they unselect and
select; Down and Up in a field with the whole amount, and each of three
more Ups, a wheel step and a click on the up/down button with the field's
own new amount once; typing 1000 in the first field must be heard with the
second field's new amount after a pause; Down in the first picker must be
heard with each new entry; typing ars there (a currency at a UN rate, from
the starter UN table laid beside the copy) with the update label's note on
that rate, once; an entry chosen with Enter in the open list once; and a
F2's rate details, End and Left in its chart with the newest day's rate and
the one before, once each; and a second copy started with rates 30 days
old, with the update label's age once after the start. "orca --replace" ends every Orca of the same user, so the check
runs as a system user of its own (made with useradd when run as root;
skipped, 77, where that cannot be done or orca is missing), and it ends
every process left to that user when it is done.

    scripts/atspi-check.py build/dev/english/Vallumo --display auto --orca

It runs itself in a private D-Bus session (dbus-run-session) with its own
accessibility bus and its own Xvfb display, and starts a copy of the program
in a temporary folder with the starter rates and a banner file, both fresh,
so that nothing is fetched. It prints what it read; the exit status is 0
when every check holds, 1 when one fails and 77 when the bridge or Xvfb is
not available (python3-pyatspi, at-spi2-core, dbus, xvfb, xdotool).
"""

import os
import re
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
# The user the Orca check runs as.
READER_USER = "vallumo-reader"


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
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                   program, "--display", display] + (["--orca"] if orca else [])
        if not orca:
            sys.exit(subprocess.call(command, env=env))
        # The system's Python, which the other user can run.
        command[2] = "/usr/bin/python3"
        sys.exit(run_as_reader(command, env, program))

    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib  # noqa: F401
    except ImportError:
        skip("python3-pyatspi is missing")

    started = []

    def start(command, **kwargs):
        # Each in a process group of its own, which is ended with it: a
        # daemon's helpers (speech-dispatcher's voices) go with the daemon.
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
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
            end_group(process)
        shutil.rmtree(folder, ignore_errors=True)


def run_as_reader(command, env, program):
    """Runs the Orca check as a user of its own, since "orca --replace" ends
    every Orca of the user it runs as; then ends whatever that user has left
    running (speech-dispatcher and its voices, a stray Orca)."""
    import pwd
    if os.geteuid() != 0:
        skip("the Orca check runs Orca as a user of its own, which needs root")
    if not shutil.which("runuser"):
        skip("runuser is missing")
    try:
        pwd.getpwnam(READER_USER)
    except KeyError:
        made = subprocess.call(["useradd", "--system", "--no-create-home",
                                "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                                READER_USER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if made != 0:
            skip(f"could not make the user {READER_USER} (useradd: {made})")
    user = pwd.getpwnam(READER_USER)
    if not os.access(program, os.X_OK) or os.stat(program).st_mode & 0o005 != 0o005:
        skip(f"{program} cannot be run by {READER_USER}")
    if user.pw_uid == 0:
        skip(f"{READER_USER} is root")
    for key in ("XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "HOME",
                "XAUTHORITY", "SPEECHD_ADDRESS"):
        env.pop(key, None)
    env.update(HOME=tempfile.gettempdir(), USER=READER_USER, LOGNAME=READER_USER)
    # A second check on the machine (another checkout's suite) would end this
    # one's processes with its own; one at a time, then.
    import fcntl
    with open(os.path.join(tempfile.gettempdir(), f"{READER_USER}.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            return subprocess.call(["runuser", "-u", READER_USER, "--"] + command, env=env)
        finally:
            left = end_processes_of(user.pw_uid)
            print(f"      processes left to {READER_USER} and ended: {left}")


def end_processes_of(uid):
    """Ends every process of the user by its id, and says which there were."""
    import signal

    def processes():
        found = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.stat(f"/proc/{entry}").st_uid != uid:
                    continue
                with open(f"/proc/{entry}/comm") as f:
                    found[int(entry)] = f.read().strip()
            except OSError:
                continue
        return found

    left = processes()
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in processes():
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        for _ in range(50):
            if not processes():
                return sorted(left.values())
            time.sleep(0.1)
    return sorted(left.values())


def end_group(process):
    """Ends the process and what it started in its group."""
    import signal
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except OSError:
            pass
        try:
            process.wait(5)
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass
            return
        except subprocess.TimeoutExpired:
            continue


def kept_history(feed):
    """The kept form of the bank's 90-day history file (rates-history.dat):
    a header, the codes, then a line of rates per day, oldest first."""
    with open(feed, encoding="utf-8") as f:
        text = f.read()
    days = {}
    for day, body in re.findall(r"<Cube time=.(\d{4}-\d\d-\d\d).>(.*?)</Cube>", text):
        days[day] = dict(re.findall(r"currency=.([A-Z]{3}). rate=.([0-9.]+).", body))
    codes = sorted({code for rates in days.values() for code in rates})
    lines = ["VALLUMO-RATE-HISTORY\t1\tpart", "\t".join(codes)]
    for day in sorted(days):
        lines.append("\t".join([day] + [days[day].get(code, "") for code in codes]))
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def start_program(program, folder, start, rates_age_days=0):
    """A copy of the program in the folder with the rate file, the starter UN
    table and a banner, all fresh, so that nothing is fetched; or with the
    rate file that many days old (its fetch then fails at the closed port
    below)."""
    copy = os.path.join(folder, "Vallumo")
    shutil.copy(program, copy)
    shutil.copy(os.path.join(REPO, "resources", "rates.dat"), os.path.join(folder, "rates.dat"))
    # The starter UN table, which the build lays beside each executable.
    world = os.path.join(os.path.dirname(program), "un-rates.dat")
    if not os.path.exists(world):
        world = os.path.join(REPO, "resources", "un-rates.dat")
    shutil.copy(world, os.path.join(folder, "un-rates.dat"))
    with open(os.path.join(folder, "Vallumo.dat"), "wb") as f:
        f.write(png(468, 60))
    now = time.time()
    for name in ("rates.dat", "un-rates.dat", "Vallumo.dat"):
        os.utime(os.path.join(folder, name), (now, now))
    if rates_age_days:
        then = now - rates_age_days * 86400
        os.utime(os.path.join(folder, "rates.dat"), (then, then))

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


def installed_locale():
    """The environment's locale where it is installed, else C.UTF-8: with
    a locale that is not installed, speech-dispatcher ends at its start."""
    import locale
    try:
        locale.setlocale(locale.LC_ALL, "")
        return {}
    except locale.Error:
        return {"LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"}
    finally:
        locale.setlocale(locale.LC_ALL, "C")


def start_speech(folder, start):
    """A speech-dispatcher of the check's own whose one voice writes each
    text it is given to a file, a line each: no sound device is needed, and
    the check can wait for what Orca says. Returns its address and the file."""
    config = os.path.join(folder, "speechd")
    os.makedirs(os.path.join(config, "modules"))
    spoken = os.path.join(folder, "spoken.txt")
    open(spoken, "w").close()
    with open(os.path.join(config, "speechd.conf"), "w") as f:
        f.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                'AddModule "recorder" "sd_generic" "recorder.conf"\n'
                'DefaultModule recorder\n'
                'LanguageDefaultModule "en" "recorder"\nLanguageDefaultModule "de" "recorder"\n')
    with open(os.path.join(config, "modules", "recorder.conf"), "w") as f:
        f.write(f"GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> {spoken}\"\n"
                'AddVoice "en" "MALE1" "en"\nAddVoice "de" "MALE1" "de"\n')
    socket = os.path.join(folder, "speechd.sock")
    start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
           "--communication-method", "unix_socket", "--socket-path", socket,
           "--pid-file", os.path.join(folder, "speechd.pid"), "--log-dir", folder],
          env=dict(os.environ, **installed_locale()))
    for _ in range(50):
        if os.path.exists(socket):
            break
        time.sleep(0.1)
    else:
        skip("speech-dispatcher did not start")
    return f"unix_socket:{socket}", spoken


def check_orca(program, folder, start):
    """What Orca says on Tab into each amount field, on the steps in a field,
    on typing 1000 in the first field, on Down and typing in the first
    picker, and on Enter in its open list."""
    import pyatspi

    if not shutil.which("speech-dispatcher"):
        skip("speech-dispatcher is missing")
    address, spoken_file = start_speech(folder, start)
    app = start_program(program, folder, start)
    found = wait_for_app(app)
    home = os.path.join(folder, "home")
    os.makedirs(home)
    log = os.path.join(folder, "orca.log")
    env = dict(os.environ, **installed_locale(), GSETTINGS_BACKEND="memory", HOME=home,
               SPEECHD_ADDRESS=address,
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    reader = start(["orca", "--replace", f"--debug-file={log}"], env=env)

    def spoken():
        with open(spoken_file, encoding="utf-8", errors="replace") as f:
            return [line.strip() for line in f]

    def wait_for(condition, seconds=10.0):
        end = time.time() + seconds * SLOWER
        while time.time() < end:
            if condition():
                return True
            pump(0.05)
        return condition()

    # Orca greets once it is up.
    if not wait_for(lambda: bool(spoken()), 30):
        skip("orca did not start")

    def nodes(node, role, out):
        if node.getRoleName() == role:
            out.append(node)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                nodes(child, role, out)
        return out

    failures = []

    def expect(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    def whole(amount, lines):
        """The amount is said, and never with its last digit cut."""
        cut = re.compile(r"(?<![\d.,])" + re.escape(amount[:-1]) + r"(?![\d])")
        return (any(amount in line for line in lines)
                and not any(cut.search(line) for line in lines))

    def said_once(amount, lines):
        """The amount is said whole in one line alone, apart from other
        numbers."""
        alone = re.compile(r"(?<![\d.,])" + re.escape(amount) + r"(?![\d])")
        return sum(bool(alone.search(line)) for line in lines) == 1 and whole(amount, lines)

    def text_of(node):
        return node.queryText().getText(0, -1)

    def focus(node):
        for _ in range(6):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                return True
            subprocess.call(["xdotool", "key", "Tab"])
            wait_for(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 2)
        return node.getState().contains(pyatspi.STATE_FOCUSED)

    def heard_after(before, key, wanted, seconds=10.0):
        """Presses the key (or types the text) and waits until what Orca
        said since holds every wanted text."""
        if key:
            subprocess.call(["xdotool"] + key)
        wait_for(lambda: all(any(w() in line for line in spoken()[before:]) for w in wanted),
                 seconds)
        pump(1.0)
        return spoken()[before:]

    # The window gets the keyboard by a click beside the fields.
    window = found.getChildAtIndex(0)
    x, y = window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    subprocess.call(["xdotool", "mousemove", str(x + 20), str(y + 140), "click", "1"])
    pump(1.0)
    fields = nodes(found, "text", [])
    pickers = nodes(found, "combo box", [])
    expect(len(fields) == 2 and len(pickers) == 2,
           f"two amount fields and two pickers ({len(fields)}, {len(pickers)})")
    if len(fields) != 2 or len(pickers) != 2:
        return finish_orca(reader, log, failures, spoken)
    first, second = fields

    # Tab into each field: the amount whole.
    for field in (second, first):
        before = len(spoken())
        while field.getState().contains(pyatspi.STATE_FOCUSED):
            subprocess.call(["xdotool", "key", "Tab"])
            pump(0.5)
        focused = focus(field)
        amount = text_of(field)
        lines = heard_after(before, None, [lambda: amount])
        said = [line for line in lines if amount in line]
        expect(focused and whole(amount, lines) and len(said) == 1 and "selected" in said[0],
               f"Tab into {field.name!r}: {amount!r} heard once, whole and selected ({lines})")

    # Shift+Left and Shift+Right in the selected amount: each change of the
    # selection is heard, and the whole amount is selected again after.
    amount = text_of(first)
    before = len(spoken())
    lines = heard_after(before, ["key", "shift+Left"], [lambda: "unselected"])
    expect(any(line.startswith(amount[-1]) for line in lines)
           and any("unselected" in line for line in lines),
           f"Shift+Left: {amount[-1]!r} heard unselected ({lines})")
    before = len(spoken())
    lines = heard_after(before, ["key", "shift+Right"], [lambda: "selected"])
    expect(any(line.startswith(amount[-1]) for line in lines)
           and any(line.rstrip(".").endswith(" selected") or line == "selected" for line in lines),
           f"Shift+Right: {amount[-1]!r} heard selected ({lines})")

    # Typing 1000 over the selected amount: the other field's amount after a pause.
    before = len(spoken())
    subprocess.call(["xdotool", "type", "--delay", "120", "1000"])
    wait_for(lambda: text_of(first).startswith("1"), 3)
    pump(0.3)
    result = text_of(second)
    lines = heard_after(before, None, [lambda: text_of(second)])
    expect(sum(result in line for line in lines) == 1,
           f"typing 1000: the result {result!r} heard once ({lines})")

    # Down in the field: its new amount whole, and the new result.
    before = len(spoken())
    lines = heard_after(before, ["key", "Down"], [lambda: text_of(first), lambda: text_of(second)])
    amount, result = text_of(first), text_of(second)
    expect(whole(amount, lines), f"Down: {amount!r} heard whole ({lines})")
    expect(sum(result in line for line in lines) == 1, f"Down: the result {result!r} heard once")

    # Up back again: the amount whole, and the result.
    before = len(spoken())
    lines = heard_after(before, ["key", "Up"], [lambda: text_of(first), lambda: text_of(second)])
    amount, result = text_of(first), text_of(second)
    expect(whole(amount, lines), f"Up: {amount!r} heard whole ({lines})")
    expect(sum(result in line for line in lines) == 1, f"Up: the result {result!r} heard once")

    # A step by xdotool's command in the first field: the amount before and
    # after, and what was heard until both fields' texts had been said.
    def step(command):
        before = len(spoken())
        old = text_of(first)
        subprocess.call(["xdotool"] + command)
        wait_for(lambda: text_of(first) != old, 3)
        amount = text_of(first)
        return old, amount, heard_after(before, None, [lambda: amount, lambda: text_of(second)])

    # Up three times more: each step its own new amount, once, though the
    # caret stays at the end of the amount from one step to the next.
    for count in range(3):
        _, amount, lines = step(["key", "Up"])
        expect(said_once(amount, lines), f"Up {count + 1} of 3: {amount!r} heard once ({lines})")

    # The wheel over the field and a click on the upper half of its up/down
    # button: each step heard the same.
    fx, fy = first.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    fw, fh = first.queryComponent().getSize()
    inside = []
    for button in nodes(found, "push button", []):
        bx, by = button.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        bw, bh = button.queryComponent().getSize()
        if fx <= bx < fx + fw and fy <= by < fy + fh:
            inside.append((bx, by, bw, bh))
    expect(len(inside) == 1, f"the first field's up/down button ({inside})")
    ways = [("the wheel", ["mousemove", str(fx + 10), str(fy + fh // 2), "click", "4"])]
    if inside:
        bx, by, bw, bh = inside[0]
        ways.append(("the up/down button",
                     ["mousemove", str(bx + bw // 4), str(by + bh // 4), "click", "1"]))
    for way, command in ways:
        old, amount, lines = step(command)
        expect(amount != old and said_once(amount, lines),
               f"a step by {way}: {amount!r} heard once ({lines})")

    # Down in the first picker: each new entry.
    picker = pickers[0]
    before = len(spoken())
    expect(focus(picker), f"{picker.name!r} has the focus")
    heard_after(before, None, [lambda: picker.name])
    entries = []
    for _ in range(2):
        before = len(spoken())
        old = text_of(picker)
        subprocess.call(["xdotool", "key", "Down"])
        wait_for(lambda: text_of(picker) != old, 3)
        entry = text_of(picker)
        entries.append(entry)
        lines = heard_after(before, None, [lambda: entry])
        # The entry itself, apart from the notification of the new result.
        expect(sum(line.rstrip(".") == entry for line in lines) == 1,
               f"Orca says {entry!r} once after Down ({lines})")
    expect(len(set(entries)) == 2, f"Down chose two entries in turn ({entries})")

    # ARS typed in the first picker: a currency at a UN rate, heard with the
    # update label's note on that rate ("ARS: UN rate of 1 Nov 2026"), once.
    # The update label reads as a link, which opens the rate details.
    labels = nodes(found, "label", []) + nodes(found, "link", [])
    before = len(spoken())
    subprocess.call(["xdotool", "type", "--delay", "100", "ars"])
    wait_for(lambda: text_of(picker).startswith("ARS"), 3)
    notes = [part.strip() for label in labels for part in label.name.split("\u00b7")[1:]
             if "ARS" in part]
    note = notes[0] if notes else "ARS:"
    # The voice is given a message a sentence at a time: "1. Nov. 2026"
    # comes in three lines.
    lines = heard_after(before, None, [lambda: note.split(" ")[0]])
    pump(1.0)
    lines = spoken()[before:]
    expect(text_of(picker).startswith("ARS") and len(notes) == 1,
           f"typing ars chose {text_of(picker)!r}, the label notes {notes}")
    expect(" ".join(lines).count(note) == 1, f"the UN note {note!r} heard once ({lines})")

    # Enter in the open list: the entry it chooses heard once, as the list
    # closes and the box has the focus again.
    pump(1.0)
    subprocess.call(["xdotool", "key", "alt+Down"])
    opened = wait_for(lambda: picker.getState().contains(pyatspi.STATE_EXPANDED), 3)
    pump(1.0)
    old = text_of(picker)
    before = len(spoken())
    subprocess.call(["xdotool", "key", "Down"])
    pump(1.0)
    before = len(spoken())
    subprocess.call(["xdotool", "key", "Return"])
    wait_for(lambda: not picker.getState().contains(pyatspi.STATE_EXPANDED)
             and text_of(picker) != old, 3)
    entry = text_of(picker)
    lines = heard_after(before, None, [lambda: entry])
    pump(1.0)
    lines = spoken()[before:]
    expect(opened and entry != old, f"Enter in the open list chose {entry!r} after {old!r}")
    expect(sum(entry in line for line in lines) == 1,
           f"Enter: {entry!r} heard once ({lines})")

    # A start with rates a month old, while Orca runs: the update label,
    # which gives their age, heard once after the window and its field.
    old_folder = os.path.join(folder, "old")
    os.makedirs(old_folder)
    with open(os.path.join(old_folder, "rates-history.dat"), "wb") as f:
        f.write(kept_history(os.path.join(REPO, "tests", "data",
                                          "eurofxref-hist-90d-2020-12-10.xml")))
    before = len(spoken())
    old_app = start_program(program, old_folder, start, rates_age_days=30)
    old_found = wait_for_app(old_app)
    ages = []
    if old_found is not None:
        ages = [label.name for label in nodes(old_found, "label", []) + nodes(old_found, "link", [])
                if "30 " in label.name and "\u00b7" in label.name]
    wanted = ages[0].split("\u00b7")[-1].strip() if ages else "30"
    lines = heard_after(before, None, [lambda: wanted], 15)
    pump(2.0)
    lines = spoken()[before:]
    expect(bool(ages) and " ".join(lines).count(wanted) == 1,
           f"rates 30 days old: {wanted!r} heard once after the start ({ages}, {lines})")

    # F2 there opens the rate details; in its chart, of the kept history laid
    # beside it, End and Left are heard as the newest day's date and rate and
    # the day before's, once each.
    if old_found is not None:
        # The keyboard to the second window, by a click beside its fields.
        window = old_found.getChildAtIndex(0)
        x, y = window.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
        subprocess.call(["xdotool", "mousemove", str(x + 20), str(y + 140), "click", "1"])
        pump(1.0)
    subprocess.call(["xdotool", "key", "F2"])
    charts = []
    for _ in range(int(10 / 0.5)):
        pump(0.5)
        charts = nodes(old_found, "chart", []) if old_found is not None else []
        if charts:
            break
    expect(len(charts) == 1, f"F2 opened the rate details with a chart ({len(charts)})")
    if charts:
        chart = charts[0]
        component = chart.queryComponent()
        cx, cy = component.getPosition(pyatspi.DESKTOP_COORDS)
        cw, ch = component.getSize()
        # A click in the chart gives it the keyboard (the display has no
        # window manager to give the new window the focus).
        subprocess.call(["xdotool", "mousemove", str(cx + cw // 2), str(cy + ch // 2),
                         "click", "1"])
        wait_for(lambda: chart.getState().contains(pyatspi.STATE_FOCUSED), 3)
        pump(1.5)
        for key in ("End", "Left"):
            before = len(spoken())
            subprocess.call(["xdotool", "key", key])
            pump(0.5)
            day = None
            for i in range(chart.childCount):
                child = chart.getChildAtIndex(i)
                if child is not None and child.getState().contains(pyatspi.STATE_FOCUSED):
                    day = child.name
            wanted = (day or "?").split(":")[-1].strip()
            lines = heard_after(before, None, [lambda: wanted])
            expect(bool(day) and " ".join(lines).count(wanted) == 1,
                   f"{key} in the chart: {day!r} heard once ({lines})")
        subprocess.call(["xdotool", "key", "Escape"])
        pump(1.0)
    return finish_orca(reader, log, failures, spoken)


def finish_orca(reader, log, failures, spoken):
    # Orca's log is written whole once Orca has ended. Orca heeds the
    # signal when it next runs its own code, as for a key.
    reader.terminate()
    subprocess.call(["xdotool", "key", "shift"])
    try:
        reader.wait(15)
    except subprocess.TimeoutExpired:
        end_group(reader)
    print("      Orca's log says:")
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                if "SPEECH OUTPUT:" in line:
                    print(f"        {line.strip()}")
    except OSError:
        print("        (no log)")
    if os.environ.get("VALLUMO_ORCA_LOG"):
        shutil.copy(log, os.environ["VALLUMO_ORCA_LOG"])
    print("PASS" if not failures else f"FAILED: {len(failures)}")
    return 0 if not failures else 1


def check_amount_text(fields, expect):
    """Every question about an amount field's text, by every boundary and at
    every offset from 0 to the length, answers at once (within 0.1 s) with
    the boundary's span: a character, or the whole amount, which is one
    word, sentence, line and paragraph. A question that would hang fails
    after 2 s instead of holding the check."""
    import pyatspi
    from gi.repository import Atspi, GLib
    boundaries = [("char", pyatspi.TEXT_BOUNDARY_CHAR), ("word start", pyatspi.TEXT_BOUNDARY_WORD_START),
                  ("word end", pyatspi.TEXT_BOUNDARY_WORD_END),
                  ("sentence start", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
                  ("sentence end", pyatspi.TEXT_BOUNDARY_SENTENCE_END),
                  ("line start", pyatspi.TEXT_BOUNDARY_LINE_START),
                  ("line end", pyatspi.TEXT_BOUNDARY_LINE_END)]
    granularities = [("char", Atspi.TextGranularity.CHAR), ("word", Atspi.TextGranularity.WORD),
                     ("sentence", Atspi.TextGranularity.SENTENCE),
                     ("line", Atspi.TextGranularity.LINE),
                     ("paragraph", Atspi.TextGranularity.PARAGRAPH)]
    Atspi.set_timeout(2000, 15000)
    expect(len(fields) == 2, f"two amount fields ({len(fields)})")
    for field in fields:
        label = field.name
        text = field.queryText()
        whole = text.getText(0, -1)
        n = len(whole)

        def span(s, e):
            return (whole[s:e], s, e)

        def expected(kind, character, offset):
            if character:
                if kind == "at":
                    return span(min(offset, n), min(offset + 1, n))
                if kind == "before":
                    return span(offset - 1, offset) if offset > 0 else ("", 0, 0)
                return span(offset + 1, offset + 2) if offset + 1 < n else ("", n, n)
            if kind == "at":
                return span(0, n)
            return ("", 0, 0) if kind == "before" else ("", n, n)

        wrong, slowest, unanswered, refused = [], 0.0, [], set()
        questions = 0
        for name, boundary in boundaries:
            for kind, ask in (("at", text.getTextAtOffset), ("before", text.getTextBeforeOffset),
                              ("after", text.getTextAfterOffset)):
                for offset in range(n + 1):
                    began = time.monotonic()
                    try:
                        got = tuple(ask(offset, boundary))
                    except Exception as error:  # a hang ends in a timeout
                        unanswered.append(f"{kind} {offset} {name}: {error}")
                        break
                    finally:
                        slowest = max(slowest, time.monotonic() - began)
                        questions += 1
                    want = expected(kind, boundary == pyatspi.TEXT_BOUNDARY_CHAR, offset)
                    # An empty answer's offsets are free.
                    if got != want and not (want[0] == "" and got[0] == ""):
                        wrong.append(f"{kind} {offset} {name}: {got} (not {want})")
                if unanswered:
                    break
            if unanswered:
                break
        # A program that did not answer is stuck: asking on would only wait.
        if unanswered:
            expect(False, f"{label!r}: a question never answered: {unanswered[0]}")
            return
        for name, granularity in granularities:
            for offset in range(n + 1):
                began = time.monotonic()
                try:
                    got = Atspi.Text.get_string_at_offset(field, offset, granularity)
                    got = (got.content, got.start_offset, got.end_offset)
                except GLib.Error as error:
                    # Qt 6.4's bridge offers no GetStringAtOffset: it answers
                    # at once that there is no such method (the paragraph is
                    # checked in-process, tests/test_accessible.cpp).
                    refused.add(error.message.split(":")[0])
                    continue
                finally:
                    slowest = max(slowest, time.monotonic() - began)
                    questions += 1
                want = expected("at", name == "char", offset)
                if got != want and not (want[0] == "" and got[0] == ""):
                    wrong.append(f"string at {offset} {name}: {got} (not {want})")
        print(f"      {label!r} ({whole!r}): {questions} questions, slowest {slowest:.3f} s"
              + (f"; GetStringAtOffset refused: {sorted(refused)}" if refused else ""))
        expect(not unanswered, f"every question answered {unanswered[:4]}")
        expect(not wrong, f"every answer the boundary's span {wrong[:4]}")
        expect(slowest < 0.1, f"every answer within 0.1 s (slowest {slowest:.3f} s)")
        # The end of the field by word and by sentence, once more on its own.
        for boundary in (pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_SENTENCE_START):
            began = time.monotonic()
            got = tuple(text.getTextAtOffset(n, boundary))
            took = time.monotonic() - began
            expect(took < 0.1 and got[0] == whole,
                   f"GetTextAtOffset({n}, {boundary}) answers {got} in {took:.3f} s")
    Atspi.set_timeout(-1, -1)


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
        # The picker's text as a client that follows the text events keeps it.
        copy = [text_of(first)]

        def listener(event):
            try:
                if event.source == first:
                    heard.append((event.type, str(event.any_data)))
                    at, length, data = event.detail1, event.detail2, str(event.any_data)
                    if event.type.startswith("object:text-changed:insert"):
                        copy[0] = copy[0][:at] + data + copy[0][at:]
                    elif event.type.startswith("object:text-changed:delete"):
                        copy[0] = copy[0][:at] + copy[0][at + length:]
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
        expect(copy[0] == after, f"a copy kept from the text events equals the text ({copy[0]!r})")
        entries = entries_of()
        if entries is not None:
            chosen = [entries.getChildAtIndex(i).name for i in range(entries.childCount)
                      if entries.getChildAtIndex(i).getState().contains(pyatspi.STATE_SELECTED)]
            expect(chosen == [after], f"the closed list selects the chosen entry alone ({chosen})")
        pyatspi.Registry.deregisterEventListener(listener, *kinds)

    check_amount_text([n for _, n in nodes if n.getRoleName() == "text"], expect)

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
