"""A dialog opened from a dialog: when the inner one closes with its X, the
dialog that opened it is on top again, has the keyboard and is painted, and
when that one closes the main window is back, undimmed and active."""

MAIN = "LAYOUT:XML_MAINWND"

# name: (clicks on the main window that open the outer dialog, outer layout,
#        clicks in the outer dialog that open the inner one, inner layout)
PAIRS = {
    "settings_watermark": (["btn_moreSetting"], "LAYOUT:XML_SETTING_OVS",
                           ["btn_video_ovs", "btn_option_wtmrk_ovs"], "LAYOUT:dlg_option_wtmk"),
    "settings_keystrokes": (["btn_moreSetting"], "LAYOUT:XML_SETTING_OVS",
                            ["btn_video_ovs", "btn_option_keyboard_ovs"], "LAYOUT:dlg_option_keyboard"),
    "watermarks_editor": (["btn_show_wtmark"], "LAYOUT:dlg_option_wtmk",
                          ["btn_add_wtmrk"], "LAYOUT:dlg_option_select_wtmrk"),
}


def walk(s, opener, outer, inner_clicks, inner):
    s.start()
    s.step("main window shown", ("main window painted", s.painted(MAIN)))
    for c in opener:
        s.click(MAIN + "|" + c)
    s.wait_host(outer)
    s.step("outer dialog open", ("outer above main", s.above(outer, MAIN)), ("outer has the focus", s.focused(outer)))
    for c in inner_clicks:
        s.click(outer + "|" + c)
    s.wait_host(inner)
    s.step("inner dialog open", ("inner above outer", s.above(inner, outer)), ("inner has the focus", s.focused(inner)),
           ("inner painted", s.painted(inner)))
    s.click(inner + "|btn_close")
    s.wait_gone(inner)
    s.step("inner closed by its X: outer back on top",
           ("outer above main", s.above(outer, MAIN)), ("outer has the focus", s.focused(outer)),
           ("outer painted", s.painted(outer)))
    s.click(outer + "|btn_close")
    s.wait_gone(outer)
    s.step("outer closed by its X: main window back",
           ("main has the focus", s.focused(MAIN)), ("main painted, not dimmed", s.painted(MAIN)))


def _journey(pair):
    return lambda s: walk(s, *pair)


JOURNEYS = {"nested_" + name: _journey(pair) for name, pair in PAIRS.items()}
