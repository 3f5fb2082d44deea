#!/usr/bin/env python3
"""Times the slides' motion against ffmpeg's zoompan filter in one run, and
measures how each moves a dot of the picture from frame to frame.

    motion_vs_zoompan.py BENCH [--size WxH] [--reps N]

BENCH is pavonix-bench (the native-release build).  Both draw five seconds at
60 frames a second, zooming in by 8 % towards the lower right corner.

- Time per frame: ours is pavonix-bench --motion's median of thread CPU time;
  zoompan's is ffmpeg's user time for a long run minus a short one, divided by
  the frames between, so the picture's one decode and the start drop out.
  Both run on one thread.  zoompan works on YUV: it is timed on 4:2:0 (what a
  JPEG decodes to, half the bytes of ours) and on 4:4:4 (as many as ours).
- Motion: a soft dot (Gaussian, sigma 4 px) on black, found by its centroid in
  every output frame.  The largest step between two frames, and the largest
  change of that step from one frame to the next: a view on whole pixels makes
  it jump by whole pixels while the zoom is smooth.

Prints a JSON object.  Exit codes: 0 done, 1 a tool failed, 2 bad usage.
"""

import json
import math
import os
import re
import subprocess
import sys
import tempfile

FRAMES = 300
ZOOM = 1.08
SIGMA = 4.0


def fail(message, code=1):
    print(f"motion_vs_zoompan: {message}", file=sys.stderr)
    sys.exit(code)


def parse_args(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__)
        sys.exit(0 if argv else 2)
    bench, width, height, reps = argv[0], 3840, 2160, 1
    i = 1
    while i < len(argv):
        if argv[i] == "--size" and i + 1 < len(argv):
            m = re.fullmatch(r"(\d+)x(\d+)", argv[i + 1])
            if not m:
                fail(f"bad size {argv[i + 1]!r}", 2)
            width, height = int(m.group(1)), int(m.group(2))
            i += 2
        elif argv[i] == "--reps" and i + 1 < len(argv):
            reps = int(argv[i + 1])
            i += 2
        else:
            fail(f"unknown option {argv[i]!r}", 2)
    return bench, width, height, reps


def dot_centre(width, height):
    # The dot of pavonix-bench --motion's own measure.
    return 0.3 * width + 0.37, 0.3 * height + 0.21


def write_dot_picture(path, width, height):
    cx, cy = dot_centre(width, height)
    pixels = bytearray(3 * width * height)
    for y in range(max(0, int(cy) - 20), min(height, int(cy) + 21)):
        for x in range(max(0, int(cx) - 20), min(width, int(cx) + 21)):
            r2 = (x - cx) ** 2 + (y - cy) ** 2
            v = round(255 * math.exp(-r2 / (2 * SIGMA * SIGMA)))
            at = 3 * (y * width + x)
            pixels[at:at + 3] = bytes((v, v, v))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(pixels)


def zoompan(width, height):
    # The view zooms in by 8 % over the pause and ends in the lower right
    # corner, as the bench's south-east drift does.
    step = (ZOOM - 1) / (FRAMES - 1)
    return (f"zoompan=z='min(zoom+{step:.8f},{ZOOM})':x='iw-iw/zoom':y='ih-ih/zoom'"
            f":d={FRAMES}:s={width}x{height}:fps=60")


def ffmpeg_user_seconds(picture, width, height, frames, pixels):
    cmd = ["ffmpeg", "-hide_banner", "-nostdin", "-benchmark", "-threads", "1", "-filter_threads", "1",
           "-i", picture, "-vf", f"format={pixels}," + zoompan(width, height), "-frames:v", str(frames),
           "-f", "null", "-"]
    run = subprocess.run(cmd, capture_output=True, text=True)
    if run.returncode != 0:
        fail("ffmpeg failed: " + run.stderr[-500:])
    m = re.search(r"bench: utime=([\d.]+)s", run.stderr)
    if not m:
        fail("ffmpeg printed no benchmark line")
    return float(m.group(1))


def zoompan_steps(picture, width, height, pixels):
    # The dot's path lies in a window around its place at rest and its place
    # at the end; only that window leaves ffmpeg, as grey bytes.
    cx, cy = dot_centre(width, height)
    ex, ey = (cx - width * (1 - 1 / ZOOM)) * ZOOM, (cy - height * (1 - 1 / ZOOM)) * ZOOM
    left, top = int(min(cx, ex)) - 40, int(min(cy, ey)) - 40
    w, h = int(abs(cx - ex)) + 80, int(abs(cy - ey)) + 80
    cmd = ["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-threads", "1", "-i", picture, "-vf",
           f"format={pixels},{zoompan(width, height)},format=gray,crop={w}:{h}:{left}:{top}",
           "-frames:v", str(FRAMES), "-f", "rawvideo", "-"]
    run = subprocess.run(cmd, capture_output=True)
    if run.returncode != 0:
        fail("ffmpeg failed: " + run.stderr.decode(errors="replace")[-500:])
    data = run.stdout
    size = w * h
    positions = []
    for f in range(len(data) // size):
        frame = data[f * size:(f + 1) * size]
        black = min(frame)  # limited-range black may come out above 0
        total = sx = sy = 0
        for y in range(h):
            row = [v - black for v in frame[y * w:(y + 1) * w]]
            s = sum(row)
            if s:
                total += s
                sy += s * y
                sx += sum(v * x for x, v in enumerate(row) if v)
        if total:
            positions.append((left + sx / total, top + sy / total))
    return measure(positions), len(positions)


def measure(positions):
    largest_step = largest_jump = 0.0
    last_step = None
    for a, b in zip(positions, positions[1:]):
        step = (b[0] - a[0], b[1] - a[1])
        largest_step = max(largest_step, abs(step[0]), abs(step[1]))
        if last_step is not None:
            largest_jump = max(largest_jump, abs(step[0] - last_step[0]), abs(step[1] - last_step[1]))
        last_step = step
    return largest_step, largest_jump


def main():
    bench, width, height, reps = parse_args(sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="motion_vs_zoompan.") as tmp:
        dot = os.path.join(tmp, "dot.ppm")
        write_dot_picture(dot, width, height)
        photo = os.path.join(tmp, "photo.png")
        made = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                               f"testsrc2=s={width}x{height}", "-frames:v", "1", photo], capture_output=True)
        if made.returncode != 0:
            fail("ffmpeg could not make the test picture")

        ours = subprocess.run([bench, "--motion", f"{width}x{height}", "--reps", str(reps), "--json"],
                              capture_output=True, text=True)
        if ours.returncode != 0:
            fail("pavonix-bench failed: " + ours.stderr)
        ours = json.loads(ours.stdout)

        # zoompan works on YUV: 4:2:0 is what a JPEG gives (1.5 bytes a pixel,
        # the view's corner on even pixels), 4:4:4 carries as much as our
        # 24-bit pixels.
        short, long = 30, 150
        theirs = {}
        for pixels in ("yuv420p", "yuv444p"):
            ms = 1000 * (ffmpeg_user_seconds(photo, width, height, long, pixels) -
                         ffmpeg_user_seconds(photo, width, height, short, pixels)) / (long - short)
            (step, jump), tracked = zoompan_steps(dot, width, height, pixels)
            theirs[pixels] = {"ms_per_frame": round(ms, 3), "marker_step_px": round(step, 4),
                              "marker_jump_px": round(jump, 4), "frames_tracked": tracked,
                              "over_ours": round(ms / ours["ms_per_frame"], 2) if ours["ms_per_frame"] else None}

    print(json.dumps({
        "size": f"{width}x{height}",
        "ours": {"ms_per_frame": ours["ms_per_frame"], "memcpy_ms": ours["memcpy_ms"], "ratio": ours["ratio"],
                 "marker_step_px": ours["marker_step_px"], "marker_jump_px": ours["marker_jump_px"]},
        "zoompan": theirs,
    }, indent=2))


if __name__ == "__main__":
    main()
