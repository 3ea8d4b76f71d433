"""Recording with the paint tools: the toolbar and its pop-ups stay above the
board, so a colour and a width can be picked, a stroke drawn and undone."""

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
TOOL = "LAYOUT:XML_TOOL"
BOARD = "LAYOUT:XML_PAINT"
COLORS = "LAYOUT:dlg_flow_select_color"
SIZES = "LAYOUT:dlg_flow_select_size"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def _line(s, y, x0, x1):
    from journeykit import grab_root
    screen = grab_root(None)
    return [screen(x, y) for x in range(x0, x1, 4)]


def _green(p):
    return p is not None and abs(p[0] - 34) < 40 and abs(p[1] - 177) < 40 and abs(p[2] - 76) < 40


def _well_green(s):
    from journeykit import grab_root
    x, y, w, h = s.probe.rect(TOOL + "|win_colorSel")
    screen = grab_root(None)
    return _green(screen(x + w // 2, y + h // 2))


def _click_away(s):
    """A click on the board far from where the stroke goes: a pop-up closes on a click outside it."""
    bx, by, bw, bh = s.host(BOARD)["rect"]
    s.click_at(bx + bw // 8, by + bh * 7 // 8)


def run(s):
    s.start()
    s.click(MAIN + "|btn_start")
    s.wait_host(BALL)
    s.step("recording: the ball is up", ("ball painted", s.painted(BALL, share=0.6)))
    s.key("ctrl+d")
    s.wait_host(TOOL)
    s.wait_host(BOARD)
    s.step("paint tools open", ("toolbar above the board", s.above(TOOL, BOARD)),
           ("toolbar painted", s.painted(TOOL, share=0.9)))
    s.click(TOOL + "|win_colorSel")
    s.wait_host(COLORS)
    s.step("colour pop-up open", ("pop-up above the board", s.above(COLORS, BOARD)),
           ("pop-up painted", s.painted(COLORS, share=0.9)))
    # The green swatch (first column, seventh row of the 54 x 246 pop-up).
    x, y, w, h = s.host(COLORS)["rect"]
    s.click_at(x + w * 17 // 54, y + h * 153 // 246)
    s.step("green picked", ("the toolbar's colour well shows it", lambda: _well_green(s)))
    _click_away(s)
    s.step("clicked outside: the pop-up closes", ("pop-up gone", s.not_shown(COLORS)))
    s.click(TOOL + "|btn_set_size")
    s.wait_host(SIZES)
    s.step("width pop-up open", ("pop-up above the board", s.above(SIZES, BOARD)),
           ("pop-up painted", s.painted(SIZES, share=0.9)))
    s.click(SIZES + "|btn_size_max")
    _click_away(s)
    s.step("width picked, clicked outside: the pop-up closes", ("pop-up gone", s.not_shown(SIZES)))
    bx, by, bw, bh = s.host(BOARD)["rect"]
    y0, x0, x1 = by + bh // 3, bx + bw // 4, bx + bw // 2
    before = _line(s, y0, x0, x1)
    s.drag(x0, y0, x1, y0)
    s.step("a stroke drawn", ("the stroke shows", lambda: sum(a != b for a, b in zip(_line(s, y0, x0, x1), before))
                                                  > len(before) // 2),
           ("in the picked green", lambda: sum(_green(p) for p in _line(s, y0, x0, x1)) > len(before) // 2))
    s.click(TOOL + "|btn_back")
    s.step("undone", ("the stroke is gone", lambda: sum(a != b for a, b in zip(_line(s, y0, x0, x1), before))
                                                < len(before) // 10))
    s.key("ctrl+r")
    s.step("recording stopped", ("ball gone", s.not_shown(BALL)), ("board gone", s.not_shown(BOARD)), wait_s=60)
