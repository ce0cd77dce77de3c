#!/usr/bin/python3
"""Writes Transf3DReferences.inc: frame-to-frame transforms of the fixture
models/transf3d.vyn at random segment poses, composed with SciPy's Rotation.
Run once from this folder; the output is kept as source."""
import numpy as np
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(20261215)

# The fixture's nodes: SN on S (with a relative rotation), TN on T.
SN_S = np.array([0.1, 0.2, 0.3])
SN_A = np.array([[0.36, 0.48, -0.8], [-0.8, 0.6, 0.0], [0.48, 0.64, 0.6]])
TN_S = np.array([-0.4, 0.25, 0.6])
P = np.array([[0.3, -0.2, 0.7], [1.1, 0.4, -0.5]])


def pose():
    r = rng.uniform(-2.0, 2.0, 3)
    q = Rotation.random(random_state=rng).as_quat()  # x, y, z, w
    return r, Rotation.from_quat(q), np.array([q[3], q[0], q[1], q[2]])


def node(r, rot, s, a):
    return r + rot.apply(s), rot * Rotation.from_matrix(a)


def between(p, src, dst, translation=True, rotation=True):
    (r1, R1), (r2, R2) = src, dst
    out = []
    for x in p:
        y = R1.apply(x) if rotation else x.copy()
        if translation:
            y = y + r1 - r2
        out.append(R2.inv().apply(y) if rotation else y)
    return np.array(out)


lines = ["// Written by ref/make_transf3d_refs.py (SciPy Rotation composition).",
         "// Per pose: the coordinates of S then T (r, Euler parameters), then the",
         "// expected values of SNToTN, SToGlobal, Across and SNToTNoRotation (2 x 3 each).",
         "struct ATransf3DPose {", "  double q[14];", "  double expected[4][6];", "};",
         "const ATransf3DPose kTransf3DPoses[] = {"]
for _ in range(3):
    rS, RS, eS = pose()
    rT, RT, eT = pose()
    sn = node(rS, RS, SN_S, SN_A)
    tn = node(rT, RT, TN_S, np.eye(3))
    glob = (np.zeros(3), Rotation.identity())
    values = [between(P, sn, tn), between(P, (rS, RS), glob), between(P, sn, tn),
              between(P, sn, (rT, RT), translation=True, rotation=False)]
    q = np.concatenate([rS, eS, rT, eT])
    lines.append("    {{" + ", ".join(repr(float(v)) for v in q) + "},")
    lines.append("     {" + ", ".join("{" + ", ".join(repr(float(v)) for v in val.ravel()) + "}" for val in values)
                 + "}},")
lines.append("};")
open("../Transf3DReferences.inc", "w").write("\n".join(lines) + "\n")
