#!/usr/bin/python3
"""Writes MeasureReferences.inc: label placements and linear-measure arrows
computed with NumPy and SciPy, independently of the drawing code.

Run with /usr/bin/python3 (NumPy, SciPy) from this folder; the output is
committed so that the tests need neither.
"""
import numpy as np
from scipy.spatial.transform import Rotation

FALLBACK = np.array([0.5745, 0.5745, 0.5745])


def label_position(frames, m):
    frames = np.asarray(frames, dtype=float)
    g = frames.mean(axis=0)
    d = np.linalg.norm(frames.max(axis=0) - frames.min(axis=0))
    gm = g - np.asarray(m, dtype=float)
    n = np.linalg.norm(gm)
    u = FALLBACK if n == 0.0 else gm / n
    return g + (0.3 * d + 0.3) * u


LABEL_CASES = [
    ("one frame off the centre", [[0.1, 0.0, 0.0]], [0.0, 0.0, 0.0]),
    ("two frames, centre below", [[0.0, 0.0, 0.0], [1.0, 0.0, 0.0]], [0.5, 0.0, -2.0]),
    ("three frames", [[0.0, 0.0, 0.0], [1.0, 2.0, 0.0], [0.5, -1.0, 3.0]], [1.0, 1.0, 1.0]),
    ("symmetric about the centroid", [[-1.0, 0.0, 0.0], [1.0, 0.0, 0.0]], [0.0, 0.0, 0.0]),
]

ARROW_CASES = [
    ("unit along x", [0.0, 0.0, 0.0], [1.0, 0.0, 0.0]),
    ("oblique", [0.1, 0.2, 0.3], [1.0, -0.5, 2.0]),
    ("backwards along z", [0.0, 0.0, 1.0], [0.0, 0.0, -2.0]),
]


def arrow(a, b):
    a, b = np.asarray(a, float), np.asarray(b, float)
    L = np.linalg.norm(b - a)
    u = (b - a) / L
    w = L / 50.0
    h = 2.0 * w
    # The shortest turn carrying the cone's axis (0, 0, 1) onto u: about
    # z x u by the angle between them.
    z = np.array([0.0, 0.0, 1.0])
    if np.dot(u, z) < -0.999999:
        q = None
    else:
        axis = np.cross(z, u)
        n = np.linalg.norm(axis)
        rotvec = np.zeros(3) if n == 0.0 else axis / n * np.arccos(np.clip(np.dot(z, u), -1.0, 1.0))
        x, y, zq, s = Rotation.from_rotvec(rotvec).as_quat()
        q = [s, x, y, zq]
    return b - h * u, w, h / 2.0, h, q


def fmt(v):
    return "{" + ", ".join(repr(float(x)) for x in v) + "}"


def main():
    out = ["// Written by measure_references.py; do not edit."]
    out.append("#ifdef MEASURE_LABEL_CASES")
    for name, frames, m in LABEL_CASES:
        p = label_position(frames, m)
        rows = ", ".join(fmt(f) for f in frames)
        out.append(f'{{"{name}", {{{rows}}}, {fmt(m)}, {fmt(p)}}},')
    out.append("#endif")
    out.append("#ifdef MEASURE_ARROW_CASES")
    for name, a, b in ARROW_CASES:
        end, w, radius, length, q = arrow(a, b)
        turned = "true" if q is not None else "false"
        q = q if q is not None else [0.0, 0.0, 0.0, 0.0]
        out.append(
            f'{{"{name}", {fmt(a)}, {fmt(b)}, {fmt(end)}, {w!r}, {radius!r}, {length!r}, {turned}, {fmt(q)}}},'
        )
    out.append("#endif")
    with open("MeasureReferences.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
