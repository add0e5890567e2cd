#!/usr/bin/env python3
"""Writes the ground-mark textures decal_splat_1.png and decal_splat_2.png (white splats on a
transparent background; the decal placer tints them). Run from this folder: python3 decal_splat.py"""
import math
import random

from png_writer import write_png

SIZE = 128


def png(path, pixels):
    write_png(path, SIZE, SIZE, lambda x, y: pixels[y][4 * x:4 * x + 4])


def splat(seed):
    rng = random.Random(seed)
    # A lumpy central blob: its radius varies with the angle as a sum of a few waves.
    waves = [(rng.randint(3, 9), rng.uniform(0.05, 0.14), rng.uniform(0, 2 * math.pi)) for _ in range(4)]
    drops = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.5, 0.9), rng.uniform(0.03, 0.08)) for _ in range(9)]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            u = (x + 0.5) / SIZE * 2 - 1
            v = (y + 0.5) / SIZE * 2 - 1
            r = math.hypot(u, v)
            a = math.atan2(v, u)
            edge = 0.42 + sum(amp * math.sin(n * a + ph) for n, amp, ph in waves)
            alpha = min(1.0, max(0.0, (edge - r) / 0.04 + 0.5))
            for da, dr, size in drops:
                du, dv = u - dr * math.cos(da), v - dr * math.sin(da)
                alpha = max(alpha, min(1.0, max(0.0, (size - math.hypot(du, dv)) / 0.015 + 0.5)))
            row += [255, 255, 255, int(round(alpha * 255))]
        rows.append(row)
    return rows


if __name__ == "__main__":
    png("decal_splat_1.png", splat(7))
    png("decal_splat_2.png", splat(19))
