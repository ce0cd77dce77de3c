#!/usr/bin/python3
"""Optima of the optimisation-study fixtures, found by SciPy's SLSQP.

Run once; writes OptStudyReferences.inc beside this script:
  python3 tests/VynModelLib/opt_references.py
"""
import os

import numpy as np
from scipy.optimize import minimize


def rosenbrock(x):
    return 100.0 * (x[1] - x[0] ** 2) ** 2 + (1.0 - x[0]) ** 2


def hs071_objective(x):
    return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]


def solve():
    rows = []
    r = minimize(rosenbrock, [-1.2, 1.0], method="SLSQP", bounds=[(-2.0, 2.0), (-2.0, 2.0)],
                 options={"ftol": 1e-12, "maxiter": 1000})
    assert r.success, r.message
    rows.append(("rosenbrock", r.x, r.fun))
    cons = [
        {"type": "eq", "fun": lambda x: x @ x - 40.0},
        {"type": "ineq", "fun": lambda x: np.prod(x) - 25.0},
    ]
    r = minimize(hs071_objective, [1.0, 4.0, 4.0, 2.0], method="SLSQP", bounds=[(1.0, 5.0)] * 4,
                 constraints=cons, options={"ftol": 1e-12, "maxiter": 1000})
    assert r.success, r.message
    rows.append(("hs071", r.x, r.fun))
    return rows


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "OptStudyReferences.inc")
    with open(out, "w") as f:
        f.write("// Written by opt_references.py (SciPy SLSQP): name, optimum, objective.\n")
        for name, x, fun in solve():
            xs = ", ".join(repr(float(v)) for v in x)
            f.write('{"%s", {%s}, %r},\n' % (name, xs, float(fun)))


if __name__ == "__main__":
    main()
