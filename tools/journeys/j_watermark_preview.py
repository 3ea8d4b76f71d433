"""The watermark dialog's preview, full screen by double-click and back: the
dialog is painted each time, its preview keeps drawing, the hint stays with
its dialog, and the preview surface is never lost (no "Failed to fetch parent
window geometry!" in the log)."""

MAIN = "LAYOUT:XML_MAINWND"
WTMK = "LAYOUT:dlg_option_wtmk"
HINT = "LAYOUT:dlg_flow_maxsize"
LOST = "Failed to fetch parent window geometry"


def run(s):
    s.start()
    s.click(MAIN + "|btn_show_wtmark")
    s.wait_host(WTMK)
    s.step("watermark dialog open", ("dialog painted", s.painted(WTMK)), ("preview draws", s.draws(WTMK + "|moniset_op")))
    s.click(WTMK + "|moniset_op", double=True)
    s.step("double-click: full screen",
           ("dialog covers the screen", lambda: s.host(WTMK) and s.host(WTMK)["rect"][2:] == s.screen_size()),
           ("dialog painted", s.painted(WTMK)), ("preview draws", s.draws(WTMK + "|moniset_op")),
           ("preview surface kept", lambda: LOST not in s.log_text()))
    s.click(WTMK + "|moniset_op", double=True)
    s.step("double-click again: back to its size",
           ("dialog smaller than the screen", lambda: s.host(WTMK) and s.host(WTMK)["rect"][2] < s.screen_size()[0]),
           ("dialog painted", s.painted(WTMK)), ("preview draws", s.draws(WTMK + "|moniset_op")),
           ("preview surface kept", lambda: LOST not in s.log_text()))
    s.click(WTMK + "|btn_add_wtmrk")
    s.wait_host("LAYOUT:dlg_option_select_wtmrk")
    s.step("the editor over it: the hint is not above the editor",
           ("editor above the dialog", s.above("LAYOUT:dlg_option_select_wtmrk", WTMK)),
           ("editor above the hint", lambda: not s.host(HINT) or s.above("LAYOUT:dlg_option_select_wtmrk", HINT)()),
           ("editor painted", s.painted("LAYOUT:dlg_option_select_wtmrk")))
