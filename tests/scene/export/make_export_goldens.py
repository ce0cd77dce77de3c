#!/usr/bin/python3
"""Writes the geometry export fixtures: cases.txt (each case's geometry and
arguments, read by GeometryExportTest.cpp) and, per case, the expected
VRML 2.0 text <case>.wrl and X3D text <case>.x3d, written here from the
written rules of the two formats with printf's %g (a new stream's six
significant digits). Run once; the output is committed, so the tests need
no Python. check_export.py then imports the expected texts with VTK and
validates the X3D texts with xmllint.
"""
import math
import pathlib

import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
GL_LINES, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN = 1, 4, 5, 6


def f32(a):
    return np.asarray(a, dtype=np.float32)


def g(x):
    return "%g" % float(x)


def case(name, vertices, normals, sets, colour=(0.8, 0.2, 0.2), transparency=0.0, rotation=(1, 0, 0, 0),
         scale=(1, 1, 1), position=(0, 0, 0), transform=None, owner="Main.Drawing"):
    return dict(name=name, vertices=f32(vertices).reshape(-1, 3),
                normals=None if normals is None else f32(normals).reshape(-1, 3), sets=sets, colour=colour,
                transparency=transparency, rotation=rotation, scale=scale, position=position, transform=transform,
                owner=owner)


def set_indices(s):
    kind, mode, data = s
    if kind == "elements":
        return list(data)
    first, count = data
    return list(range(first, first + count))


def triangles(c, order):
    """Triangles in the writer's order: "vrml", "x3d" or "x3d-mirrored";
    each (a, b, c, strip). Those naming a vertex beyond the array are left
    out and counted."""
    n = len(c["vertices"])
    out, dropped = [], 0
    for s in c["sets"]:
        mode, i = s[1], set_indices(s)
        m = len(i)
        tris = []
        if mode == GL_TRIANGLES:
            for k in range(0, m - 2, 3):
                t = (i[k], i[k + 1], i[k + 2])
                tris.append((t[::-1] if order == "x3d-mirrored" else t, False))
        elif mode == GL_TRIANGLE_STRIP:
            for k in range(m - 2):
                a, b, d = i[k], i[k + 1], i[k + 2]
                if order == "vrml":
                    t = (a, b, d)
                elif order == "x3d":
                    # OpenGL's front faces: every other triangle turns round.
                    t = (a, b, d) if k % 2 == 0 else (b, a, d)
                else:
                    t = (d, b, a) if k % 2 == 0 else (d, a, b)
                tris.append((t, True))
        elif mode == GL_TRIANGLE_FAN:
            for k in range(2, m):
                t = (i[0], i[k - 1], i[k])
                tris.append((t[::-1] if order == "x3d-mirrored" else t, False))
        for t, strip in tris:
            if max(t) >= n:
                dropped += 1
            else:
                out.append((t, strip))
    return out, dropped


def pose(c):
    q = c["rotation"]
    s = math.sqrt(q[1] ** 2 + q[2] ** 2 + q[3] ** 2)
    angle = 2 * math.atan2(s, q[0])
    axis = (0.0, 0.0, 1.0) if s == 0 else (q[1] / s, q[2] / s, q[3] / s)
    t = c["transform"] if c["transform"] is not None else c["position"]
    return axis, angle, c["scale"], t


def has_normals(c):
    n = len(c["vertices"])
    return n == 0 or (c["normals"] is not None and len(c["normals"]) >= n)


def vrml(c):
    axis, angle, scale, t = pose(c)
    L = ["Transform {", "center 0.000000 0.000000 0.000000",
         "rotation " + " ".join(g(v) for v in (*axis, angle)), "scale " + " ".join(g(v) for v in scale),
         "scaleOrientation 0.000000 0.000000 1.000000 0.000000", "translation " + " ".join(g(v) for v in t),
         "children [", "Shape {", "geometry IndexedFaceSet {", "coord Coordinate { point ["]
    L += [" ".join(g(v) for v in p) + "," for p in c["vertices"]]
    L.append("] }")
    if has_normals(c):
        L.append("normal Normal{ vector [")
        L += [" ".join(g(v) for v in p) + "," for p in c["normals"][:len(c["vertices"])]] if len(c["vertices"]) else []
        L.append("] }")
    L += ["color Color{ color [", " ".join(g(v) for v in c["colour"]), "] }"]
    tris, _ = triangles(c, "vrml")
    lines = ["%d, %d, %d, -1," % t for t, _ in tris]
    L += ["coordIndex ["] + lines + ["]"]
    if has_normals(c):
        L += ["normalIndex ["] + lines + ["]"]
    L += ["colorIndex ["] + ["0, 0, 0, -1,"] * len(tris) + ["]"]
    L += ["ccw TRUE", "solid FALSE", "}", "appearance Appearance {", "material Material {",
          "ambientIntensity 0.125000", "diffuseColor " + " ".join(g(v) for v in c["colour"]),
          "emissiveColor 0.000000 0.000000 0.000000", "shininess 0.006250",
          "specularColor 0.300000 0.300000 0.300000", "transparency " + g(c["transparency"]), "}", "}", "}", "]}"]
    return "".join(line + "\n" for line in L)


def x3d(c):
    axis, angle, scale, t = pose(c)
    order = "x3d-mirrored" if scale[0] * scale[1] * scale[2] < 0 else "x3d"
    tris, _ = triangles(c, order)
    out = ("<Transform center='0.0000 0.0000 0.0000' rotation='%s' scale='%s' translation='%s'>\n"
           % (" ".join(g(v) for v in (*axis, angle)), " ".join(g(v) for v in scale), " ".join(g(v) for v in t)))
    out += "<Shape>\n<Appearance>\n<Material diffuseColor='%s'/>\n</Appearance>\n" % " ".join(
        g(v) for v in c["colour"])
    out += "<IndexedFaceSet convex='false' solid='true' coordIndex='"
    out += "".join("%d %d %d -1 " % tri + ("\n" if strip else "") for tri, strip in tris)
    if has_normals(c):
        out += "' normalIndex='" + "".join("%d %d %d -1 \n" % tri for tri, _ in tris)
    out += "'>\n<Coordinate point='" + "".join(g(v) + " " for p in c["vertices"] for v in p) + "'/>\n"
    if has_normals(c):
        out += "<Normal vector='" + "".join(
            "".join(g(v) + " " for v in p) + "\n" for p in c["normals"][:len(c["vertices"])]) + "'/>\n"
    out += "</IndexedFaceSet>\n</Shape>\n</Transform>\n"
    return out


def describe(c):
    L = ["case " + c["name"], "owner " + c["owner"], "colour " + " ".join(repr(float(v)) for v in c["colour"]),
         "transparency " + repr(float(c["transparency"])),
         "rotation " + " ".join(repr(float(v)) for v in c["rotation"]),
         "scale " + " ".join(repr(float(v)) for v in c["scale"]),
         "position " + " ".join(repr(float(v)) for v in c["position"])]
    if c["transform"] is not None:
        L.append("transform " + " ".join(repr(float(v)) for v in c["transform"]))
    L.append("vertices %d" % len(c["vertices"]))
    L += [" ".join("%.9g" % v for v in p) for p in c["vertices"]]
    if c["normals"] is not None:
        L.append("normals %d" % len(c["normals"]))
        L += [" ".join("%.9g" % v for v in p) for p in c["normals"]]
    for kind, mode, data in c["sets"]:
        L.append("%s %d " % (kind, mode) + " ".join(str(v) for v in data))
    _, dropped = triangles(c, "vrml")
    L += ["dropped %d" % dropped, "end"]
    return "".join(line + "\n" for line in L)


def cases():
    rng = np.random.default_rng(94)
    square = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    up = [(0, 0, 1)] * 4
    two = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (0, 1, 1)]
    two_n = [(0, 0, 1)] * 3 + [(0, 0, -1)] * 3
    zig = [(0.1 * k, 0.25 * (k % 2), 0.0) for k in range(6)]
    zig_n = [(0, 0, 1)] * 6
    rim = [(0, 0, 0)] + [(math.cos(a), math.sin(a), 0.2) for a in np.linspace(0, math.pi, 5)]
    rim_n = [(0, 0, 1)] * 6
    half = math.sqrt(0.5)
    turn60y = (math.cos(math.pi / 6), 0.0, math.sin(math.pi / 6), 0.0)
    yield case("triangles", two, two_n, [("elements", GL_TRIANGLES, range(6))], rotation=turn60y,
               position=(0.5, -1, 2))
    yield case("strip", zig, zig_n, [("elements", GL_TRIANGLE_STRIP, range(6))], colour=(0.1, 0.6, 0.3),
               transparency=0.25, rotation=(half, half, 0.0, 0.0), scale=(2, 1, 0.5))
    yield case("fan", rim, rim_n, [("elements", GL_TRIANGLE_FAN, range(6))], colour=(0.5546875, 0.1015625, 0.1171875),
               rotation=(0.5, 0.5, 0.5, 0.5), position=(-3, 0.125, 7))
    yield case("mirrored", zig + rim, zig_n + rim_n,
               [("elements", GL_TRIANGLES, [0, 1, 2]), ("elements", GL_TRIANGLE_STRIP, range(6)),
                ("elements", GL_TRIANGLE_FAN, range(6, 12))], scale=(-1, 1, 1), position=(1, 2, 3))
    yield case("identity", square, up, [("elements", GL_TRIANGLES, [0, 1, 2, 0, 2, 3])], rotation=(1, 0, 0, 0))
    yield case("empty", [], [], [], colour=(1, 1, 1))
    yield case("lines_and_arrays", two, two_n,
               [("elements", GL_LINES, [0, 1, 1, 2]), ("arrays", GL_TRIANGLES, (0, 6))], position=(0, 0, -1))
    yield case("bad_index", square, up,
               [("elements", GL_TRIANGLES, [0, 1, 2, 0, 1, 9]), ("elements", GL_TRIANGLE_STRIP, [0, 1, 2, 7])],
               owner="Main.Model.Box.Drw")
    yield case("transform", square, up, [("elements", GL_TRIANGLE_FAN, [0, 1, 2, 3])], position=(9, 9, 9),
               transform=(3, 4, 5))
    yield case("no_normals", square, None, [("elements", GL_TRIANGLES, [0, 1, 2, 2, 3, 0])])
    # Long enough that the writers hand the text over in several chunks.
    n = 1000
    big = rng.normal(size=(n, 3)) * [0.3, 0.2, 0.9]
    big_n = rng.normal(size=(n, 3))
    big_n /= np.linalg.norm(big_n, axis=1)[:, None]
    yield case("large", big, big_n, [("elements", GL_TRIANGLE_STRIP, range(n))], rotation=turn60y,
               scale=(0.001, 0.001, 0.001))


def main():
    with open(HERE / "cases.txt", "w") as out:
        out.write("# Written by make_export_goldens.py.\n")
        for c in cases():
            out.write(describe(c))
            (HERE / (c["name"] + ".wrl")).write_text(vrml(c))
            (HERE / (c["name"] + ".x3d")).write_text(x3d(c))


if __name__ == "__main__":
    main()
