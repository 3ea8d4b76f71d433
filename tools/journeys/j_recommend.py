"""The edit (curve) button of a recorded file's row: with a web host the
recommendation page of that host opens in the web dialog (a local server
sees the request) and closes itself; without one a tip says so."""

import json
import os
import subprocess
import sys
import time

MAIN = "LAYOUT:XML_MAINWND"
BALL = "LAYOUT:XML_FLOW"
WEB = "LAYOUTGLOBAL:XML_WKEDLG"
TIP = "LAYOUTGLOBAL:XML_TIP"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "tests", "web_test_server.py")
PAGE = ("<html><body><h3>recommended</h3><script>"
        "setTimeout(function() { jsReommendDlg(0); }, 3000);</script></body></html>")


def _serve(s):
    """A local web host serving the recommendation page; its base address."""
    root = os.path.join(s.dir, "site")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "VideoAd"), "w") as f:
        f.write(PAGE)
    port_file = os.path.join(s.dir, "port")
    s.requests = os.path.join(s.dir, "requests.log")
    server = subprocess.Popen([sys.executable, SERVER, "--port-file", port_file, "--log", s.requests, "--root", root])
    s.cleanups.append(server.kill)
    s.until("web server up", lambda: os.path.exists(port_file), 90)  # a loaded machine starts it slowly
    with open(port_file) as f:
        return "http://127.0.0.1:%s/files/" % f.read().strip()


def _web_host(s, host):
    folder = os.path.join(s.env["XDG_DATA_HOME"], "Ombrilo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "config.ini"), "w") as f:
        f.write("[service]\nWebHost=%s\n" % host)


def _recorded(s):
    """Records until the file holds data, stops; the row is on the Files page."""
    s.click(MAIN + "|btn_start")
    s.wait_host(BALL)

    def written():
        for folder, _, files in os.walk(s.env["XDG_VIDEOS_DIR"]):
            if any(os.path.getsize(os.path.join(folder, n)) > 20000 for n in files):
                return True
        return False
    s.until("the recording has written its file", written, 60)
    s.key("ctrl+r")
    s.until("recording stopped", s.not_shown(BALL), 60)
    s.step("the recording is listed", ("row's edit button shown", lambda: s.probe.rect(MAIN + "|btn_file_edit")))


def _asked_for_page(s):
    def cond():
        if not os.path.exists(s.requests):
            return False
        with open(s.requests) as f:
            paths = [json.loads(line)["path"] for line in f if line.strip()]
        return any(p.startswith("/files/Index/Ad/VideoAd?param=") for p in paths)
    return cond


def with_host(s):
    _web_host(s, _serve(s))
    s.start()
    _recorded(s)
    s.click(MAIN + "|btn_file_edit")
    s.wait_host(WEB)
    s.step("the edit button opens the recommendation page", ("web dialog above main", s.above(WEB, MAIN)),
           ("the server was asked for the page", _asked_for_page(s)))
    s.step("the page closes itself", ("web dialog gone", s.not_shown(WEB)), wait_s=60)


def without_host(s):
    _web_host(s, "")
    s.start()
    _recorded(s)
    s.click(MAIN + "|btn_file_edit")
    s.wait_host(TIP)
    s.step("without a web host a tip says so", ("tip above main", s.above(TIP, MAIN)),
           ("the log names the reason", lambda: "no usable web service address is configured" in s.log_text()))
    s.click(TIP + "|btn_ok")
    s.step("the tip closes", ("tip gone", s.not_shown(TIP)))


JOURNEYS = {"recommend_page": with_host, "recommend_no_host": without_host}
