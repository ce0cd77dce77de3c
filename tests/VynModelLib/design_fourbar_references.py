#!/usr/bin/python3
"""Rocker angle at t = 1 (crank angle pi/4 + 1) of the four-bar in
models/design/fourbar_coupler.vyn for each coupler length the tests apply:
crank a = 1 about A = (0, 0), rocker c = 2 about D = (3, 0), coupler b.
The loop-closure equation |D + c (cos phi, sin phi) - B|^2 = b^2 is solved
for phi by SciPy's brentq on the branch the fixture starts in (C to the
right of the line from D to B). Also checks b = 3 against the closed form of
kin_study_references.py. Writes DesignFourBarReferences.inc: rows {b, phi}.
Run once; the output is kept as source so the tests need no SciPy."""
import numpy as np
from scipy.optimize import brentq

a, c, d = 1.0, 2.0, 3.0
theta = np.pi / 4 + 1.0
B = np.array([a * np.cos(theta), a * np.sin(theta)])
D = np.array([d, 0.0])


def closure(phi, b):
    C = D + c * np.array([np.cos(phi), np.sin(phi)])
    return np.dot(C - B, C - B) - b * b


def rocker(b):
    # The two roots lie on either side of the direction from D to B; the
    # fixture's branch is the one where C - D turns clockwise from B - D.
    towards_b = np.arctan2(B[1] - D[1], B[0] - D[0])
    root = brentq(closure, towards_b - np.pi, towards_b, args=(b,), xtol=1e-15, rtol=1e-15)
    C = D + c * np.array([np.cos(root), np.sin(root)])
    assert np.cross(B - D, C - D) < 0 and abs(np.linalg.norm(C - B) - b) < 1e-12
    return np.arctan2(np.sin(root), np.cos(root))


# The closed form of kin_study_references.py at its last step (b = 3).
r = np.linalg.norm(B - D)
along = (c ** 2 - 3.0 ** 2 + r ** 2) / (2 * r)
h = np.sqrt(c ** 2 - along ** 2)
u = (B - D) / r
C = D + along * u + h * np.array([u[1], -u[0]])
assert abs(rocker(3.0) - np.arctan2(C[1], C[0] - d)) < 1e-12

lengths = list(np.linspace(2.0, 4.0, 5)) + [2.5]
with open("DesignFourBarReferences.inc", "w") as out:
    out.write("// Written by design_fourbar_references.py: {b, phi} at t = 1.\n")
    for b in sorted(set(lengths)):
        out.write("{%r, %r},\n" % (float(b), float(rocker(b))))
