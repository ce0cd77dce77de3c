#!/usr/bin/python3
"""Reads the scene VRML text of draw_plines.vyn's muscles (muscles.wrl,
which the drawing tests compare with what the program writes) back with
VTK's vtkVRMLImporter: one line per muscle, each with its path's point
count, in the order the scene lists the drawings. Exits 77 (skipped)
without VTK."""
import pathlib
import sys

try:
    import vtk
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(77)

HERE = pathlib.Path(__file__).resolve().parent
EXPECTED_POINTS = [3, 2]

importer = vtk.vtkVRMLImporter()
importer.SetFileName(str(HERE / "muscles.wrl"))
importer.Update()
actors = importer.GetRenderer().GetActors()
actors.InitTraversal()
found = []
for _ in range(actors.GetNumberOfItems()):
    data = actors.GetNextActor().GetMapper().GetInput()
    found.append((data.GetNumberOfPoints(), data.GetNumberOfLines()))
expected = [(n, 1) for n in EXPECTED_POINTS]
if found != expected:
    print("muscles.wrl: found (points, lines) %s, expected %s" % (found, expected))
    sys.exit(1)
print("muscles.wrl: %d muscles read back" % len(found))
