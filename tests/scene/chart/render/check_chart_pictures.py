#!/usr/bin/python3
"""Checks the reference pictures of the recorded sine chart (ref/*.png)
before they are committed, against the sine itself rather than the program:

- every pixel of the curve's colour inside the chart box lies within 3
  pixels of the polyline through the recorded points (t_i, sin t_i), and
  every recorded segment has curve pixels near its middle;
- nothing of the curve's colour lies right of the last recorded step;
- every recorded point carries a marker (pixels of the lit marker colour
  within 3 pixels), and no marker pixel lies away from a recorded point;
- around the cursor (step 5, two steps before and three after) the curve
  is drawn thicker than elsewhere;
- the axis lines are black along the box's bottom and left edges;
- the legend row shows the curve's colour at its sample line.

The scene is described here on its own, from the fixture (sine.vyn) and
the camera of ChartPictureTest.cpp: orthographic, looking along +y at the
chart's x-z plane with z up, centred on (1.15, 0, 0.5), 2.2 world units
over the picture's 320 rows. The chart box is 2 x 1 (x: t from 0 to 10,
z: s from -1.2 to 1.2).

Usage: check_chart_pictures.py [REFERENCE_FOLDER]   (default: ref beside this file)
"""
import math
import pathlib
import sys

import numpy as np
from PIL import Image

HERE = pathlib.Path(__file__).resolve().parent
WIDTH, HEIGHT = 480, 320
CENTRE = (1.15, 0.5)
PIXELS = HEIGHT / 2.2  # per world unit
DT = 0.2
TOLERANCE = 3.0
CURSOR, BEFORE, AFTER = 5, 2, 3


def pixel(t, s):
    """Column and row of the chart point of datum (t, s)."""
    x = t * 2.0 / 10.0
    z = (s + 1.2) / 2.4
    return (WIDTH / 2 + (x - CENTRE[0]) * PIXELS - 0.5, HEIGHT / 2 - (z - CENTRE[1]) * PIXELS - 0.5)


def distance_to_polyline(points, polyline):
    """Distance of each point (N x 2) to the polyline (M x 2)."""
    best = np.full(len(points), np.inf)
    for a, b in zip(polyline[:-1], polyline[1:]):
        d = b - a
        u = np.clip(((points - a) @ d) / max(d @ d, 1e-12), 0.0, 1.0)
        best = np.minimum(best, np.linalg.norm(points - (a + u[:, None] * d), axis=1))
    return best


def check(path, steps):
    failures = []
    rgb = np.asarray(Image.open(path).convert("RGB")).astype(int)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    curve = (b - r > 60) & (g < 200)
    marker = (g > 200) & (b > 200) & (r < 180)
    rows, cols = np.mgrid[0:HEIGHT, 0:WIDTH]
    left, bottom = pixel(0.0, -1.2)
    right, top = pixel(10.0, 1.2)
    legend_x = 0.8 * WIDTH
    inside = (cols >= left - 4) & (cols <= min(right, legend_x - 4)) & (rows >= top - 6) & (rows <= bottom + 4)

    t = DT * np.arange(steps)
    points = np.array([pixel(ti, math.sin(ti)) for ti in t])

    ink = np.column_stack([cols[curve & inside], rows[curve & inside]]).astype(float)
    far = distance_to_polyline(ink, points) > TOLERANCE
    if far.any():
        failures.append(f"{far.sum()} curve pixels away from the sine, e.g. {ink[far][0]}")
    last = points[-1][0]
    beyond = ink[:, 0] > last + TOLERANCE + 3
    if beyond.any():
        failures.append(f"{beyond.sum()} curve pixels right of the last step (column {last:.1f})")
    ink_all = np.column_stack([cols[(curve | marker) & inside], rows[(curve | marker) & inside]]).astype(float)
    for i, (a, c) in enumerate(zip(points[:-1], points[1:])):
        middle = (a + c) / 2
        if np.min(np.linalg.norm(ink_all - middle, axis=1)) > TOLERANCE:
            failures.append(f"segment {i} not drawn near {middle}")

    spots = np.column_stack([cols[marker & inside], rows[marker & inside]]).astype(float)
    # A box of 0.03 chart units, 1.3 times that at the cursor, around its point.
    half = 0.5 * 1.3 * 0.03 * PIXELS + 1.5
    for i, p in enumerate(points):
        if len(spots) == 0 or np.min(np.linalg.norm(spots - p, axis=1)) > TOLERANCE:
            failures.append(f"no marker at step {i} {p}")
    if len(spots):
        stray = np.min(np.abs(spots[:, None, :] - points[None, :, :]).max(axis=2), axis=1) > half
        if stray.any():
            failures.append(f"{stray.sum()} marker pixels away from every point, e.g. {spots[stray][0]}")

    def thickness(t0, t1):
        """Mean run of curve pixels per column between two times."""
        c0, c1 = int(pixel(t0, 0)[0]), int(pixel(t1, 0)[0])
        counts = [np.count_nonzero(curve[:, c] & inside[:, c]) for c in range(c0, c1)]
        return float(np.mean(counts))

    highlighted = thickness(DT * (CURSOR - BEFORE) + 0.05, DT * (CURSOR + AFTER) - 0.05)
    if steps >= 20:
        # The stretch of the sine mirrored about pi / 2: as steep.
        plain = thickness(math.pi - DT * (CURSOR + AFTER) + 0.05, math.pi - DT * (CURSOR - BEFORE) - 0.05)
        if not highlighted > 1.4 * plain:
            failures.append(f"cursor stretch not thicker: {highlighted:.2f} against {plain:.2f} pixels")

    # The marker of step 0 covers a few pixels of both axis lines.
    black = (r < 60) & (g < 60) & (b < 60)
    row = int(round(bottom))
    col = int(round(left))
    span = range(int(left) + 2, int(right) - 2)
    if np.mean([black[row - 1:row + 2, c].any() for c in span]) < 0.95:
        failures.append(f"no abscissa axis line along row {row}")
    if np.mean([black[rr, col - 1:col + 2].any() for rr in range(int(top) + 2, int(bottom) - 2)]) < 0.95:
        failures.append(f"no value axis line along column {col}")

    sample = curve[HEIGHT // 2 - 2:HEIGHT // 2 + 2, int(0.825 * WIDTH) + 3:int(0.875 * WIDTH) - 3]
    if not sample.any(axis=0).all():
        failures.append("no legend sample line")
    return failures


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "ref"
    bad = 0
    for name, steps in (("sine_step_10", 10), ("sine_step_50", 50)):
        failures = check(folder / f"{name}.png", steps)
        print(f"{name:14} {'ok' if not failures else 'FAILED'}")
        for failure in failures:
            print(f"  {failure}")
        bad += len(failures)
    print("all checks hold" if not bad else f"{bad} checks failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
