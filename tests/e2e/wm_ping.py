#!/usr/bin/env python3
"""Pings a window as a window manager does (_NET_WM_PING) and waits for its answer.

Usage: wm_ping.py WINDOW_ID SECONDS. Exit status 0 when the window answered within the time,
1 when it did not.
       wm_ping.py --watch WINDOW_ID SECONDS: pings every 50 ms for that long, then waits up to
5 s for the last answers, and prints "pings N answered M worst W ms" (W: the longest time any
ping waited for its answer, an unanswered one counted until the end). Exit status 0 when every
ping was answered. SIGUSR1 ends the pinging early, as if SECONDS had passed. With
WM_PING_TRACE=FILE, each ping's time after the start and its wait (in ms) go to FILE. Speaks to libX11 directly, so no Python X library is needed.
"""
import ctypes
import os
import signal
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


def open_x():
    """libX11 with the signatures used here, the display, and the atoms of the ping."""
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
        return None
    root = x.XDefaultRootWindow(display)
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
    # The answer is the same message sent back to the root window.
    x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    return x, display, protocols, ping


def send_ping(x, display, protocols, ping, window, stamp):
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


def answered_stamps(x, display, protocols, ping):
    """The time stamps of the answers waiting in the queue."""
    stamps = []
    while x.XPending(display) > 0:
        answer = XEvent()
        x.XNextEvent(display, ctypes.byref(answer))
        c = answer.client
        if c.type == CLIENT_MESSAGE and c.message_type == protocols and c.data[0] == ping:
            stamps.append(c.data[1])
    return stamps


def ping_once(window, seconds):
    opened = open_x()
    if opened is None:
        print("wm_ping: cannot open the display", file=sys.stderr)
        return 2
    x, display, protocols, ping = opened
    stamp = int(time.time() * 1000) & 0x7FFFFFFF
    send_ping(x, display, protocols, ping, window, stamp)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if stamp in answered_stamps(x, display, protocols, ping):
            return 0
        time.sleep(0.02)
    return 1


def watch(window, seconds):
    opened = open_x()
    if opened is None:
        print("wm_ping: cannot open the display", file=sys.stderr)
        return 2
    x, display, protocols, ping = opened
    sent = {}  # stamp -> when it was sent
    waited = {}  # stamp -> how long its answer took
    start = time.monotonic()
    next_ping = start
    stamp = int(time.time() * 1000) & 0x7FFFFFF
    ended_early = []
    signal.signal(signal.SIGUSR1, lambda *_: ended_early.append(True))
    while True:
        now = time.monotonic()
        if ended_early and now - start < seconds:
            seconds = now - start
        if now - start < seconds and now >= next_ping:
            stamp += 1
            sent[stamp] = now
            send_ping(x, display, protocols, ping, window, stamp)
            next_ping += 0.05
        for answered in answered_stamps(x, display, protocols, ping):
            if answered in sent and answered not in waited:
                waited[answered] = time.monotonic() - sent[answered]
        if now - start >= seconds and (len(waited) == len(sent) or now - start >= seconds + 5):
            break
        time.sleep(0.002)
    end = time.monotonic()
    worst = max([waited.get(s, end - t) for s, t in sent.items()], default=0.0)
    print("pings %d answered %d worst %.0f ms" % (len(sent), len(waited), worst * 1000))
    trace = os.environ.get("WM_PING_TRACE")
    if trace:
        with open(trace, "w") as out:
            for s, t in sorted(sent.items(), key=lambda item: item[1]):
                out.write("%.0f %.0f\n" % ((t - start) * 1000, waited.get(s, end - t) * 1000))
    return 0 if len(waited) == len(sent) else 1


def main():
    if sys.argv[1] == "--watch":
        return watch(int(sys.argv[2], 0), float(sys.argv[3]))
    return ping_once(int(sys.argv[1], 0), float(sys.argv[2]))


if __name__ == "__main__":
    sys.exit(main())
