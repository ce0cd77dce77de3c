#!/usr/bin/python3
"""Writes the STL fixtures of the STL geometry primitive's tests and what
the primitive must draw from them (expected.txt), computed here with NumPy
in single precision: vertices times the scale, in reverse order within each
triangle when the scale mirrors; normals divided by the scale, in both
formats; the normals mode's centroid lines. The facet counts of the
well-formed files of four facets are confirmed by admesh. Also writes ../export/
stl_export.wrl, the VRML text of tetra.stl as the primitive exports it,
which check_export.py compares with VTK's vtkSTLReader.

Run once; the output is committed, so the tests need neither Python nor
admesh.
"""
import pathlib
import re
import shutil
import struct
import subprocess
import sys

import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "export"))
import make_export_goldens as goldens  # noqa: E402

F = np.float32


def tetra():
    base = np.array([(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)], F) * F(0.5) + np.array([0.25, -0.5, 1.0], F)
    faces = [(0, 2, 1), (0, 1, 3), (0, 3, 2), (1, 2, 3)]
    corners = np.array([[base[i] for i in f] for f in faces], F)
    normals = []
    for a, b, c in corners.astype(float):
        n = np.cross(b - a, c - a)
        normals.append(n / np.linalg.norm(n))
    return corners, np.array(normals, F)


def ascii_text(corners, normals, upper=False, name="fixture"):
    lines = ["solid " + name]
    for tri, n in zip(corners, normals):
        lines.append("  facet normal %.9g %.9g %.9g" % tuple(n))
        lines.append("    outer loop")
        lines += ["      vertex %.9g %.9g %.9g" % tuple(v) for v in tri]
        lines.append("    endloop")
        lines.append("  endfacet")
    lines.append("endsolid " + name)
    text = "\n".join(lines) + "\n"
    return text.upper() if upper else text


def binary_bytes(corners, normals, declared=None):
    out = bytearray(b"binary fixture".ljust(80, b" "))
    out += struct.pack("<I", len(corners) if declared is None else declared)
    for tri, n in zip(corners, normals):
        out += struct.pack("<3f", *n) + struct.pack("<9f", *tri.reshape(-1)) + b"\0\0"
    return bytes(out)


def surface(corners, normals, scale):
    s = np.array(scale, F)
    mirrored = np.prod(np.array(scale, float)) < 0
    vertices, vnormals = [], []
    for tri, n in zip(corners, normals):
        order = tri[::-1] if mirrored else tri
        for v in order:
            vertices.append(s * v)
            vnormals.append(n / s)
    return np.array(vertices, F).reshape(-1, 3), np.array(vnormals, F).reshape(-1, 3)


def normal_lines(corners, normals, scale):
    s = np.array(scale, F)
    out = []
    for tri, n in zip(corners, normals):
        m = (tri[0] + tri[1] + tri[2]) / F(3)
        out += [m * s, (m + F(0.003) * n) * s]
    return np.array(out, F).reshape(-1, 3)


def admesh_count(path):
    if not shutil.which("admesh"):
        sys.exit("admesh is needed to confirm the facet counts")
    report = subprocess.run(["admesh", str(path)], capture_output=True, text=True).stdout
    found = re.search(r"Number of facets\s*:\s*(\d+)", report)
    return int(found.group(1)) if found else None


def block(name, array):
    return ["%s %d" % (name, len(array))] + [" ".join("%.9g" % v for v in p) for p in array]


def main():
    corners, normals = tetra()
    # A facet whose centroid is (1, 0, 0), with normal (0, 0, 1).
    centroid = np.array([[(1, -1, 0), (2, 1, 0), (0, 0, 0)]], F)
    up = np.array([(0, 0, 1)], F)
    files = {
        "tetra.stl": ascii_text(corners, normals).encode(),
        "tetra_bin.stl": binary_bytes(corners, normals),
        "tetra_upper.stl": ascii_text(corners, normals, upper=True).encode(),
        "centroid.stl": ascii_text(centroid, up).encode(),
        "one_facet.stl": ascii_text(corners[:1], normals[:1]).encode(),
        "short_bin.stl": binary_bytes(np.repeat(corners, 3, axis=0)[:9], np.repeat(normals, 3, axis=0)[:9], 10),
        "huge_count_bin.stl": binary_bytes(corners[:1], normals[:1], 0xFFFFFFFF),
    }
    for name, data in files.items():
        (HERE / name).write_bytes(data)
    counts = {"tetra.stl": 4, "tetra_bin.stl": 4, "tetra_upper.stl": 4, "centroid.stl": 1, "one_facet.stl": 1}
    # admesh (0.98) reads no file of fewer than four facets; the one-facet
    # files are checked by the readers' own tests only.
    for name, count in counts.items():
        if count < 4:
            continue
        found = admesh_count(HERE / name)
        if found != count:
            sys.exit("admesh finds %d facets in %s, not %d" % (found, name, count))

    lines = ["# Written by make_stl_fixtures.py: what the STL geometry primitive draws."]
    surface_cases = [("tetra.stl", (1, 1, 1)), ("tetra_bin.stl", (1, 1, 1)), ("tetra.stl", (2, 3, 4)),
                     ("tetra_bin.stl", (2, 3, 4)), ("tetra.stl", (-1, 1, 1)), ("tetra_bin.stl", (-1, 1, 1)),
                     ("tetra_upper.stl", (1, 1, 1)), ("one_facet.stl", (2, 2, 2))]
    for name, scale in surface_cases:
        v, n = surface(corners[:counts[name]], normals[:counts[name]], scale)
        lines.append("case surface %s %s facets %d" % (name, " ".join(str(s) for s in scale), counts[name]))
        lines += block("vertices", v) + block("normals", n) + ["end"]
    for name, tri, nor, scale in [("centroid.stl", centroid, up, (1, 1, 1)), ("tetra.stl", corners, normals, (1, 2, 1)),
                                  ("tetra_upper.stl", corners[:0], normals[:0], (1, 1, 1))]:
        lines.append("case normals %s %s facets %d" % (name, " ".join(str(s) for s in scale), counts[name]))
        lines += block("vertices", normal_lines(tri, nor, scale)) + ["end"]
    (HERE / "expected.txt").write_text("\n".join(lines) + "\n")

    # The VRML text of tetra.stl drawn at scale 1 in colour (0.2, 0.4, 0.6),
    # opaque, at (0.5, 0, -1).
    v, n = surface(corners, normals, (1, 1, 1))
    c = goldens.case("stl_export", v, n, [("arrays", goldens.GL_TRIANGLES, (0, len(v)))], colour=(0.2, 0.4, 0.6),
                     position=(0.5, 0, -1))
    (HERE.parent / "export" / "stl_export.wrl").write_text(goldens.vrml(c))


if __name__ == "__main__":
    main()
