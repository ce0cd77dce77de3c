#!/usr/bin/python3
"""Reference figures of the public STL files, for SurfSTLRealDataTest.cpp.

Run once with the files at $OSMIRA_REALDATA/stl and Debian admesh installed;
writes SurfSTLReference.inc beside this script. Per file: admesh's original
facet count, its original count of disconnected facets and its degenerate
facets (-1 where admesh gives up on the file), the boundary edges (edges of
one facet only), the edges of more than two facets and the facets with two equal corners, both counted here
on the exact corner positions. For sphere_10cm_radius.stl also its centre
and the largest gap between the outer sphere and its facets.
"""
import glob
import os
import re
import struct
import subprocess
import sys

import numpy as np

SOURCES = {  # type (0 ASCII, 1 binary) and facets as SOURCES.md lists them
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
    """Original facets, original disconnected facets, degenerate facets, with
    exact edge matching only; None when admesh cannot read the file."""
    out = subprocess.run(["admesh", "--exact", path], capture_output=True, text=True).stdout
    facets = re.search(r"Number of facets\s*:\s*(\d+)", out)
    if not facets:
        return None
    disconnected = re.search(r"Total disconnected facets\s*:\s*(\d+)", out)
    degenerate = re.search(r"Degenerate facets\s*:\s*(\d+)", out)
    return int(facets.group(1)), int(disconnected.group(1)), int(degenerate.group(1))


def read_corners(path, binary):
    data = open(path, "rb").read()
    if binary:
        n = struct.unpack_from("<I", data, 80)[0]
        rec = np.frombuffer(data, dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", 9), ("a", "<u2")]),
                            count=n, offset=84)
        return rec["v"].astype(np.float64).reshape(-1, 3)
    words = re.findall(rb"^\s*vertex\s+(\S+)\s+(\S+)\s+(\S+)", data, re.I | re.M)
    return np.array([[float(w) for w in v] for v in words], dtype=np.float64)


def own_figures(corners):
    """Boundary edges, edges of more than two facets and facets with two
    equal corners, on exact positions."""
    _, inverse = np.unique(corners, axis=0, return_inverse=True)
    tris = inverse.reshape(-1, 3)
    collapsed = int(np.sum((tris[:, 0] == tris[:, 1]) | (tris[:, 1] == tris[:, 2]) | (tris[:, 0] == tris[:, 2])))
    edges = np.sort(np.vstack([tris[:, [0, 1]], tris[:, [1, 2]], tris[:, [2, 0]]]), axis=1)
    edges = edges[edges[:, 0] != edges[:, 1]]
    _, counts = np.unique(edges, axis=0, return_counts=True)
    return int(np.sum(counts == 1)), int(np.sum(counts > 2)), collapsed


def sphere_figures(corners):
    """Centre of the outer sphere (mean of the corners farthest from the
    mean) and the largest distance between it and the facets' planes."""
    centre = corners.mean(axis=0)
    radii = np.linalg.norm(corners - centre, axis=1)
    outer = radii > 0.05
    centre = corners[outer].mean(axis=0)
    tris = corners.reshape(-1, 3, 3)
    far = np.linalg.norm(tris.mean(axis=1) - centre, axis=1) > 0.05
    t = tris[far]
    normal = np.cross(t[:, 1] - t[:, 0], t[:, 2] - t[:, 0])
    normal /= np.linalg.norm(normal, axis=1)[:, None]
    plane = np.abs(np.einsum("ij,ij->i", normal, t[:, 0] - centre))
    radius = np.linalg.norm(corners[outer] - centre, axis=1)
    return centre, radius.min(), radius.max(), radius.max() - plane.min()


def main():
    root = os.path.join(os.environ.get("OSMIRA_REALDATA", "../shared/realdata"), "stl")
    rows = []
    sphere = None
    for path in sorted(glob.glob(os.path.join(root, "*"))):
        name = os.path.basename(path)
        kind, facets = SOURCES[name]
        corners = read_corners(path, kind == 1)
        boundary, shared, collapsed = own_figures(corners)
        figures = admesh_figures(path) or (facets, -1, -1)
        assert figures[0] == facets, (name, figures)
        rows.append(f'    {{"{name}", {facets}, {figures[1]}, {figures[2]}, {boundary}, {shared}, {collapsed}}},')
        if name == "sphere_10cm_radius.stl":
            sphere = sphere_figures(corners)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "SurfSTLReference.inc")
    with open(out, "w") as f:
        f.write("// Made by stl_surface_reference.py: name, facets, admesh disconnected facets,\n")
        f.write("// admesh degenerate facets (-1: admesh gives up), boundary edges, edges of more than two facets,\n")
        f.write("// facets with two equal corners.\n")
        f.write("\n".join(rows) + "\n")
        c, rmin, rmax, gap = sphere
        f.write(f"#define SPHERE_FILE_FIGURES {{{c[0]!r}, {c[1]!r}, {c[2]!r}}}, {rmin!r}, {rmax!r}, {gap!r}\n")
    print(open(out).read())


if __name__ == "__main__":
    sys.exit(main())
