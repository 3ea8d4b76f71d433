#!/usr/bin/python3
# A stand-in for systemd-logind's manager on a private system bus of its own.
#   fake-logind.py LOG READY
# Starts a dbus-daemon of the system kind in LOG's folder, owns
# org.freedesktop.login1 on it and writes the bus address to READY once it
# serves. Every call is noted in LOG, one line each:
#   <monotonic seconds> <Method> <arguments> pid=<caller> [what it had done]
# A power call also notes whether the program's main window was still there,
# how many recordings its file list held and how many inhibitors were still
# held at that moment.
# With FAKE_LOGIND_REFUSE=1 the power calls are answered with an error, as
# logind does when the policy says no.
# SIGTERM ends the service and its bus.
import ctypes
import os
import select
import signal
import subprocess
import sys
import time

from gi.repository import Gio, GLib

MANAGER = """
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="PowerOff"><arg type="b" direction="in"/></method>
    <method name="Reboot"><arg type="b" direction="in"/></method>
    <method name="Hibernate"><arg type="b" direction="in"/></method>
    <method name="Suspend"><arg type="b" direction="in"/></method>
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="h" direction="out"/>
    </method>
  </interface>
</node>
"""

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""

# The stand-in and its bus end with the test that started them, even when
# that is killed.
PR_SET_PDEATHSIG = 1
libc = ctypes.CDLL(None, use_errno=True)


def die_with_parent():
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


die_with_parent()

log_path, ready_path = sys.argv[1], sys.argv[2]
folder = os.path.dirname(os.path.abspath(log_path))
refuse = os.environ.get("FAKE_LOGIND_REFUSE") == "1"


def note(text):
    with open(log_path, "a") as f:
        f.write("%.3f %s\n" % (time.monotonic(), text))


def program_state():
    """What the caller had done when it asked: its main window still there,
    and the recordings in its file list."""
    found = subprocess.run(["xdotool", "search", "--name", "^Vornhal Screen Recorder$"],
                           capture_output=True).stdout.strip()
    listed = 0
    data = os.environ.get("XDG_DATA_HOME", "")
    try:
        with open(os.path.join(data, "Ombrilo", "data-info-files.xml"), encoding="utf-8", errors="replace") as f:
            listed = f.read().count('path="')
    except OSError:
        pass
    poller = select.poll()
    for fd in held:
        poller.register(fd, select.POLLIN)
    released = {fd for fd, events in poller.poll(0) if events & (select.POLLHUP | select.POLLERR)}
    holding = sum(1 for fd in held if fd not in released)
    return "window=%s listed=%d inhibiting=%d" % ("yes" if found else "no", listed, holding)


socket_path = os.path.join(folder, "system_bus_socket")
config = os.path.join(folder, "system-bus.conf")
with open(config, "w") as f:
    f.write(BUS_CONFIG.format(socket=socket_path))
daemon = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"],
                          stderr=open(os.path.join(folder, "system-bus.log"), "w"), preexec_fn=die_with_parent)
address = "unix:path=" + socket_path
for _ in range(100):
    if os.path.exists(socket_path):
        break
    time.sleep(0.05)

conn = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
held = []  # the service's ends of the inhibitors handed out


def caller_pid(sender):
    reply = conn.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", GLib.Variant("(s)", (sender,)), GLib.VariantType("(u)"),
                           Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


def on_released(fd, condition, number):
    note("Released %d" % number)
    return False


def on_call(connection, sender, path, interface, method, params, invocation):
    args = params.unpack()
    pid = caller_pid(sender)
    if method == "Inhibit":
        read_end, write_end = os.pipe()
        number = len(held) + 1
        held.append(read_end)
        GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, read_end, GLib.IOCondition.HUP | GLib.IOCondition.ERR, on_released, number)
        note("Inhibit %s pid=%d number=%d" % ("|".join(args), pid, number))
        fds = Gio.UnixFDList.new()
        fds.append(write_end)
        os.close(write_end)
        invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)
        return
    note("%s %s pid=%d %s" % (method, str(args[0]).lower(), pid, program_state()))
    if refuse:
        invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied",
                                     "Operation not permitted by the stand-in's policy")
    else:
        invocation.return_value(None)


node = Gio.DBusNodeInfo.new_for_xml(MANAGER)
conn.register_object("/org/freedesktop/login1", node.interfaces[0], on_call, None, None)
loop = GLib.MainLoop()


def on_name(connection, name):
    with open(ready_path + ".tmp", "w") as f:
        f.write(address)
    os.rename(ready_path + ".tmp", ready_path)


Gio.bus_own_name_on_connection(conn, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
try:
    loop.run()
finally:
    daemon.terminate()
    daemon.wait()
    for p in (socket_path, config):
        try:
            os.remove(p)
        except OSError:
            pass
