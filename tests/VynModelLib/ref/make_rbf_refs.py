#!/usr/bin/python3
"""Writes models/rbf_scipy.vyn and RBFReferences.inc: ten landmarks drawn
with a fixed seed and targets moved by a smooth displacement, interpolated by
SciPy's RBFInterpolator for four kernels and the degrees -1, 0 and 1 (no
mixed polynomial terms exist up to degree 1), evaluated at points around and
at the landmarks. Also an affine image of the landmarks, which degree 1 must
reproduce everywhere. Run once from this folder with /usr/bin/python3; the
outputs are kept as source."""
import warnings

import numpy as np
from scipy.interpolate import RBFInterpolator

rng = np.random.default_rng(86)
P0 = rng.uniform(-1.0, 1.0, (10, 3))
P1 = P0 + 0.1 * np.sin(2.0 * P0[:, [1, 2, 0]]) + 0.05 * P0 ** 2
Q = np.vstack([rng.uniform(-1.5, 1.5, (6, 3)), P0[:2]])
GAUSS_C = 2.0
# Model state name, SciPy kernel, Param (exp(-c r^2) is SciPy's Gaussian with
# epsilon = sqrt(c); the other three kernels have no scale).
KERNELS = [("RBF_Biharmonic", "linear", 1.0), ("RBF_Triharmonic", "cubic", 1.0),
           ("RBF_ThinPlate", "thin_plate_spline", 1.0), ("RBF_Gaussian", "gaussian", GAUSS_C)]
A = np.array([[1.1, 0.2, -0.1], [0.05, 0.9, 0.3], [-0.2, 0.1, 1.05]])
T = np.array([0.3, -0.4, 0.5])


def fmt(v):
    return repr(float(v))


def matrix_text(a):
    return "{" + ", ".join("{" + ", ".join(fmt(x) for x in row) + "}" for row in a) + "}"


def main():
    cases = []
    for state, kernel, c in KERNELS:
        for degree in (-1, 0, 1):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # degrees below a kernel's minimum
                f = RBFInterpolator(P0, P1, kernel=kernel, epsilon=np.sqrt(c), degree=degree)
            cases.append((f"{state[4:]}{'M' if degree < 0 else ''}{abs(degree)}", state, c, degree, f(Q)))
    lines = ["// Written by ref/make_rbf_refs.py; checked by RBFTest.cpp.", "Main = {",
             f"  VynMatrix P0 = {matrix_text(P0)};", f"  VynMatrix P1 = {matrix_text(P1)};",
             f"  VynMatrix PAffine = {matrix_text(P0 @ A.T + T)};", f"  VynMatrix Q = {matrix_text(Q)};"]
    for name, state, c, degree, _ in cases:
        lines.append(f"  VynFunTransform3DRBF {name} = {{ RBFDef = {{ Type = {state}; Param = {fmt(c)}; }}; "
                     f"Points0 = Main.P0; Points1 = Main.P1; PolynomDegree = {degree}; }};")
        lines.append(f"  VynMatrix {name}Out = {name}(Main.Q);")
    lines.append("  VynFunTransform3DRBF Affine = { RBFDef = { Type = RBF_Triharmonic; }; "
                 "Points0 = Main.P0; Points1 = Main.PAffine; PolynomDegree = 1; };")
    lines.append("  VynMatrix AffineOut = Affine(Main.Q);")
    lines.append("};")
    with open("../models/rbf_scipy.vyn", "w") as out:
        out.write("\n".join(lines) + "\n")

    inc = ["// Written by ref/make_rbf_refs.py. Per transform of models/rbf_scipy.vyn:",
           "// the value name and the expected images of Main.Q, row by row.",
           "struct ARBFReference {", "  const char* name;", f"  double expected[{3 * len(Q)}];", "};",
           "const ARBFReference kRBFReferences[] = {"]
    for name, _, _, _, out in cases + [("Affine", None, None, None, Q @ A.T + T)]:
        inc.append(f"    {{\"{name}Out\", {{{', '.join(fmt(x) for x in out.ravel())}}}}},")
    inc.append("};")
    with open("../RBFReferences.inc", "w") as out:
        out.write("\n".join(inc) + "\n")


if __name__ == "__main__":
    main()
