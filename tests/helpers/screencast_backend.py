#!/usr/bin/python3
"""A ScreenCast portal backend for the tests, behind the real xdg-desktop-portal.

It stands in for the desktop's consent dialog only: the stream it hands out is a
real PipeWire node (a GStreamer picture of a known colour, whatever SOURCE
names, or with SOURCE=grim the wlroots output $SOURCE_OUTPUT as grim reads it,
pointer drawn), made when a session starts and removed when it ends.

Usage: screencast_backend.py BUS_NAME LOG_FILE
Behaviour, from the file named by $SCREENCAST_MODE (read at each request):
  grant (default)  grants the first monitor and a permission to keep
  cancel           the user closed the dialog
  refuse           the desktop refused
  end              (written by the test) ends the running stream: the node goes
                   away and the session is closed
Every request is noted in LOG_FILE, one line each.
"""
import json
import os
import subprocess
import sys
import threading
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IMPL = "org.freedesktop.impl.portal.ScreenCast"
SESSION = "org.freedesktop.impl.portal.Session"
PATH = "/org/freedesktop/portal/desktop"
WIDTH, HEIGHT = int(os.environ.get("SOURCE_WIDTH", "640")), int(os.environ.get("SOURCE_HEIGHT", "480"))
# Green, with a red box in the top right corner: a crop shows where it was taken.
SOURCE = os.environ.get("SOURCE") or (
    "videotestsrc is-live=true pattern=solid-color foreground-color=0xff00c000 ! "
    f"video/x-raw,format=BGRx,width={WIDTH},height={HEIGHT},framerate=30/1 ! "
    "compositor name=mix background=black sink_1::xpos={x} sink_1::ypos=0 ! "
    f"video/x-raw,format=BGRx,width={WIDTH},height={HEIGHT},framerate=30/1 ! "
    "pipewiresink mode=provide client-name=zz-screen "
    "stream-properties=\"p,media.class=Video/Source,node.name=zz-screen\" "
    "videotestsrc is-live=true pattern=solid-color foreground-color=0xffff0000 ! "
    f"video/x-raw,format=BGRx,width={WIDTH // 4},height={HEIGHT // 4},framerate=30/1 ! mix."
).replace("{x}", str(WIDTH - WIDTH // 4))

log_path = sys.argv[2]


def note(line):
    with open(log_path, "a") as f:
        f.write(line + "\n")


def mode():
    try:
        with open(os.environ["SCREENCAST_MODE"]) as f:
            return f.read().strip() or "grant"
    except OSError:
        return "grant"


def node_of(name, deadline):
    while time.monotonic() < deadline:
        out = subprocess.run(["pw-dump"], capture_output=True, text=True).stdout
        try:
            for o in json.loads(out or "[]"):
                props = o.get("info", {}).get("props", {}) or {}
                if o.get("type", "").endswith(":Node") and props.get("node.name") == name:
                    return o["id"]
        except ValueError:
            pass
        time.sleep(0.1)
    return None


def with_backend():
    """In a source's child: it goes when the backend goes, though killed outright."""
    import ctypes
    import signal
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class GrimScreen:
    """A wlroots output as a PipeWire node: grim's frames, as fast as it takes them.

    wlroots' own capture cannot make a PipeWire node without a GPU (the wlr portal
    needs DMA-BUF), so the screen is read the way grim reads it, through shared
    memory, and fed to pipewiresink; the reader stamps the frames as they come.
    """

    def __init__(self, output):
        self.output = output
        self.sink = subprocess.Popen(
            ["gst-launch-1.0", "-q", "fdsrc", "fd=0", "blocksize=%d" % (WIDTH * HEIGHT * 4), "!",
             "rawvideoparse", "format=bgrx", "width=%d" % WIDTH, "height=%d" % HEIGHT,
             "framerate=15/1", "!",
             # Written into the sink's own buffers: its copy of outside ones crashes
             # when the reader asks for file-descriptor memory.
             "compositor", "!", "video/x-raw,format=BGRx,width=%d,height=%d" % (WIDTH, HEIGHT), "!",
             "pipewiresink", "sync=false", "mode=provide", "client-name=zz-screen",
             "stream-properties=p,media.class=Video/Source,node.name=zz-screen"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, preexec_fn=with_backend)
        self.running = True
        self.thread = threading.Thread(target=self.feed, daemon=True)
        self.thread.start()

    def frame(self):
        ppm = subprocess.run(["grim", "-c", "-o", self.output, "-t", "ppm", "-"],
                             capture_output=True).stdout
        # "P6\nW H\n255\n", then the pixels
        parts = ppm.split(b"\n", 3)
        if len(parts) < 4 or parts[0] != b"P6":
            return None
        w, h = (int(v) for v in parts[1].split())
        if (w, h) != (WIDTH, HEIGHT):
            note("FrameSize %dx%d" % (w, h))
            return None
        rgb = parts[3][:w * h * 3]
        bgrx = bytearray(w * h * 4)
        bgrx[0::4], bgrx[1::4], bgrx[2::4] = rgb[2::3], rgb[1::3], rgb[0::3]
        return bgrx

    def feed(self):
        # At most 15 frames a second, as the stream says.
        while self.running:
            began = time.monotonic()
            pixels = self.frame()
            try:
                if pixels is not None:
                    self.sink.stdin.write(pixels)
                    self.sink.stdin.flush()
            except (BrokenPipeError, ValueError):
                return
            time.sleep(max(0.0, 1 / 15 - (time.monotonic() - began)))

    def terminate(self):
        self.running = False
        self.thread.join()
        self.sink.terminate()

    def wait(self):
        self.sink.wait()


class Session(dbus.service.Object):
    def __init__(self, bus, path, backend):
        super().__init__(bus, path)
        self.path = path
        self.backend = backend
        self.source = None

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        note("Close")
        self.stop()

    @dbus.service.signal(SESSION, signature="")
    def Closed(self):
        pass

    def stop(self):
        if self.source:
            self.source.terminate()
            self.source.wait()
            self.source = None
        self.backend.sessions.pop(self.path, None)
        self.remove_from_connection()


class Backend(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.bus = bus
        self.sessions = {}
        self.grants = 0
        GLib.timeout_add(100, self.watch_mode)

    def watch_mode(self):
        if mode() == "end":
            for s in list(self.sessions.values()):
                note("End")
                # Told before it goes: a removed object sends nothing.
                s.Closed()
                s.stop()
            with open(os.environ["SCREENCAST_MODE"], "w") as f:
                f.write("grant")
        return True

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "AvailableSourceTypes": dbus.UInt32(1),
            "AvailableCursorModes": dbus.UInt32(1 | 2),
            "version": dbus.UInt32(4),
        }

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}")
    def CreateSession(self, handle, session_handle, app_id, options):
        note("CreateSession")
        self.sessions[str(session_handle)] = Session(self.bus, str(session_handle), self)
        return dbus.UInt32(0), {"session_id": dbus.String("zz")}

    @dbus.service.method(IMPL, in_signature="oosa{sv}", out_signature="ua{sv}")
    def SelectSources(self, handle, session_handle, app_id, options):
        restore = options.get("restore_data")
        restored = str(restore[2]) if restore is not None else ""
        note("SelectSources types=%d cursor_mode=%d persist_mode=%d restore=%s" % (
            int(options.get("types", 0)), int(options.get("cursor_mode", 0)),
            int(options.get("persist_mode", 0)), restored))
        return self.answer(), {}

    @dbus.service.method(IMPL, in_signature="oossa{sv}", out_signature="ua{sv}")
    def Start(self, handle, session_handle, app_id, parent_window, options):
        note("Start")
        code = self.answer()
        session = self.sessions.get(str(session_handle))
        if code != 0 or session is None:
            return code, {}
        if SOURCE == "grim":
            session.source = GrimScreen(os.environ.get("SOURCE_OUTPUT", "HEADLESS-1"))
        else:
            session.source = subprocess.Popen(["gst-launch-1.0", "-q"] + split(SOURCE),
                                              stdout=subprocess.DEVNULL, preexec_fn=with_backend)
        node = node_of("zz-screen", time.monotonic() + 20)
        if node is None:
            note("NoNode")
            return dbus.UInt32(2), {}
        self.grants += 1
        stream = dbus.Struct((dbus.UInt32(node), {
            "position": dbus.Struct((dbus.Int32(0), dbus.Int32(0)), signature=None),
            "size": dbus.Struct((dbus.Int32(WIDTH), dbus.Int32(HEIGHT)), signature=None),
            "source_type": dbus.UInt32(1),
        }), signature=None)
        return dbus.UInt32(0), {
            "streams": dbus.Array([stream], signature="(ua{sv})"),
            "persist_mode": dbus.UInt32(2),
            "restore_data": dbus.Struct(("zz", dbus.UInt32(1),
                                         dbus.String("grant%d" % self.grants, variant_level=1)),
                                        signature="suv"),
        }

    def answer(self):
        return dbus.UInt32({"cancel": 1, "refuse": 2}.get(mode(), 0))


def split(line):
    import shlex
    return shlex.split(line)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    backend = Backend(bus)
    name = dbus.service.BusName(sys.argv[1], bus)
    note("Ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
