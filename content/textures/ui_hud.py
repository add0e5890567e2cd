#!/usr/bin/env python3
"""Writes the HUD's pictures (standard library only, deterministic): the faces of the radial
bars from losing to happy, a ring for radial fills, a disc, the dial knob, a coin, a tick, a
finger pressing down (the hold hint) and an arrow pointing right (the drag hint)."""
import math
from pathlib import Path

from png_writer import write_png

HERE = Path(__file__).resolve().parent
N = 64



def cover(d):
    """Coverage of a pixel by a shape at signed distance d (pixels, negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def to_bytes(rgb, a):
    return tuple(int(max(0.0, min(1.0, c)) * 255 + 0.5) for c in rgb) + (int(max(0.0, min(1.0, a)) * 255 + 0.5),)


def face(mouth, brows=0.0):
    """A round yellow face; mouth > 0 smiles, < 0 frowns, >= 1 opens a grin."""
    def pixel(x, y):
        px, py = x + 0.5 - N / 2, y + 0.5 - N / 2  # py grows downwards
        r = math.hypot(px, py)
        a = cover(r - 29)
        rgb = (0.25, 0.18, 0.08)  # outline
        rgb = tuple(c0 * (1 - cover(r - 26.5)) + c1 * cover(r - 26.5) for c0, c1 in zip(rgb, (1.0, 0.84, 0.25)))
        dark = (0.25, 0.18, 0.08)
        for ex in (-9.5, 9.5):
            e = cover(math.hypot(px - ex, py + 6) - 3.6)
            rgb = tuple(c * (1 - e) + d * e for c, d in zip(rgb, dark))
            if brows:
                # Worried brows slant up towards the middle.
                bx = px - ex
                by = py + 13 - brows * (bx if ex > 0 else -bx) * 0.35
                b = cover(max(abs(bx) - 5, abs(by) - 1.2))
                rgb = tuple(c * (1 - b) + d * b for c, d in zip(rgb, dark))
        w = 12.0
        if abs(px) <= w + 2:
            curve = 8 + mouth * 7 * (1 - (px / w) ** 2)
            if mouth >= 1:
                m = cover(max(py - curve, 8 - py, abs(px) - w))
            else:
                m = cover(abs(py - curve) - 1.6) * cover(abs(px) - w)
            rgb = tuple(c * (1 - m) + d * m for c, d in zip(rgb, dark))
        return to_bytes(rgb, a)
    return pixel


def ring(x, y):
    r = math.hypot(x + 0.5 - N / 2, y + 0.5 - N / 2)
    return to_bytes((1, 1, 1), cover(r - 31) * (1 - cover(r - 22)))


def knob(x, y):
    # A needle from the centre pointing up (rows grow downwards), with a round hub.
    px, py = x + 0.5 - N / 2, y + 0.5 - N / 2
    t = max(0.0, min(1.0, -py / 28))
    needle = cover(abs(px) - 4.5 * (1 - t)) * (1 if -29 < py < 0 else 0)
    hub = cover(math.hypot(px, py) - 7)
    return to_bytes((1, 1, 1), max(needle, hub))


def disc(x, y):
    return to_bytes((1, 1, 1), cover(math.hypot(x + 0.5 - N / 2, y + 0.5 - N / 2) - 31))


def coin(x, y):
    r = math.hypot(x + 0.5 - N / 2, y + 0.5 - N / 2)
    inner = cover(r - 22)
    rgb = tuple(a * (1 - inner) + b * inner for a, b in zip((0.85, 0.55, 0.05), (1.0, 0.8, 0.2)))
    return to_bytes(rgb, cover(r - 29))


def tick(x, y):
    px, py = x + 0.5, y + 0.5

    def seg(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy)
    d = min(seg(12, 34, 26, 48), seg(26, 48, 53, 17)) - 5
    return to_bytes((1, 1, 1), cover(d))


def seg_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def finger(x, y):
    # A finger coming down from the top onto a point, with two rings where it presses.
    px, py = x + 0.5, y + 0.5
    body = cover(seg_distance(px, py, 32, -10, 32, 38) - 9)
    nail = cover(max(abs(px - 32) - 4.5, abs(py - 37) - 3.5))
    r = math.hypot((px - 32) / 1.6, py - 50)
    rings = max(cover(abs(r - 7) - 1.3), 0.6 * cover(abs(r - 12) - 1.2)) * (1 if py > 47 else 0)
    return to_bytes((1, 1, 1), max(body * (1 - 0.55 * nail), rings))


def arrow(x, y):
    # Pointing right: a shaft and a head, with round ends.
    px, py = x + 0.5, y + 0.5
    d = min(seg_distance(px, py, 8, 32, 50, 32), seg_distance(px, py, 54, 32, 36, 16),
            seg_distance(px, py, 54, 32, 36, 48)) - 5
    return to_bytes((1, 1, 1), cover(d))


if __name__ == "__main__":
    for name, mouth, brows in (("lost", -1.0, 1.0), ("worried", -0.4, 1.0), ("neutral", 0.0, 0.0),
                               ("smile", 0.7, 0.0), ("happy", 1.0, 0.0)):
        write_png(HERE / f"ui_face_{name}.png", N, N, face(mouth, brows))
    write_png(HERE / "ui_ring.png", N, N, ring)
    write_png(HERE / "ui_disc.png", N, N, disc)
    write_png(HERE / "ui_knob.png", N, N, knob)
    write_png(HERE / "ui_coin.png", N, N, coin)
    write_png(HERE / "ui_tick.png", N, N, tick)
    write_png(HERE / "ui_finger.png", N, N, finger)
    write_png(HERE / "ui_arrow.png", N, N, arrow)
