"""Choosing "Custom" (a region): over the region overlay the magnifier
follows the pointer and is seen, above the overlay, with its red cross-hair;
closing the overlay takes the magnifier with it."""

import subprocess

MAIN = "LAYOUT:XML_MAINWND"
REGION = "LAYOUT:XML_MONITORDROP"
MAGNIFIER = "-"  # made without a layout
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def _magnifier(s):
    found = [h for h in s.probe.hosts() if h["layout"] == MAGNIFIER and h["rect"][2] >= 60 and h["rect"][3] >= 60]
    return found[-1] if found else None


def _crosshair_seen(s):
    """Most points of the magnifier's vertical cross-hair are its red on the screen."""
    def cond():
        m = _magnifier(s)
        if not m:
            return False
        from journeykit import grab_root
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
    return cond


def run(s):
    s.start()
    s.click(MAIN + "|cbb_mode")
    # "Custom" is the second row of the drop-down under the combo box.
    x, y, w, h = s.rect(MAIN + "|cbb_mode")
    s.click_at(x + 40, y + h + 50)
    s.wait_host(REGION)
    rx, ry, rw, rh = s.host(REGION)["rect"]
    for i in range(6):  # the pointer moves over the overlay, away from its frame
        subprocess.run(["xdotool", "mousemove", "--sync", str(rx + rw // 5 + 9 * i), str(ry + rh // 5 + 7 * i)],
                       check=True)
    s.until("magnifier shown", lambda: _magnifier(s) and s.x.viewable(_magnifier(s)["xid"]))
    s.step("region overlay with the magnifier", ("magnifier above the overlay", s.above(MAGNIFIER, REGION)),
           ("magnifier seen: its cross-hair", _crosshair_seen(s)))
    s.click(REGION + "|btn_close")
    s.step("overlay closed", ("overlay gone", s.not_shown(REGION)), ("magnifier gone", lambda: not _magnifier(s)))
