"""The window-mode warning ("The window appears to be abnormal...") lives only
as long as its recording: "Stop Recording" and the stop hot key both close it,
and a change of the window after the recording brings no warning."""

import subprocess
import time

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
PICKER = "LAYOUT:dlg_option_select_windows"
WARN = "LAYOUT:dlg_tip_window_change"
SETTINGS = "[main]\nui_mode=1\n[window]\nwindow_enable_countdown=0\nwindow_tip_size_change_enable=0\n"
TITLE = "journey-target"


def _target(s):
    proc = subprocess.Popen(["xterm", "-title", TITLE, "-geometry", "80x24+120+160"])
    s.cleanups.append(proc.kill)
    return s.until("target window shown", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", TITLE], stdout=subprocess.PIPE, text=True).stdout.split())[0]


def _record_window(s):
    target = _target(s)
    s.start()
    s.click(MAIN + "|btn_fresh_windows_ovs")
    s.wait_host(PICKER)
    x, y, w, h = s.rect(PICKER + "|tv_windows")
    s.click_at(x + 90, y + 70)
    s.click(PICKER + "|btn_ok")
    s.wait_gone(PICKER)
    s.click(MAIN + "|btn_start")
    s.wait_host(BALL)
    s.step("recording the window", ("ball painted", s.painted(BALL, share=0.6)))
    subprocess.run(["xdotool", "windowsize", target, "400", "260"], check=True)
    s.wait_host(WARN)
    s.step("the window changed: the warning shows", ("warning painted", s.painted(WARN)),
           ("warning above the ball", s.above(WARN, BALL)))
    return target


def _no_warning_after(s, target):
    subprocess.run(["xdotool", "windowsize", target, "500", "320"], check=True)
    # Nothing may come: watched for a while (the watch looks once a second).
    end = time.monotonic() + 4
    while time.monotonic() < end:
        if s.host(WARN):
            break
        time.sleep(0.2)
    s.step("the window changed after the recording: no warning", ("no warning", s.not_shown(WARN)), wait_s=0.1)


def stop_button(s):
    target = _record_window(s)
    s.click(WARN + "|btn_stop")
    s.step("Stop Recording: recording ends, warning closed", ("ball gone", s.not_shown(BALL)),
           ("warning gone", s.not_shown(WARN)), wait_s=60)
    _no_warning_after(s, target)


def stop_hotkey(s):
    target = _record_window(s)
    s.key("ctrl+r")
    s.step("stop by hot key: recording ends, warning closed", ("ball gone", s.not_shown(BALL)),
           ("warning gone", s.not_shown(WARN)), wait_s=60)
    _no_warning_after(s, target)


JOURNEYS = {"window_warning_stop_button": stop_button, "window_warning_stop_hotkey": stop_hotkey}
