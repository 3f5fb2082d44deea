#!/usr/bin/env python3
"""Samples how busy the machine is while the soak runs, and who keeps it busy.

    cpu_sampler.py OUT.tsv WINEPREFIX STOPFILE [PID...]

Every 5 seconds, until STOPFILE exists, it appends a line: the seconds since it
started, the CPU seconds the whole machine has spent (all cores, from
/proc/stat), the CPU seconds of the soak's own processes (every process whose
environment names WINEPREFIX, which covers the show, the probe and Wine's own
servers, and the PIDs given: the X server and the sound server), the CPU
seconds of the show's own process (the one whose command line names a .scr
file), and the one-minute load average.  The other processes' share is the
difference between the first two.
"""
import os
import sys
import time

out_path, prefix, stop_file = sys.argv[1], sys.argv[2].encode(), sys.argv[3]
extra = {int(p) for p in sys.argv[4:]}
tick = os.sysconf("SC_CLK_TCK")
marker = b"WINEPREFIX=" + prefix + b"\0"
decided = {}  # pid -> (ours, is the show)
last = {}  # pid -> its CPU seconds when last read, kept after it ends


def busy_seconds():
    with open("/proc/stat") as f:
        fields = f.readline().split()[1:]
    user, nice, system, idle, iowait, irq, softirq, steal = (int(x) for x in fields[:8])
    return (user + nice + system + irq + softirq + steal) / tick


def process_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick  # utime, stime


def classify(pid):
    if pid in decided:
        return decided[pid]
    ours = pid in extra
    show = False
    try:
        if not ours:
            with open(f"/proc/{pid}/environ", "rb") as f:
                ours = marker in f.read() + b"\0"
        if ours:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                show = b".scr" in f.read().lower()
    except OSError:
        pass
    decided[pid] = (ours, show)
    return decided[pid]


def sample():
    # A process that has ended keeps the seconds it was last seen with: were
    # they dropped, the soak's share would fall and the time would be counted
    # as other processes' work.
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        if not classify(pid)[0]:
            continue
        try:
            last[pid] = process_seconds(pid)
        except OSError:
            continue
    ours = sum(last.values())
    show = sum(seconds for pid, seconds in last.items() if decided[pid][1])
    return ours, show


start = time.monotonic()
with open(out_path, "w") as out:
    out.write("# seconds\tmachine_cpu_s\tsoak_cpu_s\tshow_cpu_s\tload1\n")
    while True:
        ours, show = sample()
        with open("/proc/loadavg") as f:
            load1 = f.read().split()[0]
        out.write(f"{time.monotonic() - start:.1f}\t{busy_seconds():.2f}\t{ours:.2f}\t{show:.2f}\t{load1}\n")
        out.flush()
        if os.path.exists(stop_file):
            break
        for _ in range(50):
            if os.path.exists(stop_file):
                break
            time.sleep(0.1)
