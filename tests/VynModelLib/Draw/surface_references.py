#!/usr/bin/python3
"""Fixtures and NumPy references of the surface-drawing tests.

Writes three small ASCII STL files into models/ (an off-centre
tetrahedron, a unit cube and an 80-triangle sphere, all facing outwards)
and SurfaceReferences.inc with:
- the exported vertices of every "Export surface" case: the file's
  facets scaled by ScaleXYZ, mapped by the linear transform, turned and
  moved by the frame for global exports, then scaled uniformly;
- the corner normals of the cube and the sphere creased at angle 0 and at
  the default angle 0.523: the angle-weighted sum of the face normals of
  the triangles around the corner's vertex reachable across edges bent
  less than the angle.
Run with /usr/bin/python3 from this folder.
"""
import numpy as np

HERE = __file__.rsplit("/", 1)[0] if "/" in __file__ else "."


def write_stl(path, name, facets):
    with open(path, "w") as f:
        f.write(f"solid {name}\n")
        for tri in facets:
            n = np.cross(tri[1] - tri[0], tri[2] - tri[0])
            n = n / np.linalg.norm(n)
            f.write("facet normal %.17g %.17g %.17g\n  outer loop\n" % tuple(n))
            for v in tri:
                f.write("    vertex %.17g %.17g %.17g\n" % tuple(v))
            f.write("  endloop\nendfacet\n")
        f.write(f"endsolid {name}\n")


def signed_volume(facets):
    return sum(np.dot(t[0], np.cross(t[1], t[2])) for t in facets) / 6.0


def tetra():
    a = np.array([0.1, 0.2, 0.3])
    b, c, d = a + [1, 0, 0], a + [0, 2, 0], a + [0, 0, 3]
    facets = [np.array(f) for f in ([a, c, b], [a, b, d], [a, d, c], [b, c, d])]
    assert signed_volume(facets) > 0
    return facets


def cube():
    corners = np.array([[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)])
    quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    facets = []
    for q in quads:
        p = corners[list(q)]
        for tri in ([p[0], p[1], p[2]], [p[0], p[2], p[3]]):
            t = np.array(tri)
            n = np.cross(t[1] - t[0], t[2] - t[0])
            if np.dot(n, t.mean(axis=0)) < 0:
                t = t[[0, 2, 1]]
            facets.append(t)
    assert signed_volume(facets) > 0
    return facets


def sphere():
    t = (1 + 5 ** 0.5) / 2
    v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
         (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    v = [np.array(p) / np.linalg.norm(p) for p in v]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11),
             (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    facets = []
    for a, b, c in faces:
        pa, pb, pc = v[a], v[b], v[c]
        ab, bc, ca = [(p + q) / np.linalg.norm(p + q) for p, q in ((pa, pb), (pb, pc), (pc, pa))]
        for tri in ([pa, ab, ca], [pb, bc, ab], [pc, ca, bc], [ab, bc, ca]):
            t = np.array(tri)
            if np.dot(np.cross(t[1] - t[0], t[2] - t[0]), t.mean(axis=0)) < 0:
                t = t[[0, 2, 1]]
            facets.append(t)
    assert len(facets) == 80 and signed_volume(facets) > 0
    return facets


def reread(path):
    """The facets as the file holds them (the numbers as printed)."""
    facets, current = [], []
    for line in open(path):
        words = line.split()
        if words and words[0] == "vertex":
            current.append([float(w) for w in words[1:4]])
            if len(current) == 3:
                facets.append(np.array(current))
                current = []
    return facets


def corner_normals(facets, angle):
    key = lambda p: tuple(p)
    normals = [np.cross(t[1] - t[0], t[2] - t[0]) for t in facets]
    normals = [n / np.linalg.norm(n) for n in normals]
    edges = {}
    for i, t in enumerate(facets):
        for k in range(3):
            e = frozenset((key(t[k]), key(t[(k + 1) % 3])))
            edges.setdefault(e, []).append(i)

    def neighbours(i):
        t = facets[i]
        for k in range(3):
            for j in edges[frozenset((key(t[k]), key(t[(k + 1) % 3])))]:
                if j != i:
                    yield j

    out = []
    for i, t in enumerate(facets):
        for k in range(3):
            v = key(t[k])
            fan, work = [i], [i]
            while work:
                a = work.pop()
                for b in neighbours(a):
                    bent = np.arccos(np.clip(np.dot(normals[a], normals[b]), -1, 1))
                    if b in fan or not bent < angle or v not in [key(p) for p in facets[b]]:
                        continue
                    fan.append(b)
                    work.append(b)
            n = np.zeros(3)
            for s in fan:
                ts = facets[s]
                c = [key(p) for p in ts].index(v)
                u = ts[(c + 1) % 3] - ts[c]
                w = ts[(c + 2) % 3] - ts[c]
                n += np.arccos(np.clip(np.dot(u / np.linalg.norm(u), w / np.linalg.norm(w)), -1, 1)) * normals[s]
            out.append(n / np.linalg.norm(n))
    return np.array(out)


def export_cases(facets):
    scale_xyz = np.array([1.0, 2.0, 0.5])
    scale_mat = np.array([[1.0, 0.2, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.5]])
    offset = np.array([0.5, 0.0, 0.0])
    turn = np.array([[0.0, -1.0, 0.0], [1.0, 0.0, 0.0], [0.0, 0.0, 1.0]])
    lift = np.array([0.0, 0.0, 1.0])
    bent = lambda p: scale_mat @ (p * scale_xyz + offset)
    cases = [
        ("local, scale 0.001", lambda p: 0.001 * bent(p)),
        ("local, scale -2 given", lambda p: -2.0 * bent(p)),
        ("local, -2 typed", lambda p: 2.0 * bent(p)),
        ("global, lifted, scale 1000", lambda p: 1000.0 * (bent(p) + lift)),
        ("global, turned and lifted", lambda p: turn @ bent(p) + lift),
        ("identity drawing", lambda p: p),
    ]
    return [(name, [np.array([f(p) for p in t]) for t in facets]) for name, f in cases]


def array_text(values):
    return ", ".join("%.17g" % x for x in values)


def main():
    write_stl(f"{HERE}/models/surf_tetra.stl", "tetra", tetra())
    write_stl(f"{HERE}/models/surf_cube.stl", "cube", cube())
    write_stl(f"{HERE}/models/surf_sphere.stl", "sphere", sphere())
    lines = ["// Written by surface_references.py; do not edit.", "", "#ifdef SURF_EXPORT_CASES"]
    for name, facets in export_cases(reread(f"{HERE}/models/surf_tetra.stl")):
        flat = np.concatenate([t.ravel() for t in facets])
        lines.append('{"%s", %.17g, {%s}},' % (name, abs(signed_volume(facets)), array_text(flat)))
    lines.append("#endif")
    for shape in ("cube", "sphere"):
        facets = reread(f"{HERE}/models/surf_{shape}.stl")
        for label, angle in (("0", 0.0), ("523", 0.523)):
            lines.append(f"#ifdef SURF_NORMALS_{shape.upper()}_{label}")
            lines.append(array_text(corner_normals(facets, angle).ravel()))
            lines.append("#endif")
    open(f"{HERE}/SurfaceReferences.inc", "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
