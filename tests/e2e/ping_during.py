#!/usr/bin/env python3
"""Pings a window every 50 ms, as a window manager does (_NET_WM_PING), for a while, and prints
the longest time the window took to answer one, in milliseconds (a ping still unanswered at the
end counts until then).

Usage: ping_during.py WINDOW_ID SECONDS. Speaks to libX11 directly, as wm_ping.py does.
"""
import ctypes
import sys
import time

from wm_ping import ClientMessage, XEvent, CLIENT_MESSAGE, SUBSTRUCTURE_NOTIFY_MASK  # noqa: F401

INTERVAL = 0.05


def open_x():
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
    return x


def main():
    window = int(sys.argv[1], 0)
    seconds = float(sys.argv[2])
    x = open_x()
    display = x.XOpenDisplay(None)
    if not display:
        print("ping_during: cannot open the display", file=sys.stderr)
        return 2
    root = x.XDefaultRootWindow(display)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)

    sent = {}  # timestamp -> when it was sent
    worst = 0.0
    worst_at = 0.0
    count = 0
    start = time.monotonic()
    next_ping = start
    stamp = int(time.time() * 1000) & 0x3FFFFFFF
    while True:
        now = time.monotonic()
        if now >= start + seconds:
            break
        if now >= next_ping:
            stamp += 1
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
            sent[stamp] = now
            count += 1
            next_ping += INTERVAL
        while x.XPending(display) > 0:
            answer = XEvent()
            x.XNextEvent(display, ctypes.byref(answer))
            c = answer.client
            if (c.type == CLIENT_MESSAGE and c.message_type == protocols and
                    c.data[0] == ping and c.data[1] in sent):
                when = sent.pop(c.data[1])
                if time.monotonic() - when > worst:
                    worst, worst_at = time.monotonic() - when, when - start
        time.sleep(0.005)
    end = time.monotonic()
    for when in sent.values():
        if end - when > worst:
            worst, worst_at = end - when, when - start
    print(f"{worst * 1000:.0f} ms longest answer of {count} pings (sent at {worst_at:.2f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
