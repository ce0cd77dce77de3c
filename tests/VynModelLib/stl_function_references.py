#!/usr/bin/python3
"""Fixtures and reference figures of the surface-file functions and of the
surface-based morph, for SurfFunctionTest.cpp and TransformSTLTest.cpp.

Run once with Debian's python3-numpy, python3-scipy, python3-vtk9 and
python3-stl (numpy-stl); the public files are read at $OSMIRA_REALDATA/stl
when that folder exists. Writes, beside this script:
- models/stlfun/*.stl: a once-subdivided icosahedron (ASCII), the same mesh
  bent by a smooth map (binary, same facet order), and two pyramids of 10
  and 11 vertices (ASCII). Every coordinate is a multiple of 1/1024, so the
  ASCII text, float32 and double all hold the same number.
- SurfFunctionReferences.inc: per file, the point counts of VTK's
  vtkSTLReader with merging on and off, and sample points: with merging off
  point 3k + v as numpy-stl reads facet k's corner v, with merging on as VTK
  gives it.
- TransformSTLReferences.inc: the landmarks the morph icosa -> icosa_bent
  takes with vertex-to-vertex matching and 14 landmarks (every third vertex
  in order of first appearance), query points, and SciPy's RBFInterpolator
  (kernel cubic r^3, degree 1) through those landmarks at the queries.
"""
import os
import struct

import numpy as np
import vtk
from scipy.interpolate import RBFInterpolator
from stl import mesh as stlmesh

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "models", "stlfun")
GRID = 1024.0


def snap(a):
    return np.round(np.asarray(a, dtype=np.float64) * GRID) / GRID


def icosphere():
    t = (1.0 + 5.0 ** 0.5) / 2.0
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
         (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
         (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    verts = [np.array(p, dtype=float) / np.linalg.norm(p) for p in v]
    mid = {}

    def middle(a, b):
        key = (min(a, b), max(a, b))
        if key not in mid:
            p = verts[a] + verts[b]
            verts.append(p / np.linalg.norm(p))
            mid[key] = len(verts) - 1
        return mid[key]

    faces = []
    for a, b, c in f:
        ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
        faces += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    return snap(np.array(verts)), np.array(faces)


def bend(p):
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    return snap(np.stack([x + 0.1 * np.sin(2.0 * y), 1.1 * y + 0.05 * x * x, z + 0.08 * x * z], axis=1))


def pyramid(n, shift):
    """A fan pyramid: an (n-1)-gon ring around the z axis and an apex."""
    ring = [(np.cos(2 * np.pi * k / (n - 1)), np.sin(2 * np.pi * k / (n - 1)), 0.0) for k in range(n - 1)]
    verts = snap(np.array(ring + [(0.0, 0.0, 1.0)]) + np.array(shift))
    apex = n - 1
    faces = [(k, (k + 1) % (n - 1), apex) for k in range(n - 1)]
    faces += [(0, k + 1, k) for k in range(1, n - 2)]
    return verts, np.array(faces)


def normal(a, b, c):
    nrm = np.cross(b - a, c - a)
    return nrm / np.linalg.norm(nrm)


def write_ascii(path, verts, faces):
    with open(path, "w", newline="\n") as f:
        f.write("solid fixture\n")
        for a, b, c in faces:
            n = normal(verts[a], verts[b], verts[c])
            f.write("  facet normal %r %r %r\n    outer loop\n" % tuple(float(x) for x in n))
            for i in (a, b, c):
                f.write("      vertex %r %r %r\n" % tuple(float(x) for x in verts[i]))
            f.write("    endloop\n  endfacet\n")
        f.write("endsolid fixture\n")


def write_binary(path, verts, faces):
    with open(path, "wb") as f:
        f.write(b"binary fixture".ljust(80, b" "))
        f.write(struct.pack("<I", len(faces)))
        for a, b, c in faces:
            n = normal(verts[a], verts[b], verts[c])
            f.write(struct.pack("<12fH", *n, *verts[a], *verts[b], *verts[c], 0))


def vtk_points(path, merge):
    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    reader.SetMerging(1 if merge else 0)
    reader.Update()
    out = reader.GetOutput()
    return np.array([out.GetPoint(i) for i in range(out.GetNumberOfPoints())]).reshape(-1, 3)


def c_double(x):
    return repr(float(x))


def file_rows(name, path):
    merged = vtk_points(path, True)
    plain = vtk_points(path, False)
    corners = None
    try:
        m = stlmesh.Mesh.from_file(path)
        corners = m.vectors.astype(np.float64).reshape(-1, 3)
    except Exception:  # numpy-stl refuses a few of the odd files
        corners = None
    if corners is not None and corners.shape == plain.shape:
        # The reference of the unmerged points is numpy-stl's corner list;
        # VTK must agree with it everywhere.
        assert np.array_equal(corners, plain), name
        plain_source = corners
    else:
        plain_source = plain
    rows = []
    for merge, points in ((1, merged), (0, plain_source)):
        n = len(points)
        for i in sorted({0, n // 2, n - 1} if n else set()):
            rows.append("    {%d, %d, {%s, %s, %s}}," % ((merge, i) + tuple(c_double(x) for x in points[i])))
    return "  {\"%s\", %d, %d, %d, {\n%s\n  }}," % (name, len(merged), len(plain),
                                                  1 if corners is not None else 0, "\n".join(rows))


def first_appearance(verts, faces):
    """Vertices in the order a reader meets them, facet after facet."""
    order, seen = [], set()
    for f in faces:
        for i in f:
            if i not in seen:
                seen.add(i)
                order.append(i)
    return verts[order]


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    verts, faces = icosphere()
    bent = bend(verts)
    write_ascii(os.path.join(FIXTURES, "icosa.stl"), verts, faces)
    write_binary(os.path.join(FIXTURES, "icosa_bent.stl"), bent, faces)
    for n, shift in ((10, (0.0, 0.0, 0.0)), (11, (3.0, 0.0, 0.0))):
        v, f = pyramid(n, shift)
        write_ascii(os.path.join(FIXTURES, "pyramid%d.stl" % n), v, f)

    entries = []
    for name in ("icosa.stl", "icosa_bent.stl", "pyramid10.stl", "pyramid11.stl"):
        entries.append(file_rows("stlfun/" + name, os.path.join(FIXTURES, name)))
    real = os.path.join(os.environ.get("OSMIRA_REALDATA", "/work/shared/realdata"), "stl")
    real_entries = []
    if os.path.isdir(real):
        for name in sorted(os.listdir(real)):
            if name.lower().endswith(".stl"):
                real_entries.append(file_rows(name, os.path.join(real, name)))
    with open(os.path.join(HERE, "SurfFunctionReferences.inc"), "w") as out:
        out.write("// Written by stl_function_references.py; do not edit.\n")
        out.write("// {file, points merged, points unmerged, numpy-stl read it, {{merge, index, point}...}}\n")
        out.write("const ASTLFileReference kFixtureFiles[] = {\n%s\n};\n" % "\n".join(entries))
        out.write("const ASTLFileReference kRealFiles[] = {\n%s\n};\n" % "\n".join(real_entries))

    # The morph: sources in first-appearance order, 14 landmarks, stride 3.
    src = first_appearance(verts, faces)
    dst = first_appearance(bent, faces)
    count = 14
    stride = len(src) // count
    x0 = src[stride * np.arange(count)]
    y0 = dst[stride * np.arange(count)]
    rng = np.random.default_rng(86)
    queries = snap(rng.uniform(-1.2, 1.2, size=(6, 3)))
    queries = np.vstack([queries, x0[:2]])
    expected = RBFInterpolator(x0, y0, kernel="cubic", degree=1, smoothing=0.0)(queries)
    with open(os.path.join(HERE, "TransformSTLReferences.inc"), "w") as out:
        out.write("// Written by stl_function_references.py; do not edit.\n")
        out.write("constexpr int kMorphLandmarks = %d;\nconstexpr int kMorphStride = %d;\n" % (count, stride))
        for label, arr in (("kMorphSources", x0), ("kMorphTargets", y0), ("kMorphQueries", queries),
                           ("kMorphExpected", expected)):
            out.write("const double %s[][3] = {\n" % label)
            for row in arr:
                out.write("    {%s},\n" % ", ".join(c_double(x) for x in row))
            out.write("};\n")


if __name__ == "__main__":
    main()
