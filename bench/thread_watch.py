#!/usr/bin/python3
"""Watches how busy one thread is, from its /proc schedstat, until it gets SIGTERM or SIGINT.

Usage: thread_watch.py PID TID READY_FILE

READY_FILE is made once it watches.
Reads the thread's CPU time every 2 ms. At the end it prints three figures in ms: the most CPU
the thread used within any 32 ms, the longest stretch in which it ran without a break (no sample
in which it used less than nine tenths of the time; a frame of the window's thread cannot be
longer than the stretch it falls in, as long as nothing preempts it), and its CPU in all.
"""
import os
import signal
import sys
import time

WINDOW_NS = 32_000_000
INTERVAL_S = 0.002


def cpu_ns(path):
    try:
        with open(path) as stat:
            return int(stat.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def main():
    pid, tid = sys.argv[1], sys.argv[2]
    path = f"/proc/{pid}/task/{tid}/schedstat"
    samples = []  # (wall ns, cpu ns)
    stopped = []
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: stopped.append(True))
    with open(sys.argv[3], "w"):
        pass
    while not stopped:
        cpu = cpu_ns(path)
        if cpu is None:
            # A read can fail now and then while the thread lives; only its end ends the watch.
            if not os.path.exists(path):
                break
        else:
            samples.append((time.monotonic_ns(), cpu))
        time.sleep(INTERVAL_S)
    worst_window = 0
    first = 0
    longest = 0
    stretch = 0
    for last in range(1, len(samples)):
        while samples[last][0] - samples[first][0] > WINDOW_NS:
            first += 1
        worst_window = max(worst_window, samples[last][1] - samples[first][1])
        wall = samples[last][0] - samples[last - 1][0]
        cpu = samples[last][1] - samples[last - 1][1]
        stretch = stretch + cpu if cpu * 10 >= wall * 9 else 0
        longest = max(longest, stretch)
    total = samples[-1][1] - samples[0][1] if samples else 0
    print(f"{worst_window / 1e6:.1f} {longest / 1e6:.1f} {total / 1e6:.0f}")


if __name__ == "__main__":
    main()
