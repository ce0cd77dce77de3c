#!/usr/bin/python3
"""Writes DesignReferences.inc: the designs a parameter grid evaluates, in
the order numpy.meshgrid(..., indexing='ij') flattens them, for the grid
fixture models/design/grid.vyn (DA in [0, 1] with 3 steps, DB in [10, 20]
with 2 steps, measure Code = 100 * A + B). Run once; the output is kept as
source so the tests need no NumPy."""
import numpy as np

a = np.linspace(0.0, 1.0, 3)
b = np.linspace(10.0, 20.0, 2)
ga, gb = np.meshgrid(a, b, indexing="ij")
rows = list(zip(ga.ravel(), gb.ravel(), (100 * ga + gb).ravel()))
with open("DesignReferences.inc", "w") as out:
    out.write("// Written by design_references.py: {A, B, Code} per design, in evaluation order.\n")
    for row in rows:
        out.write("{%r, %r, %r},\n" % tuple(float(x) for x in row))
