#!/usr/bin/env python3
"""Driver moments of the driven double pendulum (models/mechstudy/
double_pendulum.vyn) by the principle of virtual work on the two joint
angles, independent of the study's Newton-Euler equilibrium. Writes
MechStudyReferences.inc: one row per step, {t, tau1, tau2}, and prints the
start positions used in the fixture."""
import numpy as np

L1, m1, I1 = 0.6, 2.0, 0.08
L2, m2, I2 = 0.5, 1.5, 0.05
g = np.array([0.0, -9.81])
c1 = np.array([-1.2, 0.8, 0.5, -0.3])  # shoulder: absolute angle of the upper arm
c2 = np.array([0.5, 1.0, -0.7, 0.2])   # elbow: angle of the forearm relative to it


def poly(c, t):
    p = np.polynomial.polynomial
    return p.polyval(t, c), p.polyval(t, p.polyder(c)), p.polyval(t, p.polyder(c, 2))


def torques(t):
    q1, w1, a1 = poly(c1, t)
    q2, w2, a2 = poly(c2, t)
    p1, v1, al1 = q1, w1, a1
    p2, v2, al2 = q1 + q2, w1 + w2, a1 + a2
    e = lambda p: np.array([np.cos(p), np.sin(p)])
    n = lambda p: np.array([-np.sin(p), np.cos(p)])
    h1, h2 = L1 / 2, L2 / 2
    acc1 = h1 * (n(p1) * al1 - e(p1) * v1**2)
    acc2 = L1 * (n(p1) * al1 - e(p1) * v1**2) + h2 * (n(p2) * al2 - e(p2) * v2**2)
    j1 = h1 * n(p1)
    j21 = L1 * n(p1) + h2 * n(p2)
    j22 = h2 * n(p2)
    tau1 = m1 * j1 @ (acc1 - g) + m2 * j21 @ (acc2 - g) + I1 * al1 + I2 * al2
    tau2 = m2 * j22 @ (acc2 - g) + I2 * al2
    return tau1, tau2


ts = np.linspace(0.0, 1.0, 101)
with open("MechStudyReferences.inc", "w") as out:
    out.write("// t, shoulder and elbow driver moments; written by mech_study_references.py.\n")
    for t in ts:
        a, b = torques(t)
        out.write("{%.17g, %.17g, %.17g},\n" % (t, a, b))

p1, p2 = c1[0], c1[0] + c2[0]
r1 = L1 / 2 * np.array([np.cos(p1), np.sin(p1)])
r2 = L1 * np.array([np.cos(p1), np.sin(p1)]) + L2 / 2 * np.array([np.cos(p2), np.sin(p2)])
print("UpperArm r0", r1, "angle", p1)
print("ForeArm r0", r2, "angle", p2)
