"""The main window hidden and shown again is painted whole, by its hot key
(ctrl + M), by a second start of the program, by the tray icon, idle and
during a recording (which minimises it); the hot key also brings a minimised
window back."""

import subprocess

MAIN = "LAYOUT:XML_MAINWND"
PREVIEW = MAIN + "|main_op"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def _hide_and_show(s, show, label):
    xid = s.host(MAIN)["xid"]
    s.key("ctrl+m")
    s.step("ctrl+M hides the main window", ("main window unmapped", lambda: not s.x.viewable(xid)))
    show()
    s.step(label, ("main window mapped", lambda: s.host(MAIN) and s.x.viewable(s.host(MAIN)["xid"])),
           ("main window painted", s.painted(MAIN)), ("main window has the focus", s.focused(MAIN)),
           ("its preview draws", s.draws(PREVIEW)))


def _minimise_and_show(s, show, label):
    xid = s.host(MAIN)["xid"]
    s.click(MAIN + "|btn_min")
    s.step("its minimise button minimises the main window", ("main window unmapped", lambda: not s.x.viewable(xid)))
    show()
    s.step(label, ("main window mapped", lambda: s.host(MAIN) and s.x.viewable(s.host(MAIN)["xid"])),
           ("main window painted", s.painted(MAIN)), ("main window has the focus", s.focused(MAIN)),
           ("its preview draws", s.draws(PREVIEW)))


def idle(s):
    s.start()
    s.step("main window shown", ("main window painted", s.painted(MAIN)))
    _hide_and_show(s, lambda: s.key("ctrl+m"), "ctrl+M shows it again, painted")
    _hide_and_show(s, s.start_again, "a second start shows it again, painted")
    _minimise_and_show(s, lambda: s.key("ctrl+m"), "ctrl+M brings the minimised window back, painted")


def recording(s):
    s.start()
    s.step("main window shown", ("main window painted", s.painted(MAIN)))
    s.click(MAIN + "|btn_start")
    s.wait_host("LAYOUT:XML_FLOW")
    s.step("recording: the ball is up", ("main window not on the screen",
                                        lambda: not s.host(MAIN) or not s.x.viewable(s.host(MAIN)["xid"])))
    s.key("ctrl+m")
    s.step("ctrl+M shows the main window during the recording",
           ("main window mapped", lambda: s.host(MAIN) and s.x.viewable(s.host(MAIN)["xid"])),
           ("main window painted", s.painted(MAIN)))
    _hide_and_show(s, lambda: s.key("ctrl+m"), "hidden and shown again during the recording, painted")
    s.key("ctrl+r")
    s.step("recording stopped", ("ball gone", s.not_shown("LAYOUT:XML_FLOW")), wait_s=60)


def _tray_icon(s):
    """The program's icon inside the tray host: a window of its class embedded in the tray's window (the
    program's own small child windows, switches and buttons, are of the same class)."""
    def ids(*args):
        return [int(w) for w in subprocess.run(["xdotool", "search"] + list(args), stdout=subprocess.PIPE,
                                               text=True).stdout.split()]

    def find():
        trays = {s.x.frame_of(w) for w in ids("--class", "Trayer")} - {0}
        for wid in ids("--onlyvisible", "--class", "ClsOmbrilo"):
            if s.x.frame_of(wid) not in trays:
                continue
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)], stdout=subprocess.PIPE,
                                 text=True).stdout
            g = dict(line.split("=", 1) for line in geo.split())
            return int(g["X"]) + int(g["WIDTH"]) // 2, int(g["Y"]) + int(g["HEIGHT"]) // 2
        return None
    return s.until("the program's tray icon", find)


def tray(s):
    host = subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    s.cleanups.append(host.kill)
    s.start()
    s.step("main window shown", ("main window painted", s.painted(MAIN)))
    x, y = _tray_icon(s)
    _hide_and_show(s, lambda: s.click_at(x, y), "a click on the tray icon shows it again, painted")


JOURNEYS = {"hide_show_idle": idle, "hide_show_recording": recording, "hide_show_tray": tray}
