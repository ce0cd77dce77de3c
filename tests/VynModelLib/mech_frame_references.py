#!/usr/bin/python3
"""Writes the frame fixture models and the poses SciPy composes for them.

Run once from this folder: ./mech_frame_references.py. It writes
models/mech_frames.vyn, ../console/program/script/mechframes.vyn (the same
model for the console case) and MechFrameReferences.inc. The poses come from
scipy.spatial.transform.Rotation, not from the library's own formulas: a
node's rotation is its owner's composed with ARel, its position the owner's
plus the owner's rotation applied to sRel.
"""
import numpy as np
from scipy.spatial.transform import Rotation

# (path, owner path or None, position, rotation as intrinsic ZYX angles [rad])
# The fixed frame gives Origin/Axes, each node sRel/ARel; None: left default.
FRAMES = [
    ("Ground", None, [0.1, -0.2, 0.3], [0.4, -0.3, 0.2]),
    ("Ground.Hip", "Ground", [0.5, 0.25, -0.75], [-1.1, 0.6, 2.3]),
    ("Ground.Hip.Knee", "Ground.Hip", [0.0, -0.42, 0.03], [0.9, -1.2, 0.35]),
    # Left at the identity: copies its owner's rotation.
    ("Ground.Hip.Knee.Ankle", "Ground.Hip.Knee", [0.02, -0.38, 0.01], None),
    # A second branch whose ARel turns half a revolution about y.
    ("Ground.Toe", "Ground", [-0.3, 0.0, 0.2], [0.0, np.pi, 0.0]),
]


def rotation(angles):
    return Rotation.identity() if angles is None else Rotation.from_euler("ZYX", angles)


def matrix_text(m):
    rows = ", ".join("{" + ", ".join(repr(float(x)) for x in row) + "}" for row in m)
    return "{" + rows + "}"


def vec_text(v):
    return "{" + ", ".join(repr(float(x)) for x in v) + "}"


def model_text():
    lines = [
        "// A fixed frame and nodes nested three deep, each given by a position",
        "// and a rotation relative to its owner (the matrices are exact rotations",
        "// written out by mech_frame_references.py).",
        "Main = {",
    ]
    depth = {None: 0}
    opened = []
    for path, owner, pos, angles in FRAMES:
        while opened and opened[-1] != owner:
            opened.pop()
            lines.append("  " * (len(opened) + 1) + "};")
        indent = "  " * (len(opened) + 1)
        name = path.split(".")[-1]
        cls = "VynFixedRefFrame" if owner is None else "VynRefNode"
        lines.append(f"{indent}{cls} {name} = {{")
        key_pos, key_rot = ("Origin", "Axes") if owner is None else ("sRel", "ARel")
        lines.append(f"{indent}  {key_pos} = {vec_text(pos)};")
        if angles is not None:
            lines.append(f"{indent}  {key_rot} = {matrix_text(rotation(angles).as_matrix())};")
        opened.append(path)
    while opened:
        opened.pop()
        lines.append("  " * (len(opened) + 1) + "};")
    lines.append("};")
    return "\n".join(lines) + "\n"


def poses():
    out = {}
    for path, owner, pos, angles in FRAMES:
        rel = rotation(angles)
        if owner is None:
            out[path] = (np.array(pos), rel)
        else:
            r0, R0 = out[owner]
            out[path] = (r0 + R0.apply(pos), R0 * rel)
    return out


def main():
    text = model_text()
    for target in ("models/mech_frames.vyn", "../console/program/script/mechframes.vyn"):
        with open(target, "w") as f:
            f.write(text)
    with open("MechFrameReferences.inc", "w") as f:
        f.write("// Written by mech_frame_references.py; do not edit.\n")
        f.write("// {path, r, Axes row by row, Euler parameters (e0 first)}\n")
        for path, (r, R) in poses().items():
            x, y, z, w = R.as_quat()
            e = [w, x, y, z]
            f.write("{\"%s\",\n {%s},\n {%s},\n {%s}},\n" % (
                path, ", ".join(repr(float(v)) for v in r),
                ", ".join(repr(float(v)) for v in R.as_matrix().ravel()),
                ", ".join(repr(float(v)) for v in e)))


if __name__ == "__main__":
    main()
