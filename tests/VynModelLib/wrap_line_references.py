#!/usr/bin/python3
"""Reference lengths of shortest paths over analytic surfaces for the wrapping
line tests; writes WrapLineReferences.inc once. Needs numpy and geographiclib
(python3-geographiclib).

- cylinder (axis z through the origin): the path unrolls into a straight
  line, sqrt(L2D^2 + dz^2), with L2D the two tangents and the arc of the
  cross-section;
- sphere (centre at the origin): the two tangents and the great-circle arc
  in the plane of the centre and the two via points;
- ellipsoid of revolution, via points on its surface: the geodesic distance
  of GeographicLib.
"""
import math
import os

import numpy as np
from geographiclib.geodesic import Geodesic

A = np.array([-2.0, -0.1, -0.6])
B = np.array([1.5, 0.3, 0.8])
R_CYL = 0.5
R_SPH = 1.2
ELL_A, ELL_C = 1.0, 0.8


def tangent_arc(a, b, r):
    da, db = np.linalg.norm(a), np.linalg.norm(b)
    theta = math.acos(np.dot(a, b) / (da * db))
    phi = theta - math.acos(r / da) - math.acos(r / db)
    assert phi > 0.0, "the chord must pass through the obstacle"
    return math.sqrt(da * da - r * r) + math.sqrt(db * db - r * r) + r * phi


def chord_distance(a, b):
    d = b - a
    t = -np.dot(a, d) / np.dot(d, d)
    return np.linalg.norm(a + t * d)


def geodetic_to_xyz(lat, lon):
    f = (ELL_A - ELL_C) / ELL_A
    e2 = f * (2.0 - f)
    p, l = math.radians(lat), math.radians(lon)
    n = ELL_A / math.sqrt(1.0 - e2 * math.sin(p) ** 2)
    return np.array([n * math.cos(p) * math.cos(l), n * math.cos(p) * math.sin(l), n * (1.0 - e2) * math.sin(p)])


def main():
    assert chord_distance(A[:2], B[:2]) < R_CYL and chord_distance(A, B) < R_SPH
    cyl2d = tangent_arc(A[:2], B[:2], R_CYL)
    cylinder = math.hypot(cyl2d, B[2] - A[2])
    sphere = tangent_arc(A, B, R_SPH)
    lat1, lon1, lat2, lon2 = 20.0, 0.0, -10.0, 70.0
    e = geodetic_to_xyz(lat1, lon1)
    f = geodetic_to_xyz(lat2, lon2)
    for p in (e, f):
        assert abs((p[0] ** 2 + p[1] ** 2) / ELL_A**2 + p[2] ** 2 / ELL_C**2 - 1.0) < 1e-14
    geodesic = Geodesic(ELL_A, (ELL_A - ELL_C) / ELL_A).Inverse(lat1, lon1, lat2, lon2)["s12"]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "WrapLineReferences.inc")
    with open(out, "w") as inc:
        inc.write("// Written by wrap_line_references.py; do not edit.\n")
        inc.write("constexpr double kViaA[3] = {%r, %r, %r};\n" % tuple(A))
        inc.write("constexpr double kViaB[3] = {%r, %r, %r};\n" % tuple(B))
        inc.write("constexpr double kCylinderLength = %r;\n" % cylinder)
        inc.write("constexpr double kSphereLength = %r;\n" % sphere)
        inc.write("constexpr double kEllipsoidE[3] = {%r, %r, %r};\n" % tuple(e))
        inc.write("constexpr double kEllipsoidF[3] = {%r, %r, %r};\n" % tuple(f))
        inc.write("constexpr double kEllipsoidLength = %r;\n" % geodesic)


if __name__ == "__main__":
    main()
