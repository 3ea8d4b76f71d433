"""The region toolbar takes the keyboard while the overlay shows: a width and
a height typed into its fields resize the region, and a size chosen from its
preset list is applied to the region. The region's size is read from its
outline on the screen."""

import subprocess

from journeykit import grab_root, open_region_overlay

REGION = "LAYOUT:XML_MONITORDROP"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"
ORANGE = (255, 122, 26)  # the region's outline


def _orange(p):
    return p is not None and all(abs(a - b) <= 30 for a, b in zip(p, ORANGE))


def _region(s):
    """The region's left, top, width and height as the screen shows its outline: the outermost outline pixels on
    the screen's middle row, then on a column just inside the region's left edge (corner and edge handles, a few
    pixels wide, stay within the tolerance)."""
    screen = grab_root(None)
    w, h = s.screen_size()
    xs = [x for x in range(w) if _orange(screen(x, h // 2))]
    if not xs:
        return None
    left, right = min(xs), max(xs)
    ys = [y for y in range(h) if _orange(screen(left + 40, y))]
    if not ys:
        return None
    return left, min(ys), right - left, max(ys) - min(ys)


def _sized(s, width, height, tol=8):
    def cond():
        r = _region(s)
        s.why = "the region is %s" % (r,)
        return r and abs(r[2] - width) <= tol and abs(r[3] - height) <= tol
    return cond


def _type_into(s, field, text):
    s.click(REGION + "|" + field)
    s.key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def run(s):
    s.start()
    open_region_overlay(s)
    left, top, width, height = s.until("the region shown", lambda: _region(s))
    # Its lower right corner dragged to make it 600 x 500 (it covers the screen's middle row).
    s.drag(left + width, top + height, left + 600, top + 500)
    s.step("a region of 600 x 500 drawn", ("the region 600 x 500", _sized(s, 600, 500)))
    _type_into(s, "width", "640")
    s.step("width 640 typed", ("the region 640 x 500", _sized(s, 640, 500)))
    _type_into(s, "height", "400")
    s.step("height 400 typed", ("the region 640 x 400", _sized(s, 640, 400)))
    s.click(REGION + "|custom")
    px, py, pw, ph = s.wait_host("POPUP")["rect"]
    s.until("the list painted", s.painted("POPUP"))
    # 1280x720 is the fourth of the list's eight rows.
    s.click_at(px + pw // 2, py + (2 * 3 + 1) * ph // 16)
    s.wait_gone("POPUP")
    s.step("preset 1280x720 chosen", ("the region 1280 x 720", _sized(s, 1280, 720)))
    s.click(REGION + "|btn_close")
    s.step("overlay closed", ("overlay gone", s.not_shown(REGION)))
