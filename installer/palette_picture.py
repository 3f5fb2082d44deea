#!/usr/bin/env python3
"""Draws the installer window's picture: a painter's palette with brushes.

    palette_picture.py <out.bmp>

The picture is 164 x 314 pixels and is written as a 256-colour BMP that the
resource script embeds.  It is drawn from shapes given by signed distance
functions, so every edge is smoothed by its own coverage, then reduced to an
adaptive 256-colour palette (median cut) with error diffusion.  Only the Python
standard library is used, and the output is the same on every run.
"""
import math
import struct
import sys

W, H = 164, 314
LIGHT = (-0.6, -0.8)  # toward the light: from the upper left


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smin(a, b, k):
    h = clamp(0.5 + 0.5 * (b - a) / k)
    return b + (a - b) * h - k * h * (1 - h)


def smax(a, b, k):
    return -smin(-a, -b, k)


class Canvas:
    def __init__(self):
        self.px = [[(0.0, 0.0, 0.0)] * W for _ in range(H)]

    def over(self, x, y, colour, alpha):
        if alpha <= 0:
            return
        row = self.px[y]
        row[x] = mix(row[x], colour, alpha)

    def layer(self, box, shade):
        """shade(x, y) gives (colour, alpha) or None for the pixel centre x, y."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(y0)), min(H, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(W, int(math.ceil(x1)))):
                got = shade(x + 0.5, y + 0.5)
                if got is not None:
                    self.over(x, y, got[0], got[1])


def coverage(d):
    """Fraction of a pixel inside a shape at signed distance d from its edge."""
    return clamp(0.5 - d)


# ---------------------------------------------------------------- background
def draw_background(c):
    top, bottom = (34, 58, 118), (132, 166, 214)
    for y in range(H):
        t = (y + 0.5) / H
        base = mix(top, bottom, t * t * (3 - 2 * t))
        for x in range(W):
            # A soft glow behind the palette, and a little darker at the sides.
            dx, dy = (x + 0.5 - 84) / 95.0, (y + 0.5 - 196) / 120.0
            glow = math.exp(-(dx * dx + dy * dy) * 1.6)
            side = abs((x + 0.5) / W - 0.5) * 2
            col = mix(base, (214, 226, 244), 0.35 * glow)
            col = mix(col, (18, 30, 70), 0.18 * side * side)
            c.px[y][x] = col


# ---------------------------------------------------------------- palette
PAL_CX, PAL_CY, PAL_ANGLE = 84.0, 206.0, math.radians(-24)
PAL_A, PAL_B = 72.0, 53.0
NOTCH = (PAL_A + 6.0, 14.0, 27.0)  # local centre x, y and radius of the bite
HOLE = (PAL_A - 38.0, 12.0, 9.0)   # the thumb hole
COS, SIN = math.cos(PAL_ANGLE), math.sin(PAL_ANGLE)


def to_palette(x, y):
    dx, dy = x - PAL_CX, y - PAL_CY
    return dx * COS + dy * SIN, -dx * SIN + dy * COS


def to_world(lx, ly):
    return PAL_CX + lx * COS - ly * SIN, PAL_CY + lx * SIN + ly * COS


def palette_sd(x, y):
    lx, ly = to_palette(x, y)
    k = math.hypot(lx / PAL_A, ly / PAL_B)
    ellipse = (k - 1.0) * min(PAL_A, PAL_B)
    notch = math.hypot(lx - NOTCH[0], ly - NOTCH[1]) - NOTCH[2]
    hole = math.hypot(lx - HOLE[0], ly - HOLE[1]) - HOLE[2]
    return smax(smax(ellipse, -notch, 8.0), -hole, 2.0)


def palette_gradient(x, y):
    e = 0.5
    gx = palette_sd(x + e, y) - palette_sd(x - e, y)
    gy = palette_sd(x, y + e) - palette_sd(x, y - e)
    n = math.hypot(gx, gy) or 1.0
    return gx / n, gy / n


def draw_palette_shadow(c):
    def shade(x, y):
        d = palette_sd(x - 5.0, y - 7.0)
        a = 0.42 * (1 - smoothstep(-3.0, 9.0, d))
        return ((8, 16, 40), a) if a > 0 else None

    c.layer((0, 130, W, 290), shade)


WOOD_LIGHT = (226, 178, 116)
WOOD_DARK = (176, 118, 64)


def draw_palette(c):
    def shade(x, y):
        d = palette_sd(x, y)
        if d > 1.0:
            return None
        lx, ly = to_palette(x, y)
        # Grain runs along the long axis, bending gently, with fine lines between.
        bend = 1.6 * math.sin(0.035 * lx + 0.7) + 0.6 * math.sin(0.11 * lx + 2.0)
        grain = math.sin(0.38 * ly + bend)
        fine = math.sin(1.9 * ly + 1.7 * bend + 0.5 * math.sin(0.21 * lx))
        col = mix(WOOD_LIGHT, WOOD_DARK, 0.5 + 0.22 * grain * abs(grain) + 0.12 * fine * fine * fine)
        # Lighter toward the light, darker away from it.
        tilt = clamp(0.5 - 0.5 * ((lx * LIGHT[0] + ly * LIGHT[1]) / PAL_A) * -1)
        col = mix(col, (255, 236, 200), 0.22 * tilt)
        col = mix(col, (90, 50, 20), 0.18 * (1 - tilt))
        # A rounded rim: lit where the edge faces the light.
        depth = -d
        if depth < 5.0:
            nx, ny = palette_gradient(x, y)
            facing = nx * LIGHT[0] + ny * LIGHT[1]
            rim = 1 - depth / 5.0
            if facing > 0:
                col = mix(col, (255, 240, 210), 0.55 * facing * rim)
            else:
                col = mix(col, (70, 38, 14), 0.55 * -facing * rim)
        return col, coverage(d)

    c.layer((0, 130, W, 280), shade)


# ---------------------------------------------------------------- paint
def lcg(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state / 0x7FFFFFFF


BLOBS = [  # angle on the palette (degrees), colour
    (112, (250, 250, 246)),
    (140, (252, 212, 28)),
    (166, (246, 132, 22)),
    (193, (214, 34, 44)),
    (220, (156, 44, 150)),
    (248, (40, 84, 196)),
    (276, (34, 150, 72)),
    (305, (24, 26, 30)),
]


def make_blobs():
    rnd = lcg(20240611)
    blobs = []
    for angle, colour in BLOBS:
        a = math.radians(angle)
        lx, ly = (PAL_A - 19) * math.cos(a), (PAL_B - 16) * math.sin(a)
        cx, cy = to_world(lx, ly)
        parts = [(cx, cy, 8.0 + 1.5 * next(rnd))]
        for _ in range(2):
            ang = 2 * math.pi * next(rnd)
            dist = 4.0 + 2.5 * next(rnd)
            parts.append((cx + dist * math.cos(ang), cy + dist * math.sin(ang), 4.5 + 2.0 * next(rnd)))
        blobs.append((parts, colour))
    return blobs


def blob_sd(parts, x, y):
    d = None
    for cx, cy, r in parts:
        di = math.hypot(x - cx, y - cy) - r
        d = di if d is None else smin(d, di, 4.0)
    return d


def draw_paint(c, blobs):
    for parts, colour in blobs:
        cx, cy, r = parts[0]
        box = (cx - 22, cy - 22, cx + 22, cy + 22)

        def shadow(x, y, parts=parts):
            d = blob_sd(parts, x - 1.5, y - 2.0)
            a = 0.35 * (1 - smoothstep(-1.0, 3.0, d))
            return ((60, 30, 10), a) if a > 0 else None

        def shade(x, y, parts=parts, colour=colour, cx=cx, cy=cy, r=r):
            d = blob_sd(parts, x, y)
            if d > 1.0:
                return None
            depth = -d
            # A dome: flat in the middle, rounding off at the edge.
            e = 0.5
            gx = blob_sd(parts, x + e, y) - blob_sd(parts, x - e, y)
            gy = blob_sd(parts, x, y + e) - blob_sd(parts, x, y - e)
            n = math.hypot(gx, gy) or 1.0
            slope = 1 - smoothstep(0.0, 4.0, depth)
            facing = (gx * LIGHT[0] + gy * LIGHT[1]) / n
            col = colour
            if facing > 0:
                col = mix(col, (255, 255, 255), 0.25 * facing * slope)
            else:
                col = mix(col, (0, 0, 0), 0.35 * -facing * slope)
            hx, hy = x - (cx - r * 0.35), y - (cy - r * 0.4)
            spec = math.exp(-(hx * hx + hy * hy) / (r * r * 0.09))
            col = mix(col, (255, 255, 255), 0.8 * spec)
            return col, coverage(d)

        c.layer(box, shadow)
        c.layer(box, shade)


# ---------------------------------------------------------------- brushes
class Brush:
    def __init__(self, base, tip, handle, bristle, paint, flat=False):
        self.bx, self.by = base
        self.dx, self.dy = tip[0] - base[0], tip[1] - base[1]
        self.length = math.hypot(self.dx, self.dy)
        self.ux, self.uy = self.dx / self.length, self.dy / self.length
        self.handle, self.bristle, self.paint = handle, bristle, paint
        self.flat = flat
        xs = (base[0], tip[0])
        ys = (base[1], tip[1])
        self.box = (min(xs) - 8, min(ys) - 8, max(xs) + 8, max(ys) + 8)

    # Where the handle ends and the ferrule, then the hairs, begin.
    FERRULE, HAIRS = 0.68, 0.79

    def radius(self, t):
        if t < self.FERRULE:  # handle: slim at its end, fuller toward the ferrule
            return 2.3 + 1.8 * smoothstep(0.0, self.FERRULE, t)
        if t < self.HAIRS:  # ferrule, crimped toward the hairs
            return 4.1 - 0.5 * smoothstep(self.FERRULE, self.HAIRS, t)
        u = (t - self.HAIRS) / (1 - self.HAIRS)  # hairs: a belly, then the point
        if self.flat:
            return 3.8 + 1.0 * smoothstep(0.0, 0.3, u) - 4.2 * smoothstep(0.7, 1.0, u)
        return 3.6 + 2.2 * math.sin(math.pi * min(u / 0.7, 1.0) * 0.5) - 5.3 * smoothstep(0.35, 1.0, u) ** 1.3

    def local(self, x, y):
        px, py = x - self.bx, y - self.by
        along = px * self.ux + py * self.uy
        across = -px * self.uy + py * self.ux
        return along / self.length, across

    def sd(self, x, y):
        t, across = self.local(x, y)
        if t < 0:
            return math.hypot(t * self.length, across) - self.radius(0.0)
        if t > 1:
            return math.hypot((t - 1) * self.length, across) - self.radius(1.0)
        return abs(across) - max(self.radius(t), 0.3)

    def colour(self, x, y):
        t, across = self.local(x, y)
        t = clamp(t)
        r = max(self.radius(t), 0.3)
        s = clamp(across / r, -1.0, 1.0)
        nz = math.sqrt(max(0.0, 1 - s * s))
        # The across axis points to the brush's right; light comes from its upper left.
        lit = clamp(0.35 + 0.65 * (nz * 0.6 + (-s) * 0.45 * (self.uy * LIGHT[0] - self.ux * LIGHT[1]) * -1))
        if t < self.FERRULE:
            base = self.handle
            col = mix(mix(base, (0, 0, 0), 0.55), base, lit)
            spec = math.exp(-((s + 0.35) ** 2) / 0.02)
            col = mix(col, (255, 255, 255), 0.65 * spec)
        elif t < self.HAIRS:
            col = mix((70, 72, 80), (236, 238, 244), lit)
            spec = math.exp(-((s + 0.3) ** 2) / 0.03)
            col = mix(col, (255, 255, 255), 0.8 * spec)
            # The crimp lines.
            for ring in (self.FERRULE + 0.015, self.FERRULE + 0.035):
                col = mix(col, (60, 60, 66), 0.6 * math.exp(-((t - ring) * self.length) ** 2 / 0.4))
        else:
            u = (t - self.HAIRS) / (1 - self.HAIRS)
            hairs = 0.5 + 0.5 * math.sin(across * 3.1 + 1.3)
            base = mix(self.bristle, self.paint, smoothstep(0.45, 0.8, u))
            col = mix(mix(base, (0, 0, 0), 0.5), base, lit)
            col = mix(col, (0, 0, 0), 0.12 * hairs)
        return col

    def draw_shadow(self, c):
        def shade(x, y):
            d = self.sd(x - 3.0, y - 4.0)
            a = 0.35 * (1 - smoothstep(-1.5, 4.0, d))
            return ((8, 16, 40), a) if a > 0 else None

        c.layer(self.box, shade)

    def draw(self, c):
        def shade(x, y):
            d = self.sd(x, y)
            if d > 1.0:
                return None
            return self.colour(x, y), coverage(d)

        c.layer(self.box, shade)


BRUSHES = [
    Brush((58, 306), (24, 30), (168, 24, 36), (120, 78, 40), (40, 84, 196)),
    Brush((86, 309), (90, 12), (24, 28, 36), (196, 160, 110), (214, 34, 44), flat=True),
    Brush((110, 305), (146, 40), (28, 110, 70), (130, 90, 50), (252, 212, 28)),
]


# ---------------------------------------------------------------- output
def draw():
    c = Canvas()
    draw_background(c)
    for brush in BRUSHES:
        brush.draw_shadow(c)
    for brush in BRUSHES:
        brush.draw(c)
    draw_palette_shadow(c)
    draw_palette(c)
    draw_paint(c, make_blobs())
    # A thin frame, so the picture sits on the window's face like a card.
    for y in range(H):
        for x in range(W):
            if x == 0 or y == 0 or x == W - 1 or y == H - 1:
                c.px[y][x] = mix(c.px[y][x], (16, 28, 64), 0.85)
    return [[tuple(int(round(clamp(v, 0, 255))) for v in p) for p in row] for row in c.px]


def median_cut(pixels, count):
    boxes = [pixels]
    while len(boxes) < count:
        best, best_range, best_axis = None, -1, 0
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for axis in range(3):
                lo = min(p[axis] for p in box)
                hi = max(p[axis] for p in box)
                # Weight by population so that large smooth areas get more colours.
                score = (hi - lo) * math.sqrt(len(box))
                if score > best_range:
                    best, best_range, best_axis = i, score, axis
        if best is None or best_range <= 0:
            break
        box = sorted(boxes.pop(best), key=lambda p: p[best_axis])
        mid = len(box) // 2
        boxes += [box[:mid], box[mid:]]
    palette = []
    for box in boxes:
        n = len(box)
        palette.append(tuple(int(round(sum(p[i] for p in box) / n)) for i in range(3)))
    while len(palette) < count:
        palette.append((0, 0, 0))
    return palette


def quantise(image, palette):
    cache = {}

    def nearest(r, g, b):
        key = (r >> 2, g >> 2, b >> 2)
        hit = cache.get(key)
        if hit is None:
            best, best_d = 0, None
            for i, (pr, pg, pb) in enumerate(palette):
                d = (pr - r) ** 2 * 3 + (pg - g) ** 2 * 4 + (pb - b) ** 2 * 2
                if best_d is None or d < best_d:
                    best, best_d = i, d
            cache[key] = hit = best
        return hit

    err = [[[0.0, 0.0, 0.0] for _ in range(W + 2)] for _ in range(2)]
    out = []
    for y in range(H):
        cur, nxt = err[y % 2], err[(y + 1) % 2]
        for e in nxt:
            e[0] = e[1] = e[2] = 0.0
        row = []
        for x in range(W):
            want = [clamp(image[y][x][i] + cur[x + 1][i] * 0.8, 0, 255) for i in range(3)]
            idx = nearest(int(want[0]), int(want[1]), int(want[2]))
            got = palette[idx]
            row.append(idx)
            for i in range(3):
                e = want[i] - got[i]
                cur[x + 2][i] += e * 7 / 16
                nxt[x][i] += e * 3 / 16
                nxt[x + 1][i] += e * 5 / 16
                nxt[x + 2][i] += e * 1 / 16
        out.append(row)
    return out


def write_bmp(path, indices, palette):
    stride = (W + 3) & ~3
    pixels = bytearray()
    for y in range(H - 1, -1, -1):
        pixels += bytes(indices[y]) + bytes(stride - W)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + pixels)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: palette_picture.py <out.bmp>\n")
        return 2
    image = draw()
    palette = median_cut([p for row in image for p in row], 256)
    write_bmp(sys.argv[1], quantise(image, palette), palette)
    return 0


if __name__ == "__main__":
    sys.exit(main())
