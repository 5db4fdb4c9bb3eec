#!/usr/bin/env python3
"""Draws the menus' icons, the lucky box chest and the four background patterns as PNG files next to
this script.

Every shape is a signed distance field, so edges are anti-aliased to one pixel at any size; icons are
white on transparent (the game tints them) and drawn at twice their largest on-screen size, so they stay
crisp on a phone. Deterministic: running it again gives the same bytes. Run: python3 generate.py
"""
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).parent


def write_png(name, size, pixels):
    """pixels: list of rows of (r, g, b, a) floats 0-1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(int(max(0.0, min(1.0, c)) * 255 + 0.5) for c in (r, g, b, a))
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    (HERE / name).write_bytes(png)


# --- distance functions in unit space (0..1, y down); negative inside ---

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + radius
        qy = abs(y - cy) - hh + radius
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def arc(cx, cy, r, width, start_deg, end_deg):
    """A ring stroke from start to end angle (degrees, 0 = +x, counter-clockwise on screen), round caps."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)
    ends = [(cx + r * math.cos(a), cy - r * math.sin(a)) for a in (a0, a1)]
    def d(x, y):
        ang = math.atan2(-(y - cy), x - cx)
        t = (ang - a0) % (2 * math.pi)
        if t <= (a1 - a0) % (2 * math.pi):
            return abs(math.hypot(x - cx, y - cy) - r) - width
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width
    return d


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star(cx, cy, outer, inner, points=5, turn=-90.0):
    pts = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(turn + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def heart(cx, cy, s):
    return union(circle(cx - 0.5 * s, cy - 0.25 * s, 0.55 * s), circle(cx + 0.5 * s, cy - 0.25 * s, 0.55 * s),
                 polygon([(cx - 1.02 * s, cy - 0.05 * s), (cx + 1.02 * s, cy - 0.05 * s), (cx, cy + 1.1 * s)]))


# --- rendering ---

def coverage(d, px):
    return max(0.0, min(1.0, 0.5 - d / px))


def render_mask(name, size, shape):
    px = 1.0 / size
    rows = []
    for j in range(size):
        y = (j + 0.5) / size
        rows.append([(1.0, 1.0, 1.0, coverage(shape((i + 0.5) / size, y), px)) for i in range(size)])
    write_png(name, size, rows)


def render_layers(name, size, layers):
    """layers: (shape, (r, g, b)) painted in order, each over the last."""
    px = 1.0 / size
    rows = []
    for j in range(size):
        y = (j + 0.5) / size
        row = []
        for i in range(size):
            x = (i + 0.5) / size
            r = g = b = a = 0.0
            for shape, (lr, lg, lb) in layers:
                c = coverage(shape(x, y), px)
                if c <= 0.0:
                    continue
                r, g, b = r * (1 - c) + lr * c, g * (1 - c) + lg * c, b * (1 - c) + lb * c
                a = a + c * (1 - a)
            row.append((r, g, b, a))
        rows.append(row)
    write_png(name, size, rows)


def render_tile(name, size, motif_at):
    """A seamless tile: motif_at(cx, cy) gives a shape; motifs are placed on a grid and wrapped."""
    centres = [(0.25, 0.25), (0.75, 0.75)]
    shapes = []
    for cx, cy in centres:
        for ox in (-1, 0, 1):
            for oy in (-1, 0, 1):
                shapes.append(motif_at(cx + ox, cy + oy))
    render_mask(name, size, union(*shapes))


SLASH = segment(0.2, 0.2, 0.8, 0.8, 0.05)
SPEAKER = union(box(0.27, 0.5, 0.08, 0.11, 0.02), polygon([(0.3, 0.39), (0.48, 0.22), (0.48, 0.78), (0.3, 0.61)]))
PHONE = subtract(box(0.5, 0.5, 0.16, 0.27, 0.06), box(0.5, 0.47, 0.105, 0.185, 0.02))
PHONE_DOT = circle(0.5, 0.7, 0.025)
SPARKLE = union(star(0.46, 0.54, 0.3, 0.08, 4, -90.0), star(0.76, 0.26, 0.11, 0.03, 4, -90.0))


def knock_out(shape, cut, gap=0.05):
    """`shape` with a clear gap around the stroke `cut`, then the stroke itself: a slash that reads."""
    return union(subtract(shape, lambda x, y: cut(x, y) - gap), cut)


def main():
    icon = 192
    render_mask("sound_on.png", icon, union(SPEAKER, arc(0.5, 0.5, 0.14, 0.035, -50, 50),
                                            arc(0.5, 0.5, 0.26, 0.035, -50, 50)))
    render_mask("sound_off.png", icon, union(SPEAKER, segment(0.6, 0.38, 0.82, 0.62, 0.04),
                                             segment(0.82, 0.38, 0.6, 0.62, 0.04)))
    buzz = union(segment(0.2, 0.36, 0.2, 0.64, 0.03), segment(0.1, 0.42, 0.1, 0.58, 0.03),
                 segment(0.8, 0.36, 0.8, 0.64, 0.03), segment(0.9, 0.42, 0.9, 0.58, 0.03))
    render_mask("vibration_on.png", icon, union(PHONE, PHONE_DOT, buzz))
    render_mask("vibration_off.png", icon, knock_out(union(PHONE, PHONE_DOT), SLASH))
    render_mask("motion_full.png", icon, SPARKLE)
    render_mask("motion_reduced.png", icon, knock_out(SPARKLE, SLASH))
    render_mask("cross.png", icon, union(segment(0.27, 0.27, 0.73, 0.73, 0.07), segment(0.73, 0.27, 0.27, 0.73, 0.07)))
    lock_body = subtract(box(0.5, 0.62, 0.24, 0.19, 0.05),
                         union(circle(0.5, 0.58, 0.05), box(0.5, 0.67, 0.02, 0.06, 0.01)))
    render_mask("lock.png", icon, union(lock_body, subtract(arc(0.5, 0.4, 0.14, 0.045, 0, 180),
                                                           box(0.5, 0.6, 0.3, 0.2))))
    screen = subtract(box(0.5, 0.5, 0.36, 0.27, 0.08), polygon([(0.43, 0.37), (0.66, 0.5), (0.43, 0.63)]))
    render_mask("ad.png", icon, screen)
    render_mask("star.png", icon, star(0.5, 0.53, 0.42, 0.18))

    # The lucky box chest, in colour: wood, gold bands and a lock plate, a darker lid seam.
    wood, dark, gold, shine = (0.74, 0.42, 0.2), (0.5, 0.26, 0.12), (1.0, 0.8, 0.25), (1.0, 0.95, 0.7)
    body = box(0.5, 0.66, 0.38, 0.2, 0.05)
    lid = union(box(0.5, 0.4, 0.38, 0.09, 0.03), circle(0.5, 0.62, 0.0))
    lid_top = subtract(circle(0.5, 0.62, 0.38 * 1.02), box(0.5, 0.83, 0.6, 0.36))
    render_layers("chest.png", 384, [
        (union(body, lid_top, lid), dark),
        (box(0.5, 0.67, 0.35, 0.17, 0.04), wood),
        (subtract(lid_top, box(0.5, 0.62, 0.6, 0.13)), wood),
        (box(0.5, 0.47, 0.39, 0.025, 0.01), dark),
        (box(0.3, 0.57, 0.035, 0.3, 0.01), gold),
        (box(0.7, 0.57, 0.035, 0.3, 0.01), gold),
        (box(0.5, 0.53, 0.08, 0.1, 0.03), gold),
        (circle(0.5, 0.52, 0.025), dark),
        (box(0.5, 0.58, 0.008, 0.03), dark),
        (segment(0.2, 0.6, 0.2, 0.78, 0.012), (0.83, 0.52, 0.28)),
        (circle(0.78, 0.3, 0.02), shine),
    ])

    tile = 256
    render_tile("pattern_dots.png", tile, lambda cx, cy: circle(cx, cy, 0.07))
    render_tile("pattern_hearts.png", tile, lambda cx, cy: heart(cx, cy, 0.08))
    render_tile("pattern_stars.png", tile, lambda cx, cy: star(cx, cy, 0.13, 0.055))
    render_tile("pattern_waves.png", tile, lambda cx, cy: union(arc(cx - 0.125, cy, 0.125, 0.022, 0, 180),
                                                                arc(cx + 0.125, cy, 0.125, 0.022, 180, 360)))


if __name__ == "__main__":
    main()
