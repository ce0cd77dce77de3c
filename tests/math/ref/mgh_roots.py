#!/usr/bin/python3
"""Reference roots of the Moré-Garbow-Hillstrom systems of nonlinear equations
(square forms, standard start points), found by SciPy's root (MINPACK hybrj
with the analytic Jacobian). Run once from this folder:

    /usr/bin/python3 mgh_roots.py > mgh_roots.txt

Line format (tab-separated): name, n, start values, SciPy's success flag (1/0),
the point SciPy ends at, the largest absolute residual there, SciPy's message. Vectors are
comma-separated with 17 significant digits.
"""
import math

import numpy as np
import scipy
from scipy.optimize import root


def rosenbrock(x):
    f = np.array([10.0 * (x[1] - x[0] ** 2), 1.0 - x[0]])
    j = np.array([[-20.0 * x[0], 10.0], [-1.0, 0.0]])
    return f, j


def powell_singular(x):
    s5, s10 = math.sqrt(5.0), math.sqrt(10.0)
    f = np.array([x[0] + 10.0 * x[1], s5 * (x[2] - x[3]), (x[1] - 2.0 * x[2]) ** 2, s10 * (x[0] - x[3]) ** 2])
    j = np.zeros((4, 4))
    j[0, 0], j[0, 1] = 1.0, 10.0
    j[1, 2], j[1, 3] = s5, -s5
    j[2, 1], j[2, 2] = 2.0 * (x[1] - 2.0 * x[2]), -4.0 * (x[1] - 2.0 * x[2])
    j[3, 0], j[3, 3] = 2.0 * s10 * (x[0] - x[3]), -2.0 * s10 * (x[0] - x[3])
    return f, j


def powell_badly_scaled(x):
    f = np.array([1e4 * x[0] * x[1] - 1.0, math.exp(-x[0]) + math.exp(-x[1]) - 1.0001])
    j = np.array([[1e4 * x[1], 1e4 * x[0]], [-math.exp(-x[0]), -math.exp(-x[1])]])
    return f, j


def wood(x):
    # MINPACK's form: the gradient of Wood's sum of squares.
    t1, t2 = x[1] - x[0] ** 2, x[3] - x[2] ** 2
    f = np.array([-200.0 * x[0] * t1 - (1.0 - x[0]),
                  200.0 * t1 + 20.2 * (x[1] - 1.0) + 19.8 * (x[3] - 1.0),
                  -180.0 * x[2] * t2 - (1.0 - x[2]),
                  180.0 * t2 + 20.2 * (x[3] - 1.0) + 19.8 * (x[1] - 1.0)])
    j = np.zeros((4, 4))
    j[0, 0], j[0, 1] = -200.0 * (x[1] - 3.0 * x[0] ** 2) + 1.0, -200.0 * x[0]
    j[1, 0], j[1, 1], j[1, 3] = -400.0 * x[0], 220.2, 19.8
    j[2, 2], j[2, 3] = -180.0 * (x[3] - 3.0 * x[2] ** 2) + 1.0, -180.0 * x[2]
    j[3, 1], j[3, 2], j[3, 3] = 19.8, -360.0 * x[2], 200.2
    return f, j


def helical_valley(x):
    theta = math.atan(x[1] / x[0]) / (2.0 * math.pi) if x[0] != 0.0 else 0.25 * math.copysign(1.0, x[1])
    if x[0] < 0.0:
        theta += 0.5
    r2 = x[0] ** 2 + x[1] ** 2
    r = math.sqrt(r2)
    f = np.array([10.0 * (x[2] - 10.0 * theta), 10.0 * (r - 1.0), x[2]])
    t = 100.0 / (2.0 * math.pi * r2)
    j = np.array([[t * x[1], -t * x[0], 10.0], [10.0 * x[0] / r, 10.0 * x[1] / r, 0.0], [0.0, 0.0, 1.0]])
    return f, j


def freudenstein_roth(x):
    f = np.array([-13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1],
                  -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1]])
    j = np.array([[1.0, (10.0 - 3.0 * x[1]) * x[1] - 2.0], [1.0, (3.0 * x[1] + 2.0) * x[1] - 14.0]])
    return f, j


def broyden_tridiagonal(x):
    n = len(x)
    f = np.empty(n)
    j = np.zeros((n, n))
    for i in range(n):
        f[i] = (3.0 - 2.0 * x[i]) * x[i] + 1.0
        j[i, i] = 3.0 - 4.0 * x[i]
        if i > 0:
            f[i] -= x[i - 1]
            j[i, i - 1] = -1.0
        if i < n - 1:
            f[i] -= 2.0 * x[i + 1]
            j[i, i + 1] = -2.0
    return f, j


def broyden_banded(x):
    n = len(x)
    f = np.empty(n)
    j = np.zeros((n, n))
    for i in range(n):
        f[i] = x[i] * (2.0 + 5.0 * x[i] ** 2) + 1.0
        j[i, i] = 2.0 + 15.0 * x[i] ** 2
        for k in range(max(0, i - 5), min(n, i + 2)):
            if k != i:
                f[i] -= x[k] * (1.0 + x[k])
                j[i, k] = -(1.0 + 2.0 * x[k])
    return f, j


def discrete_boundary_value(x):
    n = len(x)
    h = 1.0 / (n + 1)
    f = np.empty(n)
    j = np.zeros((n, n))
    for i in range(n):
        t = (i + 1) * h
        f[i] = 2.0 * x[i] + 0.5 * h * h * (x[i] + t + 1.0) ** 3
        j[i, i] = 2.0 + 1.5 * h * h * (x[i] + t + 1.0) ** 2
        if i > 0:
            f[i] -= x[i - 1]
            j[i, i - 1] = -1.0
        if i < n - 1:
            f[i] -= x[i + 1]
            j[i, i + 1] = -1.0
    return f, j


def discrete_integral_equation(x):
    n = len(x)
    h = 1.0 / (n + 1)
    t = [(i + 1) * h for i in range(n)]
    f = np.array(x, dtype=float)
    j = np.eye(n)
    for i in range(n):
        for k in range(n):
            w = (1.0 - t[i]) * t[k] if k <= i else t[i] * (1.0 - t[k])
            f[i] += 0.5 * h * w * (x[k] + t[k] + 1.0) ** 3
            j[i, k] += 1.5 * h * w * (x[k] + t[k] + 1.0) ** 2
    return f, j


def trigonometric(x):
    n = len(x)
    c = sum(math.cos(v) for v in x)
    f = np.array([n - c + (i + 1) * (1.0 - math.cos(x[i])) - math.sin(x[i]) for i in range(n)])
    j = np.empty((n, n))
    for i in range(n):
        for k in range(n):
            j[i, k] = math.sin(x[k])
        j[i, i] += (i + 1) * math.sin(x[i]) - math.cos(x[i])
    return f, j


def brown_almost_linear(x):
    n = len(x)
    s = sum(x)
    p = math.prod(x)
    f = np.array([x[i] + s - (n + 1.0) for i in range(n - 1)] + [p - 1.0])
    j = np.ones((n, n)) + np.eye(n)
    for k in range(n):
        j[n - 1, k] = math.prod(x[i] for i in range(n) if i != k)
    return f, j


def variably_dimensioned(x):
    n = len(x)
    s = sum((i + 1) * (x[i] - 1.0) for i in range(n))
    f = np.array([x[i] - 1.0 + (i + 1) * s * (1.0 + 2.0 * s * s) for i in range(n)])
    j = np.eye(n)
    for i in range(n):
        for k in range(n):
            j[i, k] += (i + 1) * (k + 1) * (1.0 + 6.0 * s * s)
    return f, j


SYSTEMS = [
    ("rosenbrock", rosenbrock, [-1.2, 1.0]),
    ("powell_singular", powell_singular, [3.0, -1.0, 0.0, 1.0]),
    ("powell_badly_scaled", powell_badly_scaled, [0.0, 1.0]),
    ("wood", wood, [-3.0, -1.0, -3.0, -1.0]),
    ("helical_valley", helical_valley, [-1.0, 0.0, 0.0]),
    ("freudenstein_roth", freudenstein_roth, [0.5, -2.0]),
    ("broyden_tridiagonal", broyden_tridiagonal, [-1.0] * 10),
    ("broyden_banded", broyden_banded, [-1.0] * 10),
    ("discrete_boundary_value", discrete_boundary_value,
     [(i + 1) / 11.0 * ((i + 1) / 11.0 - 1.0) for i in range(10)]),
    ("discrete_integral_equation", discrete_integral_equation,
     [(i + 1) / 11.0 * ((i + 1) / 11.0 - 1.0) for i in range(10)]),
    ("trigonometric", trigonometric, [0.1] * 10),
    ("brown_almost_linear", brown_almost_linear, [0.5] * 10),
    ("variably_dimensioned", variably_dimensioned, [1.0 - (i + 1) / 10.0 for i in range(10)]),
]


def vector(values):
    return ",".join(f"{v:.17g}" for v in values)


# Starts beyond x0, 10 x0 and 100 x0: Freudenstein-Roth just past the fold of
# det J at x2 = (8 + sqrt(352)) / 12, where a Newton step is nearly singular.
EXTRA_STARTS = {
    "freudenstein_roth": [("fold", [0.5, 2.2302])],
}


def starts(name, x0):
    labels = [("x0", x0)]
    if any(v != 0.0 for v in x0):
        labels += [("10x0", [10.0 * v for v in x0]), ("100x0", [100.0 * v for v in x0])]
    return labels + EXTRA_STARTS.get(name, [])


def main():
    print(f"# SciPy {scipy.__version__} root(method='hybr', jac=True, tol=1e-12)")
    for name, system, x0 in SYSTEMS:
        for label, start in starts(name, x0):
            with np.errstate(all="ignore"):
                result = root(lambda x: system(x), np.array(start), jac=True, method="hybr", tol=1e-12)
                residual = max(abs(v) for v in system(result.x)[0])
            message = " ".join(result.message.split())
            print(f"{name}\t{len(start)}\t{label}\t{vector(start)}\t{int(result.success)}\t{vector(result.x)}"
                  f"\t{residual:.3g}\t{message}")


if __name__ == "__main__":
    main()
