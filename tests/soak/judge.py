#!/usr/bin/env python3
"""Judges a soak run from what scripts/soak collected.

    judge.py [--report-late-frames] RUN_DIR WARM_UP SIZE QUIET_CORES [SECOND_SIZE]

RUN_DIR holds samples.tsv (soak_probe show; its eleventh column, the unnamed
events and semaphores, is -1 or missing where the probe could not tell the
handles' kinds),
frames.json (pavonix-bench --frame-log --json) and cpu.tsv (cpu_sampler.py).  WARM_UP is the number
of transitions after which every figure must hold (a full cycle of the slides
and of the effects, on the primary), SIZE the primary monitor's size (WxH),
QUIET_CORES the other processes' average CPU use, in cores, up to which the
machine counts as quiet enough to judge late frames, and SECOND_SIZE, when
given, the size of a second monitor that shows slides of its own.  With
--report-late-frames the late frames are counted and shown but never judged:
they are a timing figure, and on a shared or virtual machine a frame can come
late for reasons no measurement from inside the machine sees.

It prints the verdicts, writes cpu-rates.tsv (the CPU use per sampling period,
for the plot) and baseline.txt (the minute of the first full cycle), and exits
with 1 when a judged check fails.
"""
import json
import os
import sys

args = sys.argv[1:]
report_late = "--report-late-frames" in args
args = [a for a in args if a != "--report-late-frames"]
run, warm_up, size, quiet_cores = args[0], int(args[1]), args[2], float(args[3])
second_size = args[4] if len(args) > 4 else None
cores = os.cpu_count() or 1


def table(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            rows.append([float(x) for x in line.split("\t")])
    return rows


samples = table(os.path.join(run, "samples.tsv"))
cpu = table(os.path.join(run, "cpu.tsv"))
with open(os.path.join(run, "frames.json")) as f:
    frames = json.load(f)

failed = False
# How many more unnamed events and semaphores than after the first cycle the
# show may hold: those of the mutexes and condition variables that live as long
# as the show, about ten per monitor; a leak of one a slide passes it within
# minutes.
SYNC_OBJECTS = 24


def verdict(ok, text, judged=True):
    global failed
    if judged and not ok:
        failed = True
    print(f"  {'ok  ' if ok else ('FAIL' if judged else '--  ')} {text}")


# The machine: other processes' CPU over the run, and per sampling period.
with open(os.path.join(run, "cpu-rates.tsv"), "w") as out:
    out.write("# minutes\tothers_cores\tshow_cores\tsoak_cores\tload1\n")
    for a, b in zip(cpu, cpu[1:]):
        dt = b[0] - a[0]
        if dt <= 0:
            continue
        machine, soak, show = (b[i] - a[i] for i in (1, 2, 3))
        out.write(f"{b[0] / 60:.3f}\t{max(machine - soak, 0) / dt:.3f}\t{show / dt:.3f}\t{soak / dt:.3f}\t{b[4]}\n")
wall = cpu[-1][0] - cpu[0][0] if len(cpu) > 1 else 0
others = max((cpu[-1][1] - cpu[0][1]) - (cpu[-1][2] - cpu[0][2]), 0) if len(cpu) > 1 else 0
show_cpu = cpu[-1][3] - cpu[0][3] if len(cpu) > 1 else 0
others_cores = others / wall if wall > 0 else 0
quiet = wall > 0 and others_cores <= quiet_cores
print(f"machine: {cores} cores; load average {cpu[0][4]:.2f} at the start, {cpu[-1][4]:.2f} at the end")
print(f"  over {wall / 60:.1f} minutes other processes took {others:.0f} CPU seconds ({others_cores:.2f} cores on "
      f"average), the show {show_cpu:.0f} ({show_cpu / wall if wall else 0:.2f} cores)")
if not report_late:
    print(f"  quiet enough to judge late frames: {'yes' if quiet else 'NO'} (other processes at most "
          f"{quiet_cores:.2f} cores on average)")
print()

print("verdict:")
base = next((i for i, r in enumerate(samples) if r[1] >= warm_up), None)
if base is None:
    verdict(False, f"the run ended before the first {warm_up} transitions, the cycle of slides and effects "
                   f"({samples[-1][1]:.0f} transitions)")
else:
    b = samples[base]
    after = samples[base:]
    with open(os.path.join(run, "baseline.txt"), "w") as out:
        out.write(f"{b[0] / 60:.3f}\n")
    print(f"  (the first {warm_up} transitions, a cycle of the slides and of the effects, ended before minute "
          f"{b[0] / 60:.1f}: the figures after it are compared with that sample's; {len(after) - 1} samples after it)")
    # A std::mutex makes its wait event the first time two threads contend for
    # it, a std::condition_variable its two semaphores the first time a thread
    # waits on it (winpthreads), and both keep them for their life: in a long
    # show that first time may come late.  Where the probe could tell the
    # handles' kinds, unnamed events and semaphores are judged apart, bounded by
    # what the show's long-lived mutexes and condition variables could make;
    # every other handle may not grow at all.
    sync_known = all(len(r) > 10 and r[10] >= 0 for r in after)
    if sync_known:
        for r in samples:
            r.append(r[8] - r[10])  # column 11: the handles but unnamed events and semaphores
    handle_columns = ((11, "handles but unnamed events and semaphores"),) if sync_known else ((8, "handles"),)
    for column, name in ((6, "GDI objects"), (7, "USER objects")) + handle_columns + ((9, "threads"),):
        top = max(r[column] for r in after)
        verdict(top <= b[column] and b[column] >= 0,
                f"{name}: {b[column]:.0f} after the first cycle, at most {top:.0f} later, {after[-1][column]:.0f} "
                f"at the end")
    if sync_known:
        top = max(r[10] for r in after)
        verdict(top <= b[10] + SYNC_OBJECTS,
                f"unnamed events and semaphores (made at a mutex's first contention, a condition variable's first "
                f"wait): {b[10]:.0f} after the first cycle, at most {top:.0f} later ({SYNC_OBJECTS} more allowed), "
                f"{after[-1][10]:.0f} at the end")
    top = max(r[3] for r in after)
    grown = (top - b[3]) / 1024
    verdict(grown <= 2.0,
            f"private memory: {b[3] / 1024:.1f} MB after the first cycle, at most {top / 1024:.1f} MB later "
            f"({grown:+.1f} MB, 2 MB allowed), {after[-1][3] / 1024:.1f} MB at the end")

p = frames["passes"]
verdict(p["lost"] == 0 and p["failed"] == 0 and p["complete"] > 0,
        f"transitions: {p['complete']} complete with their 21 frames, {p['lost']} lost, {p['failed']} failed, "
        f"{p['cut']} cut short by the end of the show")
monitors = {m["monitor"]: m for m in frames.get("monitors", [])}
wanted = {0: size} if second_size is None else {0: size, 1: second_size}
ran = {n: m["size"] for n, m in monitors.items()}
verdict(ran == wanted, "the show ran at " + ", ".join(f"{v} on monitor {n}" for n, v in sorted(ran.items())) +
        " (wanted " + ", ".join(f"{v} on monitor {n}" for n, v in sorted(wanted.items())) + ")")
for n, m in sorted(monitors.items()):
    mp, mi = m["passes"], m["intervals"]
    verdict(mp["lost"] == 0 and mp["failed"] == 0 and mp["complete"] > 0,
            f"monitor {n}: {mp['complete']} transitions complete, {mp['lost']} lost, {mp['failed']} failed; "
            f"late frames {mi['late']} (first slide {mi['late_first_slide']}), intervals p50 {mi['p50_ms']:.2f} ms, "
            f"p99 {mi['p99_ms']:.2f} ms")
# The transitions' frames, and the motion's in the pauses when the slides move.
kinds = [("", frames["all"])]
if frames.get("motion", {}).get("passes", 0) > 0:
    kinds.append(("motion ", frames["motion"]))
for kind, figures in kinds:
    late, first = figures["late"], figures["late_first_slide"]
    text = f"late {kind}frames outside the first slide: {late} of {figures['frames']} (in the first slide: {first})"
    if report_late:
        verdict(late == 0, f"{text}; reported, not judged (--late-frames report)", judged=False)
    elif quiet:
        verdict(late == 0, f"{text}; judged, the machine was quiet")
    else:
        verdict(late == 0, f"{text}; NOT judged, other processes used {others_cores:.2f} of {cores} cores",
                judged=False)
print()
print("soak: FAIL" if failed else "soak: PASS")
sys.exit(1 if failed else 0)
