#!/usr/bin/env python3
"""Equilibrium of the planar two-spring body (models/fdk/planar.vyn): a mass
free to move in x and z under gravity (-z), held by a spring towards
x = A, a stiffening spring towards z = B and a coupling spring on x - z - C.
Solves the two force balances with SciPy's root finder, independent of the
force-dependent kinematics, and writes ForceDepKinReferences.inc:
{x, z}."""
import numpy as np
from scipy.optimize import root

M, G = 2.0, 9.81
K1, K2, K3, KC = 800.0, 600.0, 2.0e5, 300.0
A, B, C = 0.01, 0.02, 0.005


def residual(p):
    x, z = p
    coupling = KC * (x - z - C)
    fx = -K1 * (x - A) - coupling
    fz = -K2 * (z - B) - K3 * (z - B) ** 3 + coupling - M * G
    return [fx, fz]


solution = root(residual, [0.0, 0.0], tol=1e-14)
assert np.max(np.abs(residual(solution.x))) < 1e-10
with open("ForceDepKinReferences.inc", "w") as out:
    out.write("// Written by fdk_references.py.\n")
    out.write("%.17g, %.17g\n" % tuple(solution.x))
print(solution.x)
