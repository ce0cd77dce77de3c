#!/usr/bin/env python3
"""Writes RotationalReferences.inc: random frame pairs (Euler parameters of
frame 0 and frame 1, scalar first) with what SciPy's Rotation makes of the
relative rotation P^-1 Q and of Q alone: the angles of the 12 intrinsic
sequences, the rotation vector, the quaternion (scalar last) and the matrix.
Samples lie at least 1e-3 rad away from every sequence's gimbal lock.

Run once with python3-scipy installed; the output is committed:
    python3 tests/VynModelLib/rotational_references.py
"""
import os

import numpy as np
from scipy.spatial.transform import Rotation

SEQUENCES = ["XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "XYX", "XZX", "YXY", "YZY", "ZXZ", "ZYZ"]
MARGIN = 1e-3
COUNT = 16


def away_from_locks(rot):
    for seq in SEQUENCES:
        beta = rot.as_euler(seq)[1]
        if seq[0] == seq[2]:
            if beta < MARGIN or beta > np.pi - MARGIN:
                return False
        elif abs(abs(beta) - np.pi / 2) < MARGIN:
            return False
    return np.linalg.norm(rot.as_rotvec()) < np.pi - MARGIN


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


def result(rot):
    euler = ", ".join(fmt(rot.as_euler(seq)) for seq in SEQUENCES)
    return "{{" + euler + "}, " + fmt(rot.as_rotvec()) + ", " + fmt(rot.as_quat()) + ", " + fmt(rot.as_matrix()) + "}"


def main():
    rng = np.random.default_rng(20261215)
    rows = []
    while len(rows) < COUNT:
        p, q = Rotation.random(2, random_state=rng)
        if not (away_from_locks(q) and away_from_locks(p.inv() * q)):
            continue
        # Scalar first, and either sign: the measure must not care.
        ep = np.roll(p.as_quat(), 1) * rng.choice([-1.0, 1.0])
        eq = np.roll(q.as_quat(), 1) * rng.choice([-1.0, 1.0])
        rows.append("    {" + fmt(ep) + ", " + fmt(eq) + ", " + result(q) + ", " + result(p.inv() * q) + "},")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "RotationalReferences.inc")
    with open(out, "w") as f:
        f.write("// Written by rotational_references.py (SciPy Rotation); do not edit.\n")
        f.write("// Sequences, in the order of every euler row:\n")
        f.write("// " + " ".join(SEQUENCES) + "\n")
        f.write("// {e0 of frame 0, e of frame 1, frame 1 alone, frame 1 relative to frame 0}\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
