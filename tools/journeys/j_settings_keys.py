"""Settings by keyboard alone: from the output folder field Tab walks the
output page's buttons, drop-down lists and check boxes in order, each one on
the screen with the keyboard frame (the page scrolls to show the one below
its view); Space ticks the hardware-encoding check box; the arrow keys move
on and back as Tab and shift + Tab do; Escape closes the dialog, and the
ticked setting is in the settings file."""

from journeykit import JourneyFailed, grab_root

MAIN = "LAYOUT:XML_MAINWND"
SET = "LAYOUT:XML_SETTING_OVS"
SETTINGS = "[compat]\ncompat_enableHardcore=0\n"

# The output page's controls after its folder field, in Tab order.
ORDER = ["btn_selectDir", "btn_openDir_ovs", "cbb_formatVideo", "cbb_qualityVideo", "cbb_video_resolution", "cbb_fps",
         "check_monitorCompatable", "check_openHardcore"]
CHECK = SET + "|check_openHardcore"
AFTER = SET + "|cbb_formatAudio"  # the control after the check box


def _look(s, what):
    """The element's inside as the screen shows it, its edge rows (the keyboard frame) left out."""
    x, y, w, h = s.probe.rect(what)
    screen = grab_root(None)
    return [screen(x + i, y + j) for j in range(1, h - 1) for i in range(w)]


def _until(s, label, cond):
    """Waits for cond as a step would, with a labelled shot only if it never comes."""
    try:
        s.until(label, cond)
    except JourneyFailed:
        s.step(label, (label, cond), wait_s=1)


def run(s):
    s.start()
    s.click(MAIN + "|btn_moreSetting")
    s.wait_host(SET)
    s.step("settings open", ("settings have the focus", s.focused(SET)), ("settings painted", s.painted(SET)))
    s.click(SET + "|edit_dir")
    s.key("Tab")
    s.step("Tab from the folder field: its button has the keyboard", ("the keyboard on the folder button",
                                                                       s.keyboard_on(SET + "|" + ORDER[0])))
    for name in ORDER[1:]:
        s.key("Tab")
        _until(s, "Tab on to %s" % name, s.keyboard_on(SET + "|" + name))
    s.step("Tab on to the hardware-encoding check box", ("the keyboard on the check box", s.keyboard_on(CHECK)),
           ("the keyboard off the check box before it", s.keyboard_off(SET + "|" + ORDER[-2])))
    before = _look(s, CHECK)
    s.key("space")
    s.step("Space ticks it", ("the check box looks ticked",
                              lambda: sum(a != b for a, b in zip(before, _look(s, CHECK))) >= 20),
           ("the keyboard stays on it", s.keyboard_on(CHECK)))
    s.key("Tab")
    _until(s, "Tab on to the audio format list", s.keyboard_on(AFTER))
    for back, on in (("shift+Tab", "Down"), ("Up", "Right"), ("Left", None)):
        s.key(back)
        _until(s, "%s back to the check box" % back, s.keyboard_on(CHECK))
        if on:
            s.key(on)
            _until(s, "%s on to the audio format list as Tab" % on, s.keyboard_on(AFTER))
    s.step("the arrow keys move on and back as Tab does", ("the keyboard on the check box", s.keyboard_on(CHECK)),
           ("the keyboard off the audio format list", s.keyboard_off(AFTER)))
    s.key("Escape")
    s.wait_gone(SET)
    s.step("Escape closes the settings: the setting kept", ("main window has the focus", s.focused(MAIN)),
           ("setting.ini has hardware encoding on",
            lambda: s.setting_values().get(("compat", "compat_enableHardcore")) == "1"))
