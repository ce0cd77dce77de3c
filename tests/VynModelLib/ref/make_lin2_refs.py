#!/usr/bin/python3
"""Writes models/lin2_random.vyn and Lin2References.inc: landmark sets drawn
with a fixed seed, registered by VTK's own vtkLandmarkTransform (python3-vtk9)
in the three modes. Noisy sets expect VTK's matrix; exact images of a rigid,
similarity or affine map expect the generating matrix. Run once from this
folder with /usr/bin/python3; the outputs are kept as source."""
import numpy as np
import vtk
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(82)
MODES = [("VTK_LANDMARK_RIGIDBODY", 6), ("VTK_LANDMARK_SIMILARITY", 7), ("VTK_LANDMARK_AFFINE", 12)]


def generator(mode):
    R = Rotation.random(random_state=rng).as_matrix()
    if mode == 7:
        R = rng.uniform(0.5, 2.0) * R
    if mode == 12:
        R = R @ np.diag(rng.uniform(0.5, 2.0, 3)) + 0.2 * rng.standard_normal((3, 3))
    M = np.eye(4)
    M[:3, :3] = R
    M[:3, 3] = rng.uniform(-3.0, 3.0, 3)
    return M


def vtk_matrix(p0, p1, mode):
    t = vtk.vtkLandmarkTransform()
    t.SetMode(mode)
    s, d = vtk.vtkPoints(), vtk.vtkPoints()
    s.SetDataTypeToDouble()
    d.SetDataTypeToDouble()
    for a, b in zip(p0, p1):
        s.InsertNextPoint(*a)
        d.InsertNextPoint(*b)
    t.SetSourceLandmarks(s)
    t.SetTargetLandmarks(d)
    t.Update()
    m = t.GetMatrix()
    return np.array([[m.GetElement(i, j) for j in range(4)] for i in range(4)])


def fmt(v):
    return repr(float(v))


def matrix_text(a):
    return "{" + ", ".join("{" + ", ".join(fmt(x) for x in row) + "}" for row in a) + "}"


model = ["// Written by ref/make_lin2_refs.py: random landmark sets in the three",
         "// registration modes; Lin2References.inc holds the expected matrices.", "Main = {"]
refs = ["// Written by ref/make_lin2_refs.py. Per transform of models/lin2_random.vyn:",
        "// its name and the expected TransformationMatrix, row by row.",
        "struct ALin2Reference {", "  const char* name;", "  double matrix[16];", "};",
        "const ALin2Reference kLin2References[] = {"]
for name, mode in MODES:
    for kind in ("Noisy", "Exact"):
        n = int(rng.integers(6, 12))
        p0 = rng.uniform(-1.0, 1.0, (n, 3))
        M = generator(mode)
        p1 = p0 @ M[:3, :3].T + M[:3, 3]
        if kind == "Noisy":
            p1 = p1 + 0.05 * rng.standard_normal(p1.shape)
            expected = vtk_matrix(p0, p1, mode)
        else:
            expected = M
        tname = f"{kind}{mode}"
        model += [f"  VynFunTransform3DLin2 {tname} = {{", f"    Mode = {name};",
                  f"    Points0 = {matrix_text(p0)};", f"    Points1 = {matrix_text(p1)};", "  };"]
        refs.append(f'    {{"{tname}", {{' + ", ".join(fmt(x) for x in expected.ravel()) + "}},")
model.append("};")
refs.append("};")
open("../models/lin2_random.vyn", "w").write("\n".join(model) + "\n")
open("../Lin2References.inc", "w").write("\n".join(refs) + "\n")
