#!/usr/bin/python3
"""Reference figures of the public STL files, for STLRealDataTest.cpp.

Run once with the files at $OSMIRA_REALDATA/stl (Debian admesh and
python3-vtk9 installed); writes STLReference.inc beside this script. The
type and facet count come from admesh, the distinct corner positions from a
parser of this script, open edges and total area from VTK on those corners.
"""
import glob
import os
import re
import struct
import subprocess
import sys

import numpy as np
import vtk
from vtk.util.numpy_support import numpy_to_vtk, numpy_to_vtkIdTypeArray


# Type (0 ASCII, 1 binary) and facet count as SOURCES.md lists them.
SOURCES = {
    "3DSMaxExport.STL": (1, 2000), "Moon_Chinese.stl": (0, 116), "Spider_ascii.stl": (0, 1368),
    "Spider_binary.stl": (1, 1368), "StarWithEmptyHeader.stl": (1, 68), "binary.stl": (1, 12),
    "block.stl": (0, 12), "numpy-stl_ascii_Cube.stl": (0, 12), "numpy-stl_ascii_HalfDonut.stl": (0, 288),
    "numpy-stl_ascii_Star.stl": (0, 68), "numpy-stl_binary_Cube.stl": (1, 12),
    "numpy-stl_binary_HalfDonut.stl": (1, 288), "numpy-stl_binary_Star.stl": (1, 68),
    "r_femur.stl": (1, 908), "r_patella.stl": (1, 140), "rear_case.stl": (1, 18808),
    "sphere_10cm_radius.stl": (0, 8704), "triangle_with_empty_solid.stl": (0, 1),
    "triangle_with_two_solids.stl": (0, 2),
}


def admesh_figures(path):
    """admesh's type and original facet count; None where admesh gives up
    (the binary HalfDonut one byte too long, the files of two solids)."""
    out = subprocess.run(["admesh", path], capture_output=True, text=True).stdout
    found = re.search(r"File type\s*:\s*(\w+)", out)
    if not found:
        return None
    kind = found.group(1)
    facets = int(re.search(r"Number of facets\s*:\s*(\d+)", out).group(1))
    return (0 if kind == "ASCII" else 1), facets


def read_corners(path, binary):
    data = open(path, "rb").read()
    if binary:
        n = struct.unpack_from("<I", data, 80)[0]
        rec = np.frombuffer(data, dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", 9), ("a", "<u2")]),
                            count=n, offset=84)
        return rec["v"].astype(np.float64).reshape(-1, 3)
    words = re.findall(rb"^\s*vertex\s+(\S+)\s+(\S+)\s+(\S+)", data, re.I | re.M)
    return np.array([[float(w) for w in v] for v in words], dtype=np.float64)


def vtk_figures(corners):
    points, inverse = np.unique(corners, axis=0, return_inverse=True)
    tris = inverse.reshape(-1, 3)
    poly = vtk.vtkPolyData()
    pts = vtk.vtkPoints()
    pts.SetData(numpy_to_vtk(points, deep=True))
    poly.SetPoints(pts)
    cells = np.hstack([np.full((len(tris), 1), 3), tris]).astype(np.int64).ravel()
    arr = vtk.vtkCellArray()
    arr.SetCells(len(tris), numpy_to_vtkIdTypeArray(cells, deep=True))
    poly.SetPolys(arr)
    edges = vtk.vtkFeatureEdges()
    edges.SetInputData(poly)
    edges.BoundaryEdgesOn()
    edges.FeatureEdgesOff()
    edges.NonManifoldEdgesOff()
    edges.ManifoldEdgesOff()
    edges.Update()
    mass = vtk.vtkMassProperties()
    mass.SetInputData(poly)
    mass.Update()
    return len(points), edges.GetOutput().GetNumberOfLines() > 0, mass.GetSurfaceArea()


def closest_pair_ok(points, corners):
    """No two distinct positions closer than the merge tolerance."""
    lo, hi = corners.min(axis=0), corners.max(axis=0)
    tol = 1e-4 * np.linalg.norm(hi - lo)
    cell = np.floor((points - lo) / tol).astype(np.int64)
    buckets = {}
    for i, c in enumerate(map(tuple, cell)):
        buckets.setdefault(c, []).append(i)
    for c, members in buckets.items():
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for j in buckets.get((c[0] + dx, c[1] + dy, c[2] + dz), []):
                        for i in members:
                            if i < j and np.linalg.norm(points[i] - points[j]) < tol:
                                return False
    return True


def main():
    root = os.path.join(os.environ.get("OSMIRA_REALDATA", "../shared/realdata"), "stl")
    rows = []
    for path in sorted(glob.glob(os.path.join(root, "*"))):
        name = os.path.basename(path)
        kind, facets = SOURCES[name]
        by_admesh = admesh_figures(path)
        assert by_admesh in (None, (kind, facets)), (name, by_admesh)
        if by_admesh is None:
            print(f"admesh cannot read {name}; SOURCES.md figures used", file=sys.stderr)
        corners = read_corners(path, kind == 1)
        assert len(corners) == 3 * facets, (name, len(corners), facets)
        distinct, is_open, area = vtk_figures(corners)
        assert closest_pair_ok(np.unique(corners, axis=0), corners), name
        rows.append(f'    {{"{name}", {kind}, {facets}, {distinct}, {str(is_open).lower()}, {area!r}}},')
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "STLReference.inc")
    with open(out, "w") as f:
        f.write("// Made by stl_reference.py: name, type, facets, distinct corners, open, total area.\n")
        f.write("\n".join(rows) + "\n")
    print("\n".join(rows))


if __name__ == "__main__":
    sys.exit(main())
