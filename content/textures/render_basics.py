#!/usr/bin/env python3
"""Writes the renderer's basic textures (standard library only, deterministic):
particle_soft.png, a soft round dot for particles; ui_rounded.png, a white rounded square for
panels and buttons; white.png, one white pixel."""
import math
from pathlib import Path

from png_writer import write_png

HERE = Path(__file__).resolve().parent



def soft_dot(x, y, n=64):
    dx, dy = (x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1
    r = math.sqrt(dx * dx + dy * dy)
    a = max(0.0, min(1.0, (1.0 - r) * 1.8)) ** 1.5
    return (255, 255, 255, int(a * 255 + 0.5))


def rounded(x, y, n=64, radius=16):
    # Distance outside the inner square, anti-aliased over one pixel.
    cx = min(max(x + 0.5, radius), n - radius)
    cy = min(max(y + 0.5, radius), n - radius)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
    a = max(0.0, min(1.0, 0.5 - d))
    return (255, 255, 255, int(a * 255 + 0.5))


if __name__ == "__main__":
    write_png(HERE / "particle_soft.png", 64, 64, soft_dot)
    write_png(HERE / "ui_rounded.png", 64, 64, rounded)
    write_png(HERE / "white.png", 1, 1, lambda x, y: (255, 255, 255, 255))
