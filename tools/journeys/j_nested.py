"""A dialog opened from a dialog: when the inner one closes (its X, or Escape
for a picker), the dialog that opened it is on top again, has the keyboard and
is painted, and so on outwards until the main window is back, undimmed and
active."""

import subprocess

from journeykit import magnifier_seen

MAIN = "LAYOUT:XML_MAINWND"


def pick_row(combo, row, rows):
    """Opens a drop-down list of that many rows and clicks one."""
    def act(s, layout):
        s.click(layout + "|" + combo)
        x, y, w, h = s.wait_host("POPUP")["rect"]
        s.until("the list painted", s.painted("POPUP"))  # as a user waits to see it
        s.click_at(x + w // 2, y + (2 * row + 1) * h // (2 * rows))
        s.wait_gone("POPUP")
    return act


def magnifier_over(s, layout):
    """The pointer moves over the overlay: its magnifier shows above it."""
    x, y, w, h = s.host(layout)["rect"]
    for i in range(6):  # away from the region's frame
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 5 + 9 * i), str(y + h // 5 + 7 * i)],
                       check=True)
    s.step("the pointer over %s: the magnifier above it" % layout, *magnifier_seen(s, layout))


# name: the chain of windows from the main window inwards, each as
#   (what opens it in the window before: element names or actions, its layout,
#    how it closes: an element of its own, or ("key", keys) for a picker,
#    optionally what else to check once it is open)
CHAINS = {
    "settings_watermark": [
        (["btn_moreSetting"], "LAYOUT:XML_SETTING_OVS", "btn_close"),
        (["btn_video_ovs", "btn_option_wtmrk_ovs"], "LAYOUT:dlg_option_wtmk", "btn_close")],
    "settings_keystrokes": [
        (["btn_moreSetting"], "LAYOUT:XML_SETTING_OVS", "btn_close"),
        (["btn_video_ovs", "btn_option_keyboard_ovs"], "LAYOUT:dlg_option_keyboard", "btn_close")],
    "watermarks_editor": [
        (["btn_show_wtmark"], "LAYOUT:dlg_option_wtmk", "btn_close"),
        (["btn_add_wtmrk"], "LAYOUT:dlg_option_select_wtmrk", "btn_close")],
    "watermark_editor_font": [
        (["btn_show_wtmark"], "LAYOUT:dlg_option_wtmk", "btn_close"),
        (["btn_add_wtmrk"], "LAYOUT:dlg_option_select_wtmrk", "btn_close"),
        (["btn_select_font"], "PICKER:QFontDialog", ("key", "Escape"))],
    "task_region": [
        (["btn_createTask"], "LAYOUT:dlg_option_record_ovs", "btn_close"),
        (["btn_create_timer"], "LAYOUT:dlg_option_timerTask_ovs", "btn_close"),
        ([pick_row("cbb_mode_ovs", 1, 3), "btn_selCrop_ovs"], "LAYOUT:XML_MONITORDROP", "btn_close",
         magnifier_over)],
    "settings_folder_picker": [
        (["btn_moreSetting"], "LAYOUT:XML_SETTING_OVS", "btn_close"),
        (["btn_selectDir"], "PICKER:QFileDialog", ("key", "Escape"))],
}


def walk(s, chain):
    s.start()
    s.step("main window shown", ("main window painted", s.painted(MAIN)))
    layouts = [MAIN] + [link[1] for link in chain]
    for i, (openers, layout, *more) in enumerate(chain):
        before = layouts[i]
        for o in openers:
            if callable(o):
                o(s, before)
            else:
                s.click(before + "|" + o)
        s.wait_host(layout)
        s.step("%s open over %s" % (layout, before), ("above the one that opened it", s.above(layout, before)),
               ("has the focus", s.focused(layout)), ("painted", s.painted(layout)))
        if len(more) > 1:
            more[1](s, layout)
    for i in range(len(chain), 0, -1):
        layout, close, back = layouts[i], chain[i - 1][2], layouts[i - 1]
        if isinstance(close, tuple):
            s.key(close[1])
        else:
            s.click(layout + "|" + close)
        s.wait_gone(layout)
        checks = [("%s has the focus" % back, s.focused(back)), ("%s painted" % back, s.painted(back))]
        if back != MAIN:
            checks.insert(0, ("%s above %s" % (back, layouts[i - 2]), s.above(back, layouts[i - 2])))
        s.step("%s closed: %s back" % (layout, back), *checks)


def _journey(chain):
    return lambda s: walk(s, chain)


JOURNEYS = {"nested_" + name: _journey(chain) for name, chain in CHAINS.items()}
