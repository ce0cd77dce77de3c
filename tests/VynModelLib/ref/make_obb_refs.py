#!/usr/bin/python3
"""Writes OBBReferences.inc: random anisotropic point clouds (fixed seed),
their principal-axes boxes from VTK's own vtkOBBTree.ComputeOBB
(python3-vtk9), and the eight boundary points of each box scaled about its
centre by (1.5, 1.0, 2.0). Run once from this folder with /usr/bin/python3."""
import numpy as np
import vtk
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(166)
SCALE = np.array([1.5, 1.0, 2.0])


def obb(points):
    pts = vtk.vtkPoints()
    pts.SetDataTypeToDouble()
    for p in points:
        pts.InsertNextPoint(*p)
    corner, mx, md, mn, size = [0.0] * 3, [0.0] * 3, [0.0] * 3, [0.0] * 3, [0.0] * 3
    vtk.vtkOBBTree().ComputeOBB(pts, corner, mx, md, mn, size)
    return np.array(corner), [np.array(mx), np.array(md), np.array(mn)]


def boundary(corner, edges, scale):
    out = []
    for i in (0, 1):
        for j in (0, 1):
            for k in (0, 1):
                f = (i, j, k)
                out.append(corner + sum((0.5 * (1 - scale[a]) + scale[a] * f[a]) * edges[a] for a in range(3)))
    return np.array(out)


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.ravel(values)) + "}"


lines = ["// Written by ref/make_obb_refs.py (VTK's vtkOBBTree.ComputeOBB).",
         "// Per cloud: its 20 points, then the 8 boundary points of its",
         "// principal-axes box scaled by (1.5, 1.0, 2.0), in generator order.",
         "struct AOBBCloud {", "  double points[60];", "  double boundary[24];", "};",
         "const AOBBCloud kOBBClouds[] = {"]
for _ in range(3):
    R = Rotation.random(random_state=rng).as_matrix()
    local = rng.standard_normal((20, 3)) * np.array([3.0, 1.0, 0.3])
    points = local @ R.T + rng.uniform(-2.0, 2.0, 3)
    corner, edges = obb(points)
    lines.append("    {" + fmt(points) + ",")
    lines.append("     " + fmt(boundary(corner, edges, SCALE)) + "},")
lines.append("};")
open("../OBBReferences.inc", "w").write("\n".join(lines) + "\n")
