#!/usr/bin/python3
"""Global bounds of the golden VRML nodes of two surface drawings, written
to SurfaceVRMLBounds.inc as xmin, xmax, ymin, ymax, zmin, zmax per node:
- golden/surf_lifted.wrl as VTK's VRML importer reads it (its Transform
  only translates);
- golden/surf_turned.wrl with NumPy: the node's axis-angle rotation and
  translation applied to its points (VTK 9.1's importer drops Transform
  rotations, so it cannot check this one).
Run with /usr/bin/python3 from this folder after a golden changed.
"""
import os
import re
import tempfile

import numpy as np
from vtkmodules.vtkIOImport import vtkVRMLImporter
from vtkmodules.vtkRenderingCore import vtkRenderWindow, vtkRenderer
import vtkmodules.vtkRenderingOpenGL2  # noqa: F401  (the render window's factory)

HERE = os.path.dirname(os.path.abspath(__file__))


def vtk_bounds(node):
    with tempfile.NamedTemporaryFile("w", suffix=".wrl", delete=False) as f:
        f.write("#VRML V2.0 utf8\n" + node)
        path = f.name
    window = vtkRenderWindow()
    window.SetOffScreenRendering(1)
    renderer = vtkRenderer()
    window.AddRenderer(renderer)
    importer = vtkVRMLImporter()
    importer.SetFileName(path)
    importer.SetRenderWindow(window)
    importer.Update()
    os.unlink(path)
    actors = renderer.GetActors()
    actors.InitTraversal()
    return actors.GetNextActor().GetBounds()


def numpy_bounds(node):
    numbers = lambda key: [float(x) for x in re.search(rf"^{key} (.*)$", node, re.M).group(1).split()]
    axis_angle = numbers("rotation")
    axis, angle = np.array(axis_angle[:3]), axis_angle[3]
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    rotation = np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k
    scale = np.array(numbers("scale"))
    translation = np.array(numbers("translation"))
    block = node.split("point [\n", 1)[1].split("]", 1)[0]
    points = np.array([[float(x) for x in line.rstrip(",").split()] for line in block.strip().splitlines()])
    placed = (rotation @ (points * scale).T).T + translation
    return [v for i in range(3) for v in (placed[:, i].min(), placed[:, i].max())]


def main():
    read = lambda name: open(os.path.join(HERE, "golden", name)).read()
    with open(os.path.join(HERE, "SurfaceVRMLBounds.inc"), "w") as out:
        out.write("// Written by surface_vrml_bounds.py; do not edit.\n")
        out.write("{" + ", ".join("%.17g" % b for b in vtk_bounds(read("surf_lifted.wrl"))) + "},\n")
        out.write("{" + ", ".join("%.17g" % b for b in numpy_bounds(read("surf_turned.wrl"))) + "},\n")


if __name__ == "__main__":
    main()
