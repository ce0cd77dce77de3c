#!/usr/bin/env python3
"""Writes the joint fixtures and their expected values.

models/joint/joint_table.vyn and JointTableReferences.inc: every joint
kind between two segments, for every Axis and Ref 0, 1 and 5 (and every
pair of universal-joint axes), with the components each set takes, the
Ref its linear measure gets and the orientation measure's type and axes.

models/joint/joint_poses.vyn and JointPoseReferences.inc: one joint of
each kind between two segments, joined at nodes. Random poses (seed 54)
satisfy every joint; violated poses turn and shift each second node a
little away. For each pose: the coordinates of all segments, and per joint
its Linear (second node's origin from the first's, in the axes Ref picks)
and Orientation (SciPy's as_rotvec, as_euler of the intrinsic sequence, or
the planar angle and the other two Euler parameters) of the second node
relative to the first.

Run once with python3-scipy installed; the output is committed:
    python3 tests/VynModelLib/joint_references.py
"""
import os

import numpy as np
from scipy.spatial.transform import Rotation

HERE = os.path.dirname(os.path.abspath(__file__))
AXES = "xyz"
ROT_AXES_ANGLES, ROT_VECTOR, PLANAR = 0, 1, 3


def others(a):
    return [c for c in range(3) if c != a]


def third_axis(a1, a2):
    third = 1 if a1 == 0 else 0
    if third == a2:
        third += 1
    if third == a1:
        third += 1
    return third


def joint_spec(kind, axis=2, ref=0, axis2=0):
    """(coordinates, constraints, linear Ref, orientation type, axes) as the
    Part's table gives them; entries are ('L' or 'O', component)."""
    L = [("L", i) for i in range(3)]
    O = [("O", i) for i in range(3)]
    lin_ref = 1.0 if ref != 0 else 0.0
    c1, c2 = others(axis)
    if kind == "Std":
        return [], L + O, 0.0, ROT_AXES_ANGLES, (2, 1, 0)
    if kind == "Sph":
        return O, L, 0.0, ROT_VECTOR, (2, 1, 0)
    if kind == "TS":
        return [("L", axis)] + O, [("L", c1), ("L", c2)], lin_ref, ROT_VECTOR, (2, 1, 0)
    planar_axes = (axis, 1, 0)
    if kind == "Cyl":
        return [("L", axis), ("O", 0)], [("L", c1), ("L", c2), ("O", 1), ("O", 2)], lin_ref, PLANAR, planar_axes
    if kind == "Rev":
        return [("O", 0)], L + [("O", 1), ("O", 2)], lin_ref, PLANAR, planar_axes
    if kind == "Pri":
        return [("L", axis)], [("L", c1), ("L", c2)] + O, lin_ref, PLANAR, planar_axes
    if kind == "Uni":
        axes = (axis, third_axis(axis, axis2), axis2)
        return [("O", 0), ("O", 2)], L + [("O", 1)], 0.0, ROT_AXES_ANGLES, axes
    raise ValueError(kind)


CLASSES = {"Std": "VynStdJoint", "Sph": "VynSphericalJoint", "TS": "VynTransSphericalJoint",
           "Cyl": "VynCylindricalJoint", "Rev": "VynRevoluteJoint", "Pri": "VynPrismaticJoint",
           "Uni": "VynUniversalJoint"}


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


def entries_text(entries):
    return " ".join(f"{m}{c}" for m, c in entries)


def table_cases():
    cases = [("Std", {}), ("Sph", {})]
    for kind in ("TS", "Cyl", "Rev", "Pri"):
        for a in range(3):
            for ref in (0, 1, 5):
                cases.append((kind, {"axis": a, "ref": ref}))
    for a1 in range(3):
        for a2 in range(3):
            cases.append(("Uni", {"axis": a1, "axis2": a2}))
    return cases


def case_name(kind, p):
    if kind == "Uni":
        return f"Uni_{AXES[p['axis']]}{AXES[p['axis2']]}"
    if "axis" in p:
        return f"{kind}_{AXES[p['axis']]}_{p['ref']}"
    return kind


def members_text(kind, p):
    if kind == "Uni":
        return f" Axis1 = {AXES[p['axis']]}; Axis2 = {AXES[p['axis2']]};"
    if "axis" in p:
        return f" Axis = {AXES[p['axis']]}; Ref = {p['ref']};"
    return ""


def write_table():
    lines = ["// Written by joint_references.py: every joint kind, Axis and Ref.", "Main = {",
             "  VynSeg Seg1 = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };",
             "  VynSeg Seg2 = { Mass = 1.0; Jii = {0.1, 0.1, 0.1}; };"]
    inc = ["// Written by joint_references.py: name, joint coordinates, constraints,",
           "// Linear's Ref, Orientation's type and axes."]
    for kind, p in table_cases():
        name = case_name(kind, p)
        lines.append(f"  {CLASSES[kind]} {name} = {{ VynRefFrame &F0 = Main.Seg1; VynRefFrame &F1 = Main.Seg2;"
                     f"{members_text(kind, p)} }};")
        coords, cons, lin_ref, otype, axes = joint_spec(kind, **p)
        axes_text = ", ".join(str(a) for a in axes)
        inc.append(f'{{"{name}", "{entries_text(coords)}", "{entries_text(cons)}", {lin_ref}, {otype}, '
                   f'{{{axes_text}}}}},')
    lines.append("};")
    with open(os.path.join(HERE, "models", "joint", "joint_table.vyn"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(HERE, "JointTableReferences.inc"), "w") as f:
        f.write("\n".join(inc) + "\n")


# ---- Poses ----

POSE_JOINTS = [("Sph", {}), ("TS", {"axis": 1, "ref": 1}), ("Cyl", {"axis": 0, "ref": 0}),
               ("Rev", {"axis": 2, "ref": 0}), ("Pri", {"axis": 1, "ref": 5}), ("Uni", {"axis": 2, "axis2": 0}),
               ("Std", {})]
SATISFIED, VIOLATED = 4, 3


def node_of(rng):
    return rng.uniform(-0.3, 0.3, 3), Rotation.from_rotvec(rng.uniform(-1.0, 1.0, 3))


def orientation_values(rel, otype, axes):
    if otype == ROT_VECTOR:
        return rel.as_rotvec()
    if otype == ROT_AXES_ANGLES:
        return rel.as_euler("".join(AXES[a] for a in axes).upper())
    x, y, z, w = rel.as_quat()
    e = np.array([w, x, y, z]) * (1.0 if w >= 0 else -1.0)
    a = axes[0]
    c1, c2 = others(a)
    return np.array([2.0 * np.arctan2(e[1 + a], e[0]), e[1 + c1], e[1 + c2]])


def satisfying_relative(kind, p, rng):
    """A relative rotation and an offset (in the axes Ref picks) that the
    joint allows."""
    a = p.get("axis", 2)
    e_a = np.eye(3)[a]
    slide = rng.uniform(-0.8, 0.8)
    turn = rng.uniform(-2.5, 2.5)
    if kind == "Sph":
        return Rotation.from_rotvec(rng.uniform(-1.3, 1.3, 3)), np.zeros(3)
    if kind == "TS":
        return Rotation.from_rotvec(rng.uniform(-1.3, 1.3, 3)), slide * e_a
    if kind == "Cyl":
        return Rotation.from_rotvec(turn * e_a), slide * e_a
    if kind == "Rev":
        return Rotation.from_rotvec(turn * e_a), np.zeros(3)
    if kind == "Pri":
        return Rotation.identity(), slide * e_a
    if kind == "Uni":
        seq = "".join(AXES[x] for x in (p["axis"], third_axis(p["axis"], p["axis2"]), p["axis2"])).upper()
        return Rotation.from_euler(seq, [turn, 0.0, rng.uniform(-1.2, 1.2)]), np.zeros(3)
    return Rotation.identity(), np.zeros(3)


def write_poses():
    rng = np.random.default_rng(54)
    lines = ["// Written by joint_references.py: one joint of each kind between nodes", "// of two segments.",
             "Main = {"]
    nodes = []
    for kind, p in POSE_JOINTS:
        name = kind
        pair = []
        for s in ("A", "B"):
            srel, arel = node_of(rng)
            pair.append((srel, arel))
            lines.append(f"  VynSeg {name}{s} = {{ Mass = 1.0; Jii = {{0.1, 0.1, 0.1}};")
            rows = "{" + ", ".join(fmt(row) for row in arel.as_matrix()) + "}"
            lines.append(f"    VynRefNode N = {{ sRel = {fmt(srel)}; ARel = {rows}; }};")
            lines.append("  };")
        nodes.append(pair)
        lines.append(f"  {CLASSES[kind]} {name} = {{ VynRefFrame &F0 = Main.{name}A.N; VynRefFrame &F1 = Main.{name}B.N;"
                     f"{members_text(kind, p)} }};")
    lines.append("};")
    text = "\n".join(lines) + "\n"
    with open(os.path.join(HERE, "models", "joint", "joint_poses.vyn"), "w") as f:
        f.write(text)

    inc = ["// Written by joint_references.py: per pose, whether it satisfies every",
           "// joint, the segments' coordinates (r, e0..e3 per segment, A then B per",
           "// joint) and per joint Linear then Orientation."]
    for index in range(SATISFIED + VIOLATED):
        satisfied = index < SATISFIED
        q, values = [], []
        for (kind, p), ((srel0, arel0), (srel1, arel1)) in zip(POSE_JOINTS, nodes):
            _, _, lin_ref, otype, axes = joint_spec(kind, **p)
            rA = rng.uniform(-1.0, 1.0, 3)
            RA = Rotation.from_rotvec(rng.uniform(-2.0, 2.0, 3))
            rel, d = satisfying_relative(kind, p, rng)
            if not satisfied:
                rel = rel * Rotation.from_rotvec(rng.uniform(-0.05, 0.05, 3))
                d = d + rng.uniform(-0.03, 0.03, 3)
            R0 = RA * arel0
            r0 = rA + RA.apply(srel0)
            R1 = R0 * rel
            Rref = R1 if lin_ref else R0
            r1 = r0 + Rref.apply(d)
            RB = R1 * arel1.inv()
            rB = r1 - RB.apply(srel1)
            for r, R in ((rA, RA), (rB, RB)):
                x, y, z, w = R.as_quat()
                q.extend(list(r) + [w, x, y, z])
            # The measures from the global poses alone.
            linear = Rref.inv().apply(r1 - r0)
            orient = orientation_values(R0.inv() * R1, otype, axes)
            values.extend(list(linear) + list(orient))
            if satisfied:
                coords, cons, *_ = joint_spec(kind, **p)
                full = {"L": linear, "O": orient}
                assert all(abs(full[m][c]) < 1e-12 for m, c in cons), (kind, [full[m][c] for m, c in cons])
        inc.append(f"{{{'true' if satisfied else 'false'}, {fmt(q)}, {fmt(values)}}},")
    with open(os.path.join(HERE, "JointPoseReferences.inc"), "w") as f:
        f.write("\n".join(inc) + "\n")


def main():
    write_table()
    write_poses()


if __name__ == "__main__":
    main()
