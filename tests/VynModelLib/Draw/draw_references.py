#!/usr/bin/python3
"""Writes DrawReferences.inc, the expected values of the drawing tests,
from routes of their own:

- segment ellipsoids: the semi-axes a solid ellipsoid must have to give
  principal moments made from known semi-axes (I = m/5 (b² + c²), ...);
- the single-precision ellipsoid in NumPy float32, step by step as the
  drawing computes it;
- the ellipsoid of the segment in models/draw_segment.vyn after a new pose:
  the global inertia tensor R·J·Rᵀ, its eigenvectors and the solid
  ellipsoid's semi-axes give the shape matrix E = V·diag(s²)·Vᵀ, checked
  here against the closed form E = (5/2m)·tr(I)·1 − (5/m)·I.

Run with /usr/bin/python3 (NumPy, SciPy) from this folder; commit the output.
"""
import numpy as np
from scipy.spatial.transform import Rotation

out = ["// Written by draw_references.py; do not edit."]


def solid_moments(semi, m):
    a, b, c = semi
    return sorted([m / 5 * (b * b + c * c), m / 5 * (a * a + c * c), m / 5 * (a * a + b * b)])


def fmt(values):
    return "{" + ", ".join("%.17g" % v for v in values) + "}"


# (name, moments ascending, mass, scale, semi-axes, frame scale)
cases = []
cases.append(("unit sphere", [0.4, 0.4, 0.4], 1.0, 1.0, [1, 1, 1], 1.25))
r = np.sqrt(2.5)
cases.append(("flat body raised to the floor", [0.2, 0.2, 1.0], 1.0, 1.0, [r, r, 0.05 * r], 1.25 * r))
for name, semi, m, k in [("ellipsoid 0.1 0.2 0.3", [0.1, 0.2, 0.3], 2.0, 1.0),
                         ("scale 2 doubles", [0.1, 0.2, 0.3], 2.0, 2.0),
                         ("heavy needle-free body", [0.05, 0.4, 0.25], 7.5, 1.0)]:
    moments = solid_moments(semi, m)
    # The smallest moment belongs to the longest axis.
    expected = sorted(semi, reverse=True)
    cases.append((name, moments, m, k, [k * s for s in expected], 1.25 * k * max(semi)))
cases.append(("mass 0 keeps the scale", [0.4, 0.4, 0.4], 0.0, 1.0, [0, 0, 0], 1.0))
cases.append(("negative mass", [0.4, 0.4, 0.4], -1.0, 2.0, [0, 0, 0], 2.0))

out.append("#ifdef DRAW_ELLIPSOID_CASES")
for name, moments, m, k, semi, scale in cases:
    out.append('{"%s", %s, %.17g, %.17g, %s, %.17g},' % (name, fmt(moments), m, k, fmt(semi), scale))
out.append("#endif")

# Single precision, operation by operation.
f = np.float32
single = [([0.0123, 0.0456, 0.0501], 2.3, 1.7), ([0.011, 0.013, 0.0231], 0.37, 1.0), ([1.5, 2.25, 3.0], 11.0, 0.3)]
out.append("#ifdef DRAW_SINGLE_CASES")
for moments, m, k in single:
    l1, l2, l3 = (f(v) for v in moments)
    mm, kk = f(m), f(k)
    q = f(2.5) / mm

    def axis(radicand):
        return kk * np.sqrt(radicand * q) if radicand > 0 else f(0)

    s = [axis(f(l3 + l2 - l1)), axis(f(l3 + l1 - l2)), axis(f(l2 + l1 - l3))]
    largest = max(s)
    floor = f(0.05) * largest
    s = [max(v, floor) for v in s]
    assert all(type(v) == np.float32 for v in s)
    out.append("{%s, %.9g, %.9g, {%s}, %.9g}," % (fmt(moments), m, k, ", ".join("%.9gf" % v for v in s),
                                                  f(1.25) * largest))
out.append("#endif")

# The segment of models/draw_segment.vyn and the pose the test gives it.
m = 2.0
jii = [0.05, 0.08, 0.11]
jij = [0.01, -0.006, 0.004]  # xy, yz, xz
s_com = np.array([0.1, -0.05, 0.2])
J = np.array([[jii[0], jij[0], jij[2]], [jij[0], jii[1], jij[1]], [jij[2], jij[1], jii[2]]])
r = np.array([0.3, -0.2, 0.5])
e = np.array([0.9, 0.2, -0.3, 0.25])
e /= np.linalg.norm(e)
R = Rotation.from_quat([e[1], e[2], e[3], e[0]]).as_matrix()
Ig = R @ J @ R.T
lam, V = np.linalg.eigh(Ig)
semi = np.sqrt(5 / (2 * m) * (lam.sum() - 2 * lam))
E = V @ np.diag(semi ** 2) @ V.T
E_closed = 5 / (2 * m) * np.trace(Ig) * np.eye(3) - 5 / m * Ig
assert np.allclose(E, E_closed, atol=1e-14)
assert semi.min() > 0.05 * semi.max()  # the floor does not act here
centre = r + R @ s_com
out.append("#ifdef DRAW_POSED_SEGMENT")
out.append("constexpr double kPose[7] = %s;" % fmt(list(r) + list(e)))
out.append("constexpr double kShape[9] = %s;" % fmt(E.flatten()))
out.append("constexpr double kCentre[3] = %s;" % fmt(centre))
out.append("constexpr double kSemiAxesSorted[3] = %s;" % fmt(sorted(semi, reverse=True)))
out.append("#endif")

# The two sphere drawings of the posed segment, Position (0.2, 0, 0) and
# ScaleXYZ (0.1, 0.2, 0.3): the 4 x 4 matrix taking unit-sphere points (as
# rows) to the world, with the offset and axes turned with the segment
# (GlobalCoord Off) or kept parallel to the global axes (On).
S = np.diag([0.1, 0.2, 0.3])
offset = np.array([0.2, 0.0, 0.0])


def row_matrix(A, t):
    M = np.eye(4)
    M[:3, :3] = A.T
    M[3, :3] = t
    return M


turned = row_matrix(R @ S, r + R @ offset)
parallel = row_matrix(S, r + offset)
out.append("#ifdef DRAW_POSED_SPHERES")
out.append("constexpr double kSphereTurned[16] = %s;" % fmt(turned.flatten()))
out.append("constexpr double kSphereGlobal[16] = %s;" % fmt(parallel.flatten()))
out.append("#endif")

open("DrawReferences.inc", "w").write("\n".join(out) + "\n")
