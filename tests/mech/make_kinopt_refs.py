#!/usr/bin/python3
"""Writes KinOptReference.inc: reference numbers for the kinematic
optimisation problem and the over-determinate solver on the four-bar of
KinOptFixtures.cpp, written out here on its own.

- One Gauss-Newton step with the hard rows held: LAPACK dgglse for
  min |Js d + phi_s| subject to Jh d = -phi_h (unweighted, at the start).
- Converged poses: SciPy SLSQP on 1/2 sum w_i phi_s,i^2 with the hard rows
  as equalities, at several times.

Run once; the output is committed: /usr/bin/python3 make_kinopt_refs.py
"""
import os

import numpy as np
from scipy.linalg import lapack
from scipy.optimize import minimize

BASE_WEIGHTS = np.array([1.0, 2.0, 0.5, 1.5, 1.0, 3.0, 0.7])
START = np.array([1.1, 0.5, 1.7])
TIMES = [0.0, 0.3, 0.6, 1.0]


def soft(q, t):
    a, b, c = q
    return np.array([
        0.8 * np.cos(a) - (0.44 - 0.36 * t - 0.03 * t * t),
        0.8 * np.sin(a) - (0.67 + 0.20 * t - 0.07 * t * t),
        np.cos(a) + 1.2 * np.cos(b) - (1.61 - 0.36 * t - 0.05 * t * t),
        np.sin(a) + 1.2 * np.sin(b) - (1.39 + 0.12 * t - 0.08 * t * t),
        1.5 * np.cos(c) - (-0.18 - 0.22 * t - 0.05 * t * t),
        1.5 * np.sin(c) - (1.49 - 0.02 * t - 0.04 * t * t),
        0.3 * (1 + 0.2 * t) * np.cos(a) * np.sin(b) - (0.07 + 0.01 * t),
    ])


def soft_jac(q, t):
    a, b, c = q
    g = 0.3 * (1 + 0.2 * t)
    return np.array([
        [-0.8 * np.sin(a), 0, 0],
        [0.8 * np.cos(a), 0, 0],
        [-np.sin(a), -1.2 * np.sin(b), 0],
        [np.cos(a), 1.2 * np.cos(b), 0],
        [0, 0, -1.5 * np.sin(c)],
        [0, 0, 1.5 * np.cos(c)],
        [-g * np.sin(a) * np.sin(b), g * np.cos(a) * np.cos(b), 0],
    ])


def hard(q, t):
    a, b, c = q
    r = 2.0 * (1 + 0.02 * t)
    return np.array([
        np.cos(a) + 2.5 * np.cos(b) - r * np.cos(c) - 3.0 - 0.05 * t * t,
        np.sin(a) + 2.5 * np.sin(b) - r * np.sin(c),
    ])


def hard_jac(q, t):
    a, b, c = q
    r = 2.0 * (1 + 0.02 * t)
    return np.array([
        [-np.sin(a), -2.5 * np.sin(b), r * np.sin(c)],
        [np.cos(a), 2.5 * np.cos(b), -r * np.cos(c)],
    ])


def weights(t):
    return BASE_WEIGHTS * (1 + 0.1 * t + 0.05 * t * t + 0.01 * t ** 3)


def gauss_newton_step(q, t):
    A, B = soft_jac(q, t), hard_jac(q, t)
    _, _, _, d, info = lapack.dgglse(A, B, -soft(q, t), -hard(q, t))
    assert info == 0
    return d


def converged_pose(t, start=START, passes=3):
    """SLSQP, restarted from its own answer until the step is below 1e-13."""
    q = start
    for _ in range(passes):
        q_new = slsqp(t, q)
        if np.abs(q_new - q).max() < 1e-13:
            return q_new
        q = q_new
    return q


def slsqp(t, start):
    w = weights(t)
    res = minimize(lambda q: 0.5 * np.sum(w * soft(q, t) ** 2), start,
                   jac=lambda q: soft_jac(q, t).T @ (w * soft(q, t)),
                   constraints=[{"type": "eq", "fun": lambda q: hard(q, t), "jac": lambda q: hard_jac(q, t)}],
                   method="SLSQP", options={"ftol": 1e-14, "maxiter": 1000})
    assert res.success, res.message
    return res.x


def main():
    lines = ["// Made by make_kinopt_refs.py (LAPACK dgglse, SciPy SLSQP); do not edit.",
             "// The Gauss-Newton step from the start at t = 0.3.",
             "const double kGaussNewtonStep[3] = {%s};" % ", ".join("%.17g" % x for x in gauss_newton_step(START, 0.3)),
             "// Converged poses of the weighted four-bar: t, q0, q1, q2.",
             "const double kConvergedPoses[%d][4] = {" % len(TIMES)]
    for t in TIMES:
        q = converged_pose(t)
        lines.append("    {%s}," % ", ".join("%.17g" % x for x in [t, *q]))
    lines.append("};")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "KinOptReference.inc")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
