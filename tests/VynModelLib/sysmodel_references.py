#!/usr/bin/env python3
"""References of the study-model tests, written once and committed.

Four-bar: the closed-form pose, velocity and acceleration of a crank-rocker
(loop closure a e^{i theta} + b e^{i phi} = d + c e^{i psi}, its first and
second time derivatives solved as 2x2 linear systems).

Markers: four soft markers of equal weight on one segment, their targets a
rigid pose plus fixed noise; the least-squares rigid fit by SVD (Kabsch).
Writes models/sysmodel/markers.vyn and SysModelReferences.inc.
"""
import numpy as np
from scipy.spatial.transform import Rotation

OUT = "SysModelReferences.inc"
MODEL = "models/sysmodel/markers.vyn"

# ---- Four-bar ----
a, b, c, d = 0.8, 2.2, 1.4, 2.0
theta0, omega = 0.5, 1.2


def fourbar(t):
    th = theta0 + omega * t
    B = a * np.array([np.cos(th), np.sin(th)])
    D = np.array([d, 0.0])
    # C on both circles, the branch above the line B-D.
    e = D - B
    L = np.linalg.norm(e)
    x = (b * b - c * c + L * L) / (2 * L)
    h = np.sqrt(b * b - x * x)
    u = e / L
    n = np.array([-u[1], u[0]])
    C = B + x * u + h * n
    phi = np.arctan2(*(C - B)[::-1])
    psi = np.arctan2(*(C - D)[::-1])
    # Velocities: a th' i e^{i th} + b phi' i e^{i phi} = c psi' i e^{i psi}.
    def ie(ang):
        return np.array([-np.sin(ang), np.cos(ang)])

    M = np.column_stack([b * ie(phi), -c * ie(psi)])
    dphi, dpsi = np.linalg.solve(M, -a * omega * ie(th))

    # Accelerations (th'' = 0): the centripetal terms move to the right.
    def e_(ang):
        return np.array([np.cos(ang), np.sin(ang)])

    rhs = a * omega**2 * e_(th) + b * dphi**2 * e_(phi) - c * dpsi**2 * e_(psi)
    ddphi, ddpsi = np.linalg.solve(M, rhs)
    return [th, phi, psi, dphi, dpsi, ddphi, ddpsi]


times = [0.0, 0.4, 0.9]

# ---- Markers ----
local = np.array([[0.1, 0.0, 0.0], [0.0, 0.15, 0.0], [0.0, 0.0, 0.2], [-0.1, -0.05, 0.05]])
true_rot = Rotation.from_rotvec([0.3, -0.2, 0.5])
true_r = np.array([0.4, 0.1, 0.9])
noise = np.array([[0.01, -0.004, 0.003], [-0.006, 0.008, -0.002], [0.002, 0.005, -0.009], [-0.004, -0.007, 0.006]])
targets = true_rot.apply(local) + true_r + noise

sbar, mbar = local.mean(axis=0), targets.mean(axis=0)
H = (local - sbar).T @ (targets - mbar)
U, S, Vt = np.linalg.svd(H)
sign = np.sign(np.linalg.det(Vt.T @ U.T))
R = Vt.T @ np.diag([1.0, 1.0, sign]) @ U.T
r = mbar - R @ sbar
quat = Rotation.from_matrix(R).as_quat()  # x, y, z, w
p = np.array([quat[3], quat[0], quat[1], quat[2]])
p = p if p[0] >= 0 else -p

with open(MODEL, "w") as f:
    f.write("// One segment tracked by four soft markers of equal weight; the targets\n")
    f.write("// are a rigid pose plus noise (sysmodel_references.py writes this file).\n")
    f.write("Main = {\n  VynFolder Model = {\n    VynFixedRefFrame Ground = {};\n")
    f.write("    VynSeg Body = {\n      Mass = 1.0; Jii = {0.01, 0.01, 0.01}; r0 = {0.35, 0.15, 0.85};\n")
    for j, s in enumerate(local):
        f.write("      VynRefNode M%d = { sRel = {%r, %r, %r}; };\n" % (j + 1, *s))
    f.write("    };\n")
    for j, m in enumerate(targets):
        f.write("    VynKinLinear L%d = { VynRefFrame &F0 = Main.Model.Ground; "
                "VynRefFrame &F1 = Main.Model.Body.M%d; Ref = 0; };\n" % (j + 1, j + 1))
        f.write("    VynKinEqSimpleDriver D%d = {\n      VynKinMeasure &m = Main.Model.L%d; CType = {Soft, Soft, Soft};\n"
                "      DriverPos = {%.17g, %.17g, %.17g}; DriverVel = {0.0, 0.0, 0.0};\n    };\n" % (j + 1, j + 1, *m))
    f.write("  };\n  VynMechStudyBase Study = { VynFolder &Model = Main.Model; };\n};\n")

with open(OUT, "w") as f:
    f.write("// Written by sysmodel_references.py; do not edit.\n")
    f.write("// Four-bar rows: t, theta, phi, psi, phi', psi', phi'', psi''.\n")
    f.write("constexpr double kFourBarLengths[4] = {%r, %r, %r, %r};  // a, b, c, d\n" % (a, b, c, d))
    f.write("constexpr double kFourBar[%d][8] = {\n" % len(times))
    for t in times:
        f.write("    {%s},\n" % ", ".join("%.17g" % v for v in [t] + fourbar(t)))
    f.write("};\n")
    f.write("// The rigid fit of the markers: r, then Euler parameters p0..p3 (p0 >= 0).\n")
    f.write("constexpr double kMarkerFit[7] = {%s};\n" % ", ".join("%.17g" % v for v in list(r) + list(p)))
