"""Choosing "Custom" (a region): over the region overlay the magnifier
follows the pointer and is seen, above the overlay, with its red cross-hair;
closing the overlay takes the magnifier with it."""

import subprocess

from journeykit import magnifier, magnifier_seen, open_region_overlay

REGION = "LAYOUT:XML_MONITORDROP"
SETTINGS = "[window]\nwindow_enable_countdown=0\n"


def run(s):
    s.start()
    open_region_overlay(s)
    rx, ry, rw, rh = s.host(REGION)["rect"]
    for i in range(6):  # the pointer moves over the overlay, away from its frame
        subprocess.run(["xdotool", "mousemove", "--sync", str(rx + rw // 5 + 9 * i), str(ry + rh // 5 + 7 * i)],
                       check=True)
    s.step("region overlay with the magnifier", *magnifier_seen(s, REGION))
    s.click(REGION + "|btn_close")
    s.step("overlay closed", ("overlay gone", s.not_shown(REGION)), ("magnifier gone", lambda: not magnifier(s)))
