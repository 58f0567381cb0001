#!/usr/bin/env python3
"""Pings a window as a window manager does (_NET_WM_PING) and waits for its answer.

Usage: wm_ping.py WINDOW_ID SECONDS. Exit status 0 when the window answered within the time,
1 when it did not. Speaks to libX11 directly, so no Python X library is needed.
"""
import ctypes
import sys
import time

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def main():
    window = int(sys.argv[1], 0)
    seconds = float(sys.argv[2])
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]

    display = x.XOpenDisplay(None)
    if not display:
        print("wm_ping: cannot open the display", file=sys.stderr)
        return 2
    root = x.XDefaultRootWindow(display)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
    # The answer is the same message sent back to the root window.
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)

    stamp = int(time.time() * 1000) & 0x7FFFFFFF
    event = XEvent()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = protocols
    event.client.format = 32
    event.client.data[0] = ping
    event.client.data[1] = stamp
    event.client.data[2] = window
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)

    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while x.XPending(display) > 0:
            answer = XEvent()
            x.XNextEvent(display, ctypes.byref(answer))
            c = answer.client
            if (c.type == CLIENT_MESSAGE and c.message_type == protocols and
                    c.data[0] == ping and c.data[1] == stamp):
                return 0
        time.sleep(0.02)
    return 1


if __name__ == "__main__":
    sys.exit(main())
