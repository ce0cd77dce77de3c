#!/usr/bin/python3
"""Checks the golden STL files of STLWriterTest.cpp with two outside readers.

numpy-stl (python3-stl) must read every file to the expected facets (the
binary files to float precision), and admesh must take each one with its
four facets and the type it was written in. Run by hand after the golden
files change; prints "golden files ok".
"""
import os
import re
import subprocess

import numpy as np
from stl import mesh

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
TETRA = np.array([
    [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
    [[0, 0, 0], [1, 0, 0], [0, 0, 1.5]],
    [[0, 0, 0], [0, 0, 1.5], [0, 1, 0]],
    [[1, 0, 0], [0, 1, 0], [0, 0, 1.5]],
], dtype=float)
# Mirrored in x, each facet's corners listed in reverse to keep its winding.
MIRRORED = (TETRA * [-1, 1, 1])[:, ::-1, :]


def outward(facets):
    """Every facet's right-hand normal points away from the centroid."""
    centre = facets.reshape(-1, 3).mean(axis=0)
    n = np.cross(facets[:, 1] - facets[:, 0], facets[:, 2] - facets[:, 0])
    return np.all(np.einsum("ij,ij->i", n, facets.mean(axis=1) - centre) > 0)


def main():
    assert outward(TETRA) and outward(MIRRORED)
    for name, expected, binary in [("tetra_ascii.stl", TETRA, False), ("tetra_binary.stl", TETRA, True),
                                   ("tetra_mirrored_ascii.stl", MIRRORED, False),
                                   ("tetra_mirrored_binary.stl", MIRRORED, True)]:
        path = os.path.join(HERE, name)
        read = mesh.Mesh.from_file(path, calculate_normals=False)  # the normals as written
        got = read.vectors.astype(float)
        tolerance = 1e-7 if binary else 1e-12
        assert np.allclose(got, expected, atol=tolerance, rtol=0), name
        n = np.cross(expected[:, 1] - expected[:, 0], expected[:, 2] - expected[:, 0])
        n /= np.linalg.norm(n, axis=1)[:, None]
        assert np.allclose(read.normals.astype(float), n, atol=1e-6, rtol=0), name
        out = subprocess.run(["admesh", path], capture_output=True, text=True).stdout
        kind = re.search(r"File type\s*:\s*(\w+)", out).group(1)
        facets = int(re.search(r"Number of facets\s*:\s*(\d+)", out).group(1))
        assert (kind, facets) == ("Binary" if binary else "ASCII", 4), (name, kind, facets)
        assert "Facets reversed       :     0" in out, name
    print("golden files ok")


if __name__ == "__main__":
    main()
