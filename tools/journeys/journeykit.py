"""What the user-journey runner drives and asks: the program, the X server
and the program's window probe.

A journey clicks the program's real buttons, found by their element names
through the probe (OMBRILO_TEST_PROBE), and asserts only what the X server
shows: the stacking order of the top-levels, the input focus and the pixels
of a root-window grab. Every check waits for its condition up to a deadline;
nothing sleeps for a fixed time to let the program catch up.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import socket
import subprocess
import time

# --- X server, through libX11 --------------------------------------------

_x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
_ulong = ctypes.c_ulong
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = _ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XQueryTree.argtypes = [ctypes.c_void_p, _ulong, ctypes.POINTER(_ulong), ctypes.POINTER(_ulong),
                          ctypes.POINTER(ctypes.POINTER(_ulong)), ctypes.POINTER(ctypes.c_uint)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(_ulong), ctypes.POINTER(ctypes.c_int)]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XInternAtom.restype = _ulong
_x.XGetWindowProperty.argtypes = [ctypes.c_void_p, _ulong, _ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                  _ulong, ctypes.POINTER(_ulong), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(_ulong), ctypes.POINTER(_ulong),
                                  ctypes.POINTER(ctypes.c_void_p)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", _ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", _ulong),
                ("backing_pixel", _ulong), ("save_under", ctypes.c_int), ("colormap", _ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, _ulong, ctypes.POINTER(_WindowAttributes)]
_xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, _ulong]
_ERRFUNC = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERRFUNC(lambda d, e: 0)  # windows come and go while we look
_x.XSetErrorHandler(_ignore_errors)


class XServer:
    def __init__(self):
        self.dpy = _x.XOpenDisplay(None)
        if not self.dpy:
            raise RuntimeError("no X display")
        self.root = _x.XDefaultRootWindow(self.dpy)

    def _tree(self, w):
        root, parent = _ulong(), _ulong()
        kids = ctypes.POINTER(_ulong)()
        n = ctypes.c_uint()
        if not _x.XQueryTree(self.dpy, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                             ctypes.byref(n)):
            return None, []
        out = [kids[i] for i in range(n.value)]
        if kids:
            _x.XFree(kids)
        return parent.value, out

    def stacking(self):
        """The root's children, bottom to top (frames and override-redirect windows)."""
        _x.XSync(self.dpy, 0)
        return self._tree(self.root)[1]

    def frame_of(self, w):
        """The root child that holds w (its frame, or w itself)."""
        seen = 0
        while w and seen < 64:
            parent, _ = self._tree(w)
            if parent is None:
                return 0
            if parent == self.root:
                return w
            w, seen = parent, seen + 1
        return 0

    def viewable(self, w):
        wa = _WindowAttributes()
        return bool(_x.XGetWindowAttributes(self.dpy, w, ctypes.byref(wa))) and wa.map_state == 2

    def double_click(self):
        """A double click of the first button where the pointer is. Both clicks reach the server in one batch: two
        xdotool clicks on a loaded machine can land further apart than the double-click interval."""
        for down in (1, 0, 1, 0):
            _xtst.XTestFakeButtonEvent(self.dpy, 1, down, 0)
        _x.XSync(self.dpy, 0)

    def focus(self):
        w, rev = _ulong(), ctypes.c_int()
        _x.XGetInputFocus(self.dpy, ctypes.byref(w), ctypes.byref(rev))
        return w.value

    def client_list_stacking(self):
        atom = _x.XInternAtom(self.dpy, b"_NET_CLIENT_LIST_STACKING", 0)
        t, fmt, n, after, data = _ulong(), ctypes.c_int(), _ulong(), _ulong(), ctypes.c_void_p()
        if _x.XGetWindowProperty(self.dpy, self.root, atom, 0, 4096, 0, 33, ctypes.byref(t), ctypes.byref(fmt),
                                 ctypes.byref(n), ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
            return []
        arr = ctypes.cast(data, ctypes.POINTER(_ulong))
        out = [arr[i] for i in range(n.value)]
        _x.XFree(data)
        return out


def grab_root(path):
    """A grab of the whole screen: the PNG at path, pixels as a function."""
    raw = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    # P6 <w> <h> <max>\n<rgb...>
    parts, pos = [], 0
    while len(parts) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not raw[pos:pos + 1].isspace():
            pos += 1
        parts.append(raw[start:pos])
    pos += 1
    width, height = int(parts[1]), int(parts[2])
    data = raw[pos:]
    if path:
        subprocess.run(["convert", "ppm:-", path], input=raw, check=True)

    def pixel(x, y):
        if not (0 <= x < width and 0 <= y < height):
            return None
        i = (y * width + x) * 3
        return data[i], data[i + 1], data[i + 2]
    return pixel


# --- the program's probe ---------------------------------------------------


class Probe:
    def __init__(self, path):
        self.path = path
        self.sock = None

    def ask(self, line, multi=False):
        for attempt in range(2):
            try:
                if not self.sock:
                    self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    self.sock.settimeout(20)
                    self.sock.connect(self.path)
                    self.buf = b""
                self.sock.sendall(line.encode() + b"\n")
                lines = []
                while True:
                    while b"\n" not in self.buf:
                        chunk = self.sock.recv(65536)
                        if not chunk:
                            raise OSError("probe closed")
                        self.buf += chunk
                    one, self.buf = self.buf.split(b"\n", 1)
                    one = one.decode("utf-8", "replace")
                    if not multi:
                        return one
                    if one == ".":
                        return lines
                    lines.append(one)
            except OSError:
                if self.sock:
                    self.sock.close()
                self.sock = None
                if attempt:
                    raise
        return None

    def hosts(self):
        out = []
        for line in self.ask("hosts", multi=True):
            f = line.split(" ", 6)
            out.append({"xid": int(f[0]), "rect": tuple(map(int, f[1:5])), "layout": f[5],
                        "title": f[6] if len(f) > 6 else ""})
        return out

    def rect(self, what):
        a = self.ask("rect " + what)
        if not a or a == "none" or a == "?":
            return None
        return tuple(map(int, a.split()))

    def pixels(self, xid):
        out = []
        for line in self.ask("pixels %d" % xid, multi=True):
            x, y, c = line.split()
            v = int(c, 16)
            out.append((int(x), int(y), ((v >> 16) & 255, (v >> 8) & 255, v & 255)))
        return out


class JourneyFailed(Exception):
    pass


def _close(a, b, tol=40):
    return a is not None and all(abs(p - q) <= tol for p, q in zip(a, b))


class Session:
    """One journey: a fresh program in fresh folders, its steps and shots."""

    def __init__(self, name, program, workdir, wait_s=30.0):
        self.name = name
        self.program = program
        self.dir = os.path.join(workdir, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.wait_s = wait_s
        self.x = XServer()
        self.proc = None
        self.shots = []  # (path, label, ok)
        self.errors = []
        self.env = dict(os.environ)
        for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            self.env[key] = os.path.join(self.dir, key.lower())
            os.makedirs(self.env[key], exist_ok=True)
        self.env["XDG_VIDEOS_DIR"] = os.path.join(self.dir, "videos")
        os.makedirs(self.env["XDG_VIDEOS_DIR"], exist_ok=True)
        self.env["OMBRILO_TEST_PROBE"] = os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"),
                                                      "ombrilo-probe-" + name)
        self.probe = Probe(self.env["OMBRILO_TEST_PROBE"])
        self.desktop = None
        self.cleanups = []  # called when the journey ends

    # --- set-up ---

    def settings(self, text):
        """Settings the program starts with (setting.ini, [section] key=value lines)."""
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "Ombrilo")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "setting.ini"), "w") as f:
            f.write(text)

    def setting_values(self):
        """What setting.ini holds now, as {(section, key): value}; the program writes it in UTF-16."""
        try:
            with open(os.path.join(self.env["XDG_CONFIG_HOME"], "Ombrilo", "setting.ini"), "rb") as f:
                raw = f.read()
        except OSError:
            return {}
        if raw.startswith(b"\xff\xfe") or b"\0" in raw:
            text = raw.decode("utf-16-le", "replace").lstrip("\ufeff")
        else:
            text = raw.decode("utf-8", "replace")
        out, section = {}, ""
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif "=" in line:
                key, value = line.split("=", 1)
                out[(section, key.strip())] = value.strip()
        return out

    def start(self, main_layout="LAYOUT:XML_MAINWND"):
        self.desktop = grab_root(None)
        self.log = open(os.path.join(self.dir, "ombrilo.err"), "w")
        self.proc = subprocess.Popen([self.program], env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                     cwd=self.dir)
        return self.wait_host(main_layout, 90)

    def stop(self):
        for c in self.cleanups:
            c()
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        if self.probe.sock:
            self.probe.sock.close()

    def log_text(self):
        try:
            with open(os.path.join(self.dir, "ombrilo.err"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    # --- waiting ---

    def until(self, what, cond, wait_s=None):
        """cond() until it gives a true value; JourneyFailed(what) after the deadline."""
        end = time.monotonic() + (wait_s or self.wait_s)
        last = None
        while True:
            if self.proc and self.proc.poll() is not None:
                raise JourneyFailed("%s: the program ended (%s)" % (what, self.proc.returncode))
            try:
                last = cond()
            except OSError as e:
                last = None
                err = e
            if last:
                return last
            if time.monotonic() > end:
                raise JourneyFailed(what)
            time.sleep(0.1)

    def host(self, layout):
        """The newest shown top-level host on that layout, or None."""
        found = [h for h in self.probe.hosts() if h["layout"] == layout]
        return found[-1] if found else None

    def wait_host(self, layout, wait_s=None):
        return self.until("%s shown" % layout, lambda: self.host(layout) if self._mapped(layout) else None, wait_s)

    def wait_gone(self, layout, wait_s=None):
        return self.until("%s gone" % layout, lambda: self.host(layout) is None, wait_s)

    def _mapped(self, layout):
        h = self.host(layout)
        return h and self.x.viewable(h["xid"])

    # --- acting ---

    def rect(self, what, wait_s=None):
        """Where the element is, once it has stopped moving (pages slide in)."""
        seen = []

        def settled():
            r = self.probe.rect(what)
            seen.append(r)
            return r if r and len(seen) >= 3 and seen[-2] == r and seen[-3] == r else None
        return self.until("element %s shown" % what, settled, wait_s)

    def click(self, what, dx=None, dy=None, double=False):
        x, y, w, h = self.rect(what)
        px = x + (w // 2 if dx is None else dx)
        py = y + (h // 2 if dy is None else dy)
        self.click_at(px, py, double)

    def click_at(self, x, y, double=False):
        if double:
            subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
            self.x.double_click()
            return
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)

    def drag(self, x0, y0, x1, y1):
        subprocess.run(["xdotool", "mousemove", "--sync", str(x0), str(y0), "mousedown", "1"], check=True)
        for i in range(1, 9):
            subprocess.run(["xdotool", "mousemove", "--sync", str(x0 + (x1 - x0) * i // 8),
                            str(y0 + (y1 - y0) * i // 8)], check=True)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)

    def key(self, keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", keys], check=True)

    # --- what the X server shows ---

    def frame(self, layout):
        h = self.host(layout)
        return self.x.frame_of(h["xid"]) if h else 0

    def above(self, upper, lower):
        """upper's window is stacked above lower's (both shown)."""
        def cond():
            a, b = self.frame(upper), self.frame(lower)
            if not a or not b or not self.x.viewable(a) or not self.x.viewable(b):
                return False
            order = self.x.stacking()
            return a in order and b in order and order.index(a) > order.index(b)
        return cond

    def focused(self, layout):
        """The input focus is in that window."""
        def cond():
            h = self.host(layout)
            f = self.x.focus()
            ok = bool(h and f > 1 and self.x.frame_of(f) == self.x.frame_of(h["xid"]))
            if not ok:
                owner = [x["layout"] for x in self.probe.hosts() if self.x.frame_of(x["xid"]) == self.x.frame_of(f)]
                self.why = "the focus is in %s (%s)" % (hex(f), owner[0] if owner else "none of ours")
            return ok
        return cond

    def painted(self, layout, share=0.85):
        """The screen shows that window as it paints itself, at share of the sampled points at least."""
        def cond():
            h = self.host(layout)
            if not h:
                return False
            want = self.probe.pixels(h["xid"])
            if len(want) < 8:
                return False
            screen = grab_root(None)
            good = sum(1 for x, y, c in want if _close(screen(x, y), c))
            self.why = "%d of %d points as the window paints them" % (good, len(want))
            return good >= share * len(want)
        return cond

    def draws(self, what):
        """The element's area on the screen is drawn: not one flat colour, not all black."""
        def cond():
            r = self.probe.rect(what)
            if not r:
                return False
            x, y, w, h = r
            screen = grab_root(None)
            seen = {screen(x + (2 * i + 1) * w // 20, y + (2 * j + 1) * h // 12) for i in range(10) for j in range(6)}
            seen.discard(None)
            return len(seen) >= 2 and seen != {(0, 0, 0)}
        return cond

    # The dotted frame a button, check box or drop-down list draws while it has the keyboard.
    KEYBOARD_FRAME = (0xff, 0x7a, 0x1a)

    def keyboard_frame_share(self, what, screen=None):
        """The share of the element's top and bottom edge rows the screen shows in the keyboard frame's colour
        (the lower of the two), or None while the element is not shown."""
        r = self.probe.rect(what)
        if not r:
            return None
        x, y, w, h = r
        screen = screen or grab_root(None)
        shares = []
        for row in (y, y + h - 1):
            seen = [screen(x + i, row) for i in range(w)]
            shares.append(sum(1 for c in seen if _close(c, self.KEYBOARD_FRAME, 30)) / max(1, w))
        return min(shares)

    def keyboard_on(self, what):
        """The screen shows the keyboard frame around that element: both edge rows dotted in its colour (a dotted
        line colours about a third of its pixels; a ticked box's orange at one end stays far below)."""
        def cond():
            share = self.keyboard_frame_share(what)
            self.why = "no keyboard frame around %s (%s of its edges in the frame's colour)" % (
                what, "not shown" if share is None else "%.0f%%" % (100 * share))
            return share is not None and share >= 0.2
        return cond

    def keyboard_off(self, what):
        """The element is shown without the keyboard frame."""
        def cond():
            share = self.keyboard_frame_share(what)
            self.why = "%s %s" % (what, "not shown" if share is None else "still framed (%.0f%%)" % (100 * share))
            return share is not None and share < 0.05
        return cond

    def screen_size(self):
        out = subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.PIPE, text=True).stdout.split()
        return int(out[0]), int(out[1])

    def start_again(self):
        """A second start of the program, which hands over to the running one and ends."""
        with open(os.path.join(self.dir, "second.err"), "w") as log:
            env = dict(self.env)
            del env["OMBRILO_TEST_PROBE"]  # the probe stays with the running program
            second = subprocess.Popen([self.program], env=env, stdout=log, stderr=subprocess.STDOUT,
                                      cwd=self.dir)
            try:
                second.wait(60)
            except subprocess.TimeoutExpired:
                second.kill()
                raise JourneyFailed("the second start did not end")

    def not_shown(self, layout):
        return lambda: self.host(layout) is None

    def step(self, label, *checks, wait_s=None):
        """One step: every check holds (waiting up to the deadline); a labelled shot either way."""
        failed = None
        for what, cond in checks:
            self.why = ""
            try:
                self.until(what, cond, wait_s)
            except JourneyFailed as e:
                failed = str(e) + (": " + self.why if self.why else "")
                break
        shot = os.path.join(self.dir, "%02d.png" % (len(self.shots) + 1))
        try:
            grab_root(shot)
        except (subprocess.CalledProcessError, OSError):
            shot = None
        self.shots.append((shot, "%s: %s" % (self.name, label) + ("" if not failed else "\nFAILED " + failed),
                           failed is None))
        if failed:
            raise JourneyFailed("%s: %s" % (label, failed))


def open_region_overlay(s):
    """Picks "Custom" in the main window's mode list and waits for the region overlay."""
    main, region = "LAYOUT:XML_MAINWND", "LAYOUT:XML_MONITORDROP"
    s.click(main + "|cbb_mode")
    # "Custom" is the second row of the drop-down under the combo box.
    x, y, w, h = s.rect(main + "|cbb_mode")
    s.click_at(x + 40, y + h + 50)
    s.wait_host(region)


def magnifier(s):
    """The shown region magnifier (a host without a layout, at least 60 pixels square), or None."""
    found = [h for h in s.probe.hosts() if h["layout"] == "-" and h["rect"][2] >= 60 and h["rect"][3] >= 60]
    return found[-1] if found else None


def magnifier_seen(s, overlay):
    """Checks for a step: the magnifier is shown above that overlay, and most points of its vertical red
    cross-hair are on the screen."""
    def crosshair():
        m = magnifier(s)
        if not m:
            return False
        x, y, w, h = m["rect"]
        screen = grab_root(None)
        cx = x + w // 2
        red = 0
        for i in range(1, 11):
            # The line is one pixel wide: either pixel of the centre pair.
            px = [screen(cx + d, y + h * i // 12) for d in (-1, 0)]
            red += any(p and p[0] > 200 and p[1] < 60 and p[2] < 60 for p in px)
        s.why = "%d of 10 points of the cross-hair red" % red
        return red >= 8
    return [("magnifier shown", lambda: magnifier(s) and s.x.viewable(magnifier(s)["xid"])),
            ("magnifier above the overlay", s.above("-", overlay)), ("magnifier seen: its cross-hair", crosshair)]


def contact_sheet(shots, path):
    """One labelled PNG of every step's shot (ImageMagick montage)."""
    args = ["montage"]
    for shot, label, ok in shots:
        if not shot:
            continue
        # Shrunk as it is read: a few dozen full-screen shots at full size
        # are past ImageMagick's default memory and disk limits.
        args += ["-label", ("" if ok else "[FAIL] ") + label, shot + "[480x270]"]
    if len(args) == 1:
        return False
    args += ["-tile", "4x", "-geometry", "480x270+6+6", "-pointsize", "13", "-background", "#dddddd", path]
    subprocess.run(args, check=True)
    return True
