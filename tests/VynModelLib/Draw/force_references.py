#!/usr/bin/python3
"""Writes models/draw_force_many.vyn and ForceReferences.inc.

A force along three linear measures between two segment nodes (nine
components): the first measure in the first node's axes, the second in
global axes, the third from the second node to the first in the second
node's axes. For each node and component the generalised force's unit
load on that node (force, and moment about the node) comes from the
virtual work of the measure; the drawing's component arrows are
ComponentScale times these, its total arrows ForceScale times the sum
weighted by F.

Run with /usr/bin/python3 (NumPy) from this folder.
"""
import numpy as np


def rot_z(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])


def rot_x(a):
    c, s = np.cos(a), np.sin(a)
    return np.array([[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]])


A1 = rot_z(0.4) @ rot_x(0.3)
A2 = rot_x(-0.7)
r01 = np.array([0.2, -0.1, 0.3])
r02 = np.array([-0.4, 0.5, 0.1])
s1 = np.array([0.1, 0.2, 0.3])
s2 = np.array([0.3, -0.1, 0.2])
F = np.array([3.0, -2.0, 1.5, 0.5, 4.0, -1.0, 2.5, -3.5, 1.25])

p1 = r01 + A1 @ s1  # node N1, axes A1
p2 = r02 + A2 @ s2  # node M1, axes A2


def linear_rows(origin, axes, ref_axes, target):
    """Unit loads of p = R^T (target - origin) on (origin frame, target frame).

    R is ref_axes (the origin frame's axes, or the identity for global);
    a rotation of the origin frame turns R, a rotation of the target frame
    changes nothing.
    """
    d = target - origin
    rows_origin, rows_target = [], []
    for k in range(3):
        a = ref_axes[:, k]
        force_target = a
        force_origin = -a
        moment_origin = np.cross(a, d) if ref_axes is axes else np.zeros(3)
        rows_origin.append(np.concatenate([force_origin, moment_origin]))
        rows_target.append(np.concatenate([force_target, np.zeros(3)]))
    return rows_origin, rows_target


# Measure 1: N1 -> M1 in N1's axes; 2: N1 -> M1 global; 3: M1 -> N1 in M1's axes.
o1, t1 = linear_rows(p1, A1, A1, p2)
o2, t2 = linear_rows(p1, A1, np.eye(3), p2)
o3, t3 = linear_rows(p2, A2, A2, p1)
rows = {"N1": o1 + o2 + t3, "M1": t1 + t2 + o3}


def fmt(v):
    return ", ".join(repr(float(x)) for x in v)


def matrix(m):
    return "{" + ", ".join("{" + fmt(r) + "}" for r in m) + "}"


model = f"""// Written by force_references.py: a force along three linear measures
// between two segment nodes, nine components.
Main = {{
  VynSeg Seg1 = {{
    Mass = 1.0; Jii = {{0.1, 0.1, 0.1}};
    r0 = {{{fmt(r01)}}};
    Axes0 = {matrix(A1)};
    VynRefNode N1 = {{ sRel = {{{fmt(s1)}}}; }};
  }};
  VynSeg Seg2 = {{
    Mass = 1.0; Jii = {{0.1, 0.1, 0.1}};
    r0 = {{{fmt(r02)}}};
    Axes0 = {matrix(A2)};
    VynRefNode M1 = {{ sRel = {{{fmt(s2)}}}; }};
  }};
  VynKinLinear Local = {{ VynRefFrame &F0 = Main.Seg1.N1; VynRefFrame &F1 = Main.Seg2.M1; Ref = 0; }};
  VynKinLinear Global = {{ VynRefFrame &F0 = Main.Seg1.N1; VynRefFrame &F1 = Main.Seg2.M1; }};
  VynKinLinear Back = {{ VynRefFrame &F0 = Main.Seg2.M1; VynRefFrame &F1 = Main.Seg1.N1; Ref = 0; }};
  VynForce Many = {{
    VynKinLinear &A = Main.Local;
    VynKinLinear &B = Main.Global;
    VynKinLinear &C = Main.Back;
    F = {{{fmt(F)}}};
    viewForce.Visible = On; viewForce.ShowComponentForces = On; viewForce.ScaleToView = Off;
  }};
}};
"""
with open("models/draw_force_many.vyn", "w") as f:
    f.write(model)

with open("ForceReferences.inc", "w") as f:
    f.write("// Written by force_references.py. Do not edit.\n")
    f.write(f"constexpr double kManyF[9] = {{{fmt(F)}}};\n")
    for name in ("N1", "M1"):
        R = np.array(rows[name])
        f.write(f"constexpr double kRows{name}[9][6] = {{\n")
        for r in R:
            f.write(f"    {{{fmt(r)}}},\n")
        f.write("};\n")
        total = R.T @ F
        f.write(f"constexpr double kTotal{name}[6] = {{{fmt(total)}}};\n")
    f.write(f"constexpr double kPositionN1[3] = {{{fmt(p1)}}};\n")
    f.write(f"constexpr double kPositionM1[3] = {{{fmt(p2)}}};\n")
