#!/usr/bin/python3
"""Checks the expected export texts of this folder with other readers.

For every case of cases.txt:
- VTK's vtkVRMLImporter reads <case>.wrl (inside the scene file's frame)
  and finds the case's triangles (those naming no vertex beyond the array),
  its vertices' bounds, its colour, its opacity (one minus the
  transparency) and its scale and translation; the rotation written is
  SciPy's rotation vector of the case's quaternion (VTK's importer does
  not apply rotations).
- <case>.x3d, wrapped in <X3D><Scene>, passes xmllint against
  x3d_subset.xsd; its triangles, read back here, equal the VRML import's,
  and its transform fields equal the VRML ones.
- stl_export.wrl, the VRML text of the STL fixture tetra.stl, holds the
  triangles and bounds that VTK's vtkSTLReader finds in the file.
- scene.wrl, the application's scene file of a model drawing
  tetra_bin.stl and one_facet.stl, imports as a whole file into one shape
  per drawing, in that order, each with the triangles and bounds that
  vtkSTLReader finds in its file.
Exits 77 (skipped) when VTK, NumPy or SciPy is missing.
"""
import pathlib
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    import numpy as np
    import vtk
    from scipy.spatial.transform import Rotation
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(77)

HERE = pathlib.Path(__file__).resolve().parent
FRAME_HEAD = "#VRML V2.0 utf8\nGroup {\nchildren [\n"
FRAME_TAIL = "] }\n"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def read_cases():
    cases, c = [], None
    lines = iter((HERE / "cases.txt").read_text().splitlines())
    for line in lines:
        if not line or line.startswith("#"):
            continue
        key, _, rest = line.partition(" ")
        values = rest.split()
        if key == "case":
            c = dict(name=rest, sets=[], normals=None, transform=None)
        elif key in ("colour", "rotation", "scale", "position", "transform"):
            c[key] = [float(v) for v in values]
        elif key == "transparency":
            c[key] = float(rest)
        elif key in ("vertices", "normals"):
            c[key] = np.array([[float(v) for v in next(lines).split()] for _ in range(int(rest))]).reshape(-1, 3)
        elif key in ("elements", "arrays"):
            mode, data = int(values[0]), [int(v) for v in values[1:]]
            c["sets"].append((mode, data if key == "elements" else list(range(data[0], data[0] + data[1]))))
        elif key == "end":
            cases.append(c)
    return cases


def expected_triangles(c):
    """Vertex index triples of every triangle, straight from the GL modes."""
    tris = []
    for mode, i in c["sets"]:
        if mode == 4:
            tris += [i[k:k + 3] for k in range(0, len(i) - 2, 3)]
        elif mode == 5:
            tris += [i[k:k + 3] for k in range(len(i) - 2)]
        elif mode == 6:
            tris += [[i[0], i[k - 1], i[k]] for k in range(2, len(i))]
    return [t for t in tris if max(t) < len(c["vertices"])]


def as_written(points):
    """Coordinates as the texts hold them: six significant digits, read back
    in single precision as VTK reads them."""
    return np.array([[np.float32(float("%g" % np.float32(x))) for x in p] for p in points]).reshape(-1, 3)


def key_of(points):
    """A triangle as the sorted tuple of its corners in single precision:
    winding and starting corner do not count."""
    return tuple(sorted(tuple(float(np.float32(x)) for x in p) for p in points))


def triangle_keys(points, tris):
    return sorted(key_of(points[list(t)]) for t in tris)


def import_vrml(text):
    with tempfile.NamedTemporaryFile("w", suffix=".wrl", delete=False) as f:
        f.write(FRAME_HEAD + text + FRAME_TAIL)
    importer = vtk.vtkVRMLImporter()
    importer.SetFileName(f.name)
    importer.Read()
    pathlib.Path(f.name).unlink()
    actors = importer.GetRenderer().GetActors()
    actors.InitTraversal()
    return [actors.GetNextActor() for _ in range(actors.GetNumberOfItems())]


def poly_triangles(poly):
    points = np.array([poly.GetPoint(k) for k in range(poly.GetNumberOfPoints())]).reshape(-1, 3)
    tris = []
    ids = vtk.vtkIdList()
    for cell in range(poly.GetNumberOfCells()):
        poly.GetCellPoints(cell, ids)
        check(ids.GetNumberOfIds() == 3, "a cell of %d corners" % ids.GetNumberOfIds())
        tris.append([ids.GetId(k) for k in range(ids.GetNumberOfIds())])
    return points, tris


def vrml_field(text, name):
    for line in text.splitlines():
        if line.startswith(name + " "):
            return [float(v) for v in line.split()[1:]]
    return None


def check_vrml(c):
    text = (HERE / (c["name"] + ".wrl")).read_text()
    actors = import_vrml(text)
    check(len(actors) == 1, "%s: %d shapes imported" % (c["name"], len(actors)))
    if not actors:
        return None
    actor = actors[0]
    points, tris = poly_triangles(actor.GetMapper().GetInput())
    want = triangle_keys(as_written(c["vertices"]), expected_triangles(c))
    got = triangle_keys(points, tris)
    check(got == want, "%s: VRML triangles %d, expected %d" % (c["name"], len(got), len(want)))
    if len(c["vertices"]):
        box = actor.GetMapper().GetInput().GetBounds()
        lo, hi = c["vertices"].min(axis=0), c["vertices"].max(axis=0)
        check(np.allclose(box[0::2], lo, atol=1e-6) and np.allclose(box[1::2], hi, atol=1e-6),
              "%s: VRML bounds %s" % (c["name"], box))
    else:
        check(points.shape[0] == 0, "%s: points in an empty geometry" % c["name"])
    prop = actor.GetProperty()
    check(np.allclose(prop.GetDiffuseColor(), c["colour"], atol=1e-6), "%s: colour" % c["name"])
    check(abs(prop.GetOpacity() - (1 - c["transparency"])) < 1e-6, "%s: opacity" % c["name"])
    m = actor.GetMatrix()
    matrix = np.array([[m.GetElement(i, j) for j in range(4)] for i in range(4)])
    translation = c["transform"] if c["transform"] is not None else c["position"]
    check(np.allclose(vrml_field(text, "scale"), c["scale"]) and
          np.allclose(vrml_field(text, "translation"), translation, atol=1e-5),
          "%s: VRML scale and translation fields" % c["name"])
    # VTK's importer turns a mirroring scale into a half turn and loses the
    # mirror: its matrix is compared only for the others.
    if np.prod(c["scale"]) > 0:
        check(np.allclose(np.diag(matrix)[:3], c["scale"]) and np.allclose(matrix[:3, 3], translation, atol=1e-5),
              "%s: VRML scale and translation as imported %s" % (c["name"], matrix.tolist()))
    w, x, y, z = c["rotation"]
    rotvec = Rotation.from_quat([x, y, z, w]).as_rotvec()
    axis_angle = vrml_field(text, "rotation")
    check(np.allclose(np.array(axis_angle[:3]) * axis_angle[3], rotvec, atol=1e-5),
          "%s: rotation %s, expected rotation vector %s" % (c["name"], axis_angle, rotvec))
    if np.allclose(rotvec, 0):
        check(axis_angle == [0, 0, 1, 0], "%s: identity written as %s" % (c["name"], axis_angle))
    return points, tris, text


def check_x3d(c, vrml_points, vrml_tris, vrml_text):
    text = (HERE / (c["name"] + ".x3d")).read_text()
    document = "<?xml version='1.0' encoding='UTF-8'?>\n<X3D profile='Interchange' version='3.3'><Scene>\n" + \
        text + "</Scene></X3D>\n"
    with tempfile.NamedTemporaryFile("w", suffix=".x3d", delete=False) as f:
        f.write(document)
    lint = subprocess.run(["xmllint", "--noout", "--schema", str(HERE / "x3d_subset.xsd"), f.name],
                          capture_output=True, text=True)
    pathlib.Path(f.name).unlink()
    check(lint.returncode == 0, "%s: xmllint: %s" % (c["name"], lint.stderr.strip()))
    root = ET.fromstring(document)
    transform = root.find("./Scene/Transform")
    faces = transform.find("./Shape/IndexedFaceSet")
    points = np.array([float(v) for v in faces.find("Coordinate").get("point").split()]).reshape(-1, 3)
    index = [int(v) for v in faces.get("coordIndex").split()]
    tris, face = [], []
    for i in index:
        if i == -1:
            check(len(face) == 3, "%s: X3D face of %d corners" % (c["name"], len(face)))
            tris.append(face)
            face = []
        else:
            face.append(i)
    check(not face, "%s: X3D face list not closed" % c["name"])
    check(triangle_keys(points, tris) == triangle_keys(vrml_points, vrml_tris),
          "%s: X3D triangles differ from the VRML import" % c["name"])
    normal_index = faces.get("normalIndex")
    if normal_index is not None:
        check([int(v) for v in normal_index.split()] == index, "%s: X3D normal indices" % c["name"])
    for field in ("rotation", "scale", "translation"):
        check(np.allclose([float(v) for v in transform.get(field).split()], vrml_field(vrml_text, field)),
              "%s: X3D %s" % (c["name"], field))


def check_stl_export():
    reader = vtk.vtkSTLReader()
    reader.SetFileName(str(HERE.parent / "stl" / "tetra.stl"))
    reader.MergingOff()
    reader.Update()
    stl_points, stl_tris = poly_triangles(reader.GetOutput())
    actors = import_vrml((HERE / "stl_export.wrl").read_text())
    check(len(actors) == 1, "stl_export: %d shapes" % len(actors))
    points, tris = poly_triangles(actors[0].GetMapper().GetInput())
    check(triangle_keys(points, tris) == triangle_keys(stl_points, stl_tris),
          "stl_export: triangles differ from vtkSTLReader's")
    check(np.allclose(actors[0].GetMapper().GetInput().GetBounds(), reader.GetOutput().GetBounds(), atol=1e-6),
          "stl_export: bounds differ from vtkSTLReader's")


def read_stl(name):
    reader = vtk.vtkSTLReader()
    reader.SetFileName(str(HERE.parent / "stl" / name))
    reader.MergingOff()
    reader.Update()
    return reader.GetOutput()


def check_scene_file():
    importer = vtk.vtkVRMLImporter()
    importer.SetFileName(str(HERE / "scene.wrl"))
    importer.Read()
    actors = importer.GetRenderer().GetActors()
    actors.InitTraversal()
    shapes = [actors.GetNextActor().GetMapper().GetInput() for _ in range(actors.GetNumberOfItems())]
    files = ["tetra_bin.stl", "one_facet.stl"]
    check(len(shapes) == len(files), "scene: %d shapes imported" % len(shapes))
    for name, poly in zip(files, shapes):
        stl = read_stl(name)
        stl_points, stl_tris = poly_triangles(stl)
        points, tris = poly_triangles(poly)
        check(len(tris) == stl.GetNumberOfCells() and len(tris) > 0,
              "scene: %d triangles for %s, %d in the file" % (len(tris), name, stl.GetNumberOfCells()))
        check(triangle_keys(points, tris) == triangle_keys(stl_points, stl_tris),
              "scene: triangles of %s differ from vtkSTLReader's" % name)
        check(np.allclose(poly.GetBounds(), stl.GetBounds(), atol=1e-6), "scene: bounds of %s" % name)


def main():
    cases = read_cases()
    check(len(cases) > 0, "no cases")
    for c in cases:
        result = check_vrml(c)
        if result:
            check_x3d(c, *result)
    if (HERE / "stl_export.wrl").exists():
        check_stl_export()
    check_scene_file()
    print("%d cases, %d failures" % (len(cases), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
