#!/usr/bin/python3
"""Reference lengths for the wrapping-sheet tests; writes
WrapSheetReferences.inc once. Needs numpy.

Every string of the sheets runs from A + (0, 0, z_s) to B + (0, 0, z_s) over
a cylinder of radius r about the z axis. Unrolled, the shortest path over
the cylinder is a straight line: sqrt(L2D^2 + dz^2), with L2D the two
tangents of the cross-section and the arc between them. A shift of both ends
along the axis leaves the length alone, so every string of a sheet without
lateral springs has the length of one wrapping line; a sheet of thickness t
wraps a cylinder of radius r + t.
"""
import math
import os

import numpy as np

A = np.array([-2.0, -0.1, -0.6])
B = np.array([1.5, 0.3, 0.8])
OFFSETS = [-0.3, 0.0, 0.3]
R_CYL = 0.5
THICKNESS = 0.1


def tangent_arc(a, b, r):
    da, db = np.linalg.norm(a), np.linalg.norm(b)
    theta = math.acos(np.dot(a, b) / (da * db))
    phi = theta - math.acos(r / da) - math.acos(r / db)
    assert phi > 0.0, "the chord must pass through the obstacle"
    return math.sqrt(da * da - r * r) + math.sqrt(db * db - r * r) + r * phi


def cylinder_length(r):
    return math.hypot(tangent_arc(A[:2], B[:2], r), B[2] - A[2])


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "WrapSheetReferences.inc")
    with open(out, "w") as inc:
        inc.write("// Written by wrap_sheet_references.py; do not edit.\n")
        inc.write("constexpr double kSheetA[3] = {%r, %r, %r};\n" % tuple(A))
        inc.write("constexpr double kSheetB[3] = {%r, %r, %r};\n" % tuple(B))
        inc.write("constexpr double kStringOffsets[3] = {%r, %r, %r};\n" % tuple(OFFSETS))
        inc.write("constexpr double kCylinderRadius = %r;\n" % R_CYL)
        inc.write("constexpr double kSheetCylinderLength = %r;\n" % cylinder_length(R_CYL))
        inc.write("constexpr double kThickness = %r;\n" % THICKNESS)
        inc.write("constexpr double kThickCylinderLength = %r;\n" % cylinder_length(R_CYL + THICKNESS))
        inc.write("constexpr double kChordLength = %r;\n" % float(np.linalg.norm(B - A)))


if __name__ == "__main__":
    main()
