"""The watermark dialog's preview, full screen by double-click and back: the
dialog is painted each time, its preview keeps drawing the watermark scene at
its new size and the preview surface is never lost (no "Failed to fetch parent
window geometry!" in the log). Its hint stays with its dialog, under the
editor opened from it."""

import journeykit

MAIN = "LAYOUT:XML_MAINWND"
WTMK = "LAYOUT:dlg_option_wtmk"
HINT = "LAYOUT:dlg_flow_maxsize"
PREVIEW = WTMK + "|moniset_op"
LOST = "Failed to fetch parent window geometry"
SCENE = (0xE5, 0xE5, 0xE5)  # the watermark scene's background, a colour source
BARS = (0x33, 0x33, 0x33)  # what the dialog gives the preview beside the scene


def scene_shown(s):
    """The preview draws the scene where it is now: the scene's colour in the middle of the fitted scene (a canvas
    of the screen's size) and the preview's own colour in the bars beside it. A surface that stopped drawing keeps
    what was on the screen before, which is neither at the new size."""
    def cond():
        r = s.probe.rect(PREVIEW)
        if not r:
            return False
        x, y, w, h = r
        cw, ch = s.screen_size()
        scale = min(w / cw, h / ch)
        sw, sh = cw * scale, ch * scale
        sx, sy = x + (w - sw) / 2, y + (h - sh) / 2
        hint = s.host(HINT)
        covered = [hint["rect"]] if hint else []

        def free(px, py):
            # Left of the list panel that lies over a full-screen preview, and off the hint.
            return px < x + w * 0.85 and not any(
                hx <= px < hx + hw and hy <= py < hy + hh for hx, hy, hw, hh in covered)
        screen = journeykit.grab_root(None)
        inside = [(int(sx + sw * (0.1 + 0.08 * i)), int(sy + sh * (0.15 + 0.1 * j))) for i in range(10)
                  for j in range(8)]
        bars = []
        if sy - y >= 8:
            bars = [(int(x + w * (0.05 + 0.1 * i)), int(y + (sy - y) / 2)) for i in range(9)]
            bars += [(px, int(sy + sh + (sy - y) / 2)) for px, _ in bars]
        inside = [p for p in inside if free(*p)]
        bars = [p for p in bars if free(*p)]
        good_in = sum(1 for p in inside if journeykit._close(screen(*p), SCENE, 6))
        good_bars = sum(1 for p in bars if journeykit._close(screen(*p), BARS, 6))
        s.why = "%d of %d scene points, %d of %d bar points" % (good_in, len(inside), good_bars, len(bars))
        return len(inside) >= 20 and good_in >= 0.9 * len(inside) and good_bars >= 0.9 * len(bars)
    return cond


def run(s):
    s.start()
    s.click(MAIN + "|btn_show_wtmark")
    s.wait_host(WTMK)
    s.step("watermark dialog open", ("dialog painted", s.painted(WTMK)), ("preview draws the scene", scene_shown(s)))
    s.click(PREVIEW, double=True)
    s.step("double-click: full screen",
           ("dialog covers the screen", lambda: s.host(WTMK) and s.host(WTMK)["rect"][2:] == s.screen_size()),
           ("dialog painted", s.painted(WTMK)), ("preview draws the scene", scene_shown(s)),
           ("preview surface kept", lambda: LOST not in s.log_text()))
    s.click(PREVIEW, double=True)
    s.step("double-click again: back to its size",
           ("dialog smaller than the screen", lambda: s.host(WTMK) and s.host(WTMK)["rect"][2] < s.screen_size()[0]),
           ("dialog painted", s.painted(WTMK)), ("preview draws the scene", scene_shown(s)),
           ("preview surface kept", lambda: LOST not in s.log_text()))


def hint(s):
    s.start()
    s.click(MAIN + "|btn_show_wtmark")
    s.wait_host(WTMK)
    s.step("watermark dialog open", ("dialog painted", s.painted(WTMK)))
    s.click(WTMK + "|btn_add_wtmrk")
    s.wait_host("LAYOUT:dlg_option_select_wtmrk")
    s.step("the editor over it: the hint is not above the editor",
           ("editor above the dialog", s.above("LAYOUT:dlg_option_select_wtmrk", WTMK)),
           ("editor above the hint", lambda: not s.host(HINT) or s.above("LAYOUT:dlg_option_select_wtmrk", HINT)()),
           ("editor painted", s.painted("LAYOUT:dlg_option_select_wtmrk")))


JOURNEYS = {"watermark_preview": run, "watermark_hint": hint}
