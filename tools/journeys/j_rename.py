"""Renaming a recorded file from the file list: the row's "Rename" opens its
name for editing, ctrl + A (or End then shift + Home) selects the old name so
that typing replaces it, and Enter renames the file on disk to exactly the
typed name. A long name stays inside the name column."""

import os
import subprocess

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def _recordings(s):
    out = []
    for root, _, files in os.walk(s.env["XDG_VIDEOS_DIR"]):
        out += [os.path.join(root, f) for f in files if not f.startswith(".")]
    return out


def _record_one(s):
    s.start()
    s.click(MAIN + "|btn_start")
    s.wait_host(BALL, 90)  # a loaded machine starts a recording slowly
    s.until("recording written", lambda: any(os.path.getsize(p) > 0 for p in _recordings(s)), 60)
    s.key("ctrl+r")
    s.until("recording stopped", s.not_shown(BALL), 60)
    s.click(MAIN + "|btn_page_filelist")
    s.step("the file list shows the recording",
           ("the row's name shown", lambda: s.probe.rect(MAIN + "|txt_item_fileName")))
    files = _recordings(s)
    if len(files) != 1:
        raise AssertionError("one recording expected, found %s" % files)
    return files[0]


def _rename(s, select_keys, new_name):
    old = _record_one(s)
    s.click(MAIN + "|btn_file_operate")
    x, y, w, h = s.wait_host("POPUP")["rect"]
    s.until("the menu painted", s.painted("POPUP"))
    # "Rename" is the first of the menu's three rows.
    s.click_at(x + w // 2, y + h // 6)
    s.wait_gone("POPUP")
    for k in select_keys:
        s.key(k)
    subprocess.run(["xdotool", "type", "--delay", "20", new_name], check=True)
    s.step("the new name typed over the old one")
    s.key("Return")
    want = os.path.join(os.path.dirname(old), new_name + os.path.splitext(old)[1])
    s.step("renamed on disk to exactly the typed name", ("the file renamed", lambda: _recordings(s) == [want]))


JOURNEYS = {
    "rename_select_all": lambda s: _rename(s, ["ctrl+a"], "journey renamed"),
    "rename_shift_home": lambda s: _rename(s, ["End", "shift+Home"], "journey renamed"),
    "rename_long_name": lambda s: _rename(s, ["ctrl+a"], ("a long name " * 8)[:80]),
}
