"""The "Double-click for full screen" hint over the watermark preview belongs
to its dialog: above the dialog, below the Add/Edit Watermark dialog and the
file dialog opened over it, and back above the dialog when they close."""

MAIN = "LAYOUT:XML_MAINWND"
WTMK = "LAYOUT:dlg_option_wtmk"
HINT = "LAYOUT:dlg_flow_maxsize"
EDITOR = "LAYOUT:dlg_option_select_wtmrk"


def _file_dialog(s):
    """The file dialog's X window as the probe lists it (a desktop picker), if it is viewable; else 0."""
    for h in s.probe.hosts():
        if h["layout"] == "PICKER:QFileDialog" and s.x.viewable(h["xid"]):
            return h["xid"]
    return 0


def _above_window(s, upper_window, lower_layout):
    def cond():
        a, b = s.x.frame_of(upper_window()), s.frame(lower_layout)
        order = s.x.stacking()
        return a and b and a in order and b in order and order.index(a) > order.index(b)
    return cond


def run(s):
    s.start()
    s.click(MAIN + "|btn_show_wtmark")
    s.wait_host(WTMK)
    s.wait_host(HINT)
    s.step("watermark dialog open: the hint on its preview", ("hint above the dialog", s.above(HINT, WTMK)))
    s.click(WTMK + "|btn_add_wtmrk")
    s.wait_host(EDITOR)
    s.step("Add Watermark over it: the hint stays below", ("editor above the dialog", s.above(EDITOR, WTMK)),
           ("editor above the hint", s.above(EDITOR, HINT)), ("editor painted", s.painted(EDITOR)))
    s.click(EDITOR + "|rdo_image")
    s.click(EDITOR + "|btn_select_image")
    files = s.until("file dialog shown", lambda: _file_dialog(s))
    s.step("file dialog over them: the hint stays below", ("file dialog above the hint",
                                                           _above_window(s, lambda: files, HINT)))
    s.key("Escape")
    s.until("file dialog closed", lambda: not s.x.viewable(files))
    s.click(EDITOR + "|btn_close")
    s.wait_gone(EDITOR)
    s.step("editor closed: the hint back on its dialog", ("hint above the dialog", s.above(HINT, WTMK)),
           ("dialog above the main window", s.above(WTMK, MAIN)))
