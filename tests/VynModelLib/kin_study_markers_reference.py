#!/usr/bin/env python3
"""The constrained least-squares pose of models/kinstudy/fourbar_markers.vyn:
the four-bar's one degree of freedom (crank angle theta, C above the ground
line) that minimises |B - M1|^2 + |C - M2|^2 with unit weights. Writes
KinStudyMarkersReference.inc: {theta, rocker angle}."""
import numpy as np
from scipy.optimize import brentq

a, b, c, d = 1.0, 3.0, 2.0, 3.0
M1 = np.array([0.65, 0.80])
M2 = np.array([3.4, 1.75])


def points(theta):
    B = np.array([a * np.cos(theta), a * np.sin(theta)])
    dx, dy = B[0] - d, B[1]
    r = np.sqrt(dx * dx + dy * dy)
    along = (c * c - b * b + r * r) / (2 * r)
    h = np.sqrt(c * c - along * along)
    ux, uy = dx / r, dy / r
    return B, np.array([d + along * ux + h * uy, along * uy - h * ux])


def cost(theta):
    B, C = points(theta)
    return np.sum((B - M1) ** 2) + np.sum((C - M2) ** 2)


# The minimum is where the cost's derivative (by the complex step, exact to
# rounding) vanishes: a root, found to full precision, unlike the flat
# minimum itself.
def slope(theta):
    return cost(theta + 1e-30j).imag / 1e-30


theta = brentq(slope, 0.5, 1.3, xtol=1e-15, rtol=4 * np.finfo(float).eps)
B, C = points(theta)
B, C = B.real, C.real
phi = np.arctan2(C[1], C[0] - d)
with open("KinStudyMarkersReference.inc", "w") as out:
    out.write("// Written by kin_study_markers_reference.py: {theta, phi}.\n")
    out.write("%r, %r\n" % (float(theta), float(phi)))
