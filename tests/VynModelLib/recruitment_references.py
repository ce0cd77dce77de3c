#!/usr/bin/env python3
"""Muscle forces of the arm of models/recruit/arm.vyn under each recruitment
criterion, written to RecruitmentReferences.inc. Run once; the output is
committed so the tests need no Python.

The upper arm is welded, the forearm turns about y at the elbow, so after the
reactions are gone one equation is left: the moments about the elbow axis.
Muscle i adds S_i x_i times its moment arm (the unit vector from its
insertion towards the point before it, crossed with the lever from the
elbow); gravity on the forearm and the hand load give the right-hand side.
A constant elbow rate adds no moment about the axis. The criteria are solved
here independently of the program: the polynomial one by cvxopt.solvers.cp,
the quadratic ones by cvxopt.solvers.qp, the linear and min/max ones by
scipy.optimize.linprog.
"""
import numpy as np
import cvxopt
from cvxopt import solvers
from scipy.optimize import linprog

solvers.options.update(show_progress=False, abstol=1e-12, reltol=1e-12, feastol=1e-12)

ELBOW = np.array([0.0, 0.0, -0.3])
UPPER = {"O1": [-0.02, 0.0, -0.10], "O2": [-0.03, 0.01, -0.18], "O3": [0.03, 0.0, -0.12],
         "O4": [0.025, -0.01, -0.05], "O5": [-0.015, -0.01, -0.22], "Via": [-0.035, 0.0, -0.27],
         "Via2": [0.03, 0.0, -0.28]}
FORE = {"I1": [-0.02, 0.0, 0.10], "I2": [-0.015, 0.01, 0.05], "I3": [0.02, 0.0, 0.17],
        "I4": [0.015, -0.01, 0.18], "I5": [-0.025, 0.0, 0.12], "Hand": [0.0, 0.0, -0.15]}
# (point before the insertion, insertion, F0) in the model's muscle order.
MUSCLES = [("Via", "I1", 500.0), ("O2", "I2", 700.0), ("Via2", "I3", 900.0), ("O4", "I4", 200.0),
           ("O5", "I5", 300.0)]
MASS, G, LOAD = 1.5, 9.81, np.array([0.0, 0.0, -20.0])


def rot_y(theta):
    c, s = np.cos(theta), np.sin(theta)
    return np.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


def equation(theta):
    """a (one coefficient per activity) and d of the reduced equation a x = d."""
    R = rot_y(theta)
    origin = ELBOW + R @ np.array([0.0, 0.0, -0.15])
    fore = lambda name: origin + R @ np.array(FORE[name])
    a = []
    for before, insertion, f0 in MUSCLES:
        p, q = np.array(UPPER[before]), fore(insertion)
        u = (p - q) / np.linalg.norm(p - q)
        a.append(f0 * np.cross(q - ELBOW, u)[1])
    known = np.cross(origin - ELBOW, [0.0, 0.0, -MASS * G])[1] + np.cross(fore("Hand") - ELBOW, LOAD)[1]
    return np.array(a), -known


def bounds_matrices(n):
    G = np.vstack([-np.eye(n), np.eye(n)])
    h = np.concatenate([np.zeros(n), np.ones(n)])
    return G, h


def polynomial(a, d, p, extra_G=None, extra_h=None, extra_A=None, extra_b=None, w=None):
    n = len(a)
    w = np.ones(n) if w is None else np.asarray(w)
    Gm, h = bounds_matrices(n)
    if extra_G is not None:
        Gm, h = np.vstack([Gm, extra_G]), np.concatenate([h, extra_h])
    A, b = np.array(a).reshape(1, n), np.array([d])
    if extra_A is not None:
        A, b = np.vstack([A, extra_A]), np.concatenate([b, extra_b])

    def F(x=None, z=None):
        if x is None:
            return 0, cvxopt.matrix(0.5, (n, 1))
        v = np.array(x).ravel()
        if np.any(v <= 0):
            return None
        f = np.sum(w * v ** p)
        Df = cvxopt.matrix(w * p * v ** (p - 1), (1, n))
        if z is None:
            return f, Df
        H = cvxopt.spdiag(list(z[0] * w * p * (p - 1) * v ** (p - 2)))
        return f, Df, H

    sol = solvers.cp(F, G=cvxopt.matrix(Gm), h=cvxopt.matrix(h), A=cvxopt.matrix(A), b=cvxopt.matrix(b))
    assert sol["status"] == "optimal"
    return np.array(sol["x"]).ravel()


def quadratic(a, d, q_diag, lin):
    n = len(a)
    Gm, h = bounds_matrices(n)
    sol = solvers.qp(cvxopt.matrix(np.diag(q_diag)), cvxopt.matrix(lin), cvxopt.matrix(Gm), cvxopt.matrix(h),
                     cvxopt.matrix(a, (1, n)), cvxopt.matrix(d))
    assert sol["status"] == "optimal"
    return np.array(sol["x"]).ravel()


def minmax_aux(a, d, aq):
    # Over (x, t): t + sum aq x^2 / 2 with 0 <= x <= 1 and x <= t.
    n = len(a)
    P = np.zeros((n + 1, n + 1))
    P[:n, :n] = np.diag(aq)
    q = np.zeros(n + 1)
    q[n] = 1.0
    Gm = np.vstack([np.hstack([-np.eye(n), np.zeros((n, 1))]), np.hstack([np.eye(n), np.zeros((n, 1))]),
                    np.hstack([np.eye(n), -np.ones((n, 1))])])
    h = np.concatenate([np.zeros(n), np.ones(n), np.zeros(n)])
    A = np.hstack([a, [0.0]]).reshape(1, n + 1)
    sol = solvers.qp(cvxopt.matrix(P), cvxopt.matrix(q), cvxopt.matrix(Gm), cvxopt.matrix(h), cvxopt.matrix(A),
                     cvxopt.matrix(d))
    assert sol["status"] == "optimal"
    return np.array(sol["x"]).ravel()[:n]


def linear(a, d):
    n = len(a)
    r = linprog(np.ones(n), A_eq=a.reshape(1, n), b_eq=[d], bounds=[(0, 1)] * n, method="highs")
    assert r.status == 0
    return r.x


def minmax(a, d):
    # min t, then the agonists all at t: with one equation the strict
    # min/max solution is the first stage's unique optimum.
    n = len(a)
    c = np.zeros(n + 1)
    c[n] = 1.0
    A_ub = np.hstack([np.eye(n), -np.ones((n, 1))])
    r = linprog(c, A_ub=A_ub, b_ub=np.zeros(n), A_eq=np.hstack([a, [0.0]]).reshape(1, n + 1), b_eq=[d],
                bounds=[(0, 1)] * n + [(0, None)], method="highs")
    assert r.status == 0
    t = r.x[n]
    return np.where(a > 0, t, 0.0)


# The criteria in the order of the test's table; the settings the test puts
# into Criterion are beside it.
CRITERIA = [
    ("MR_Polynomial", lambda a, d: polynomial(a, d, 3.0)),
    ("MR_Polynomial, Power 2", lambda a, d: quadratic(a, d, 2.0 * np.ones(len(a)), np.zeros(len(a)))),
    ("MR_Quadratic", lambda a, d: quadratic(a, d, np.ones(len(a)), np.zeros(len(a)))),
    ("MR_QuadraticAux, AuxLinearTerm.Weight 0.5", lambda a, d: quadratic(a, d, np.ones(len(a)), 0.5 * np.ones(len(a)))),
    ("MR_Linear", linear),
    ("MR_MinMaxStrict", minmax),
    ("MR_MinMaxAux, AuxQuadraticTerm.Weight 0.1", lambda a, d: minmax_aux(a, d, 0.1 * np.ones(len(a)))),
]
MOTIONS = [("static at 1.2 rad", lambda t: 1.2), ("0.6 rad + 0.8 rad/s", lambda t: 0.6 + 0.8 * t)]
TIMES = np.linspace(0.0, 1.0, 5)

rows = []
for ci, (name, solve) in enumerate(CRITERIA):
    for mi, (_, theta) in enumerate(MOTIONS):
        for t in TIMES:
            a, d = equation(theta(t))
            x = solve(a, d)
            assert abs(a @ x - d) < 1e-9 * max(1.0, abs(d))
            forces = [m[2] * xi for m, xi in zip(MUSCLES, x)]
            rows.append("{%d, %d, %.17g, {%s}}," % (ci, mi, t, ", ".join("%.17g" % f for f in forces)))

with open("RecruitmentReferences.inc", "w") as out:
    out.write("// criterion, motion, t, muscle forces (N); written by recruitment_references.py\n")
    out.write("\n".join(rows) + "\n")

# Activity constraints on the static arm under the default criterion (which
# the sparse solvers alone see), as rows over the activities in muscle order.
CONSTRAINED = [
    # VynMuscleActivityBound on the brachialis, upper bound 0.05.
    dict(G=np.array([[0.0, 1.0, 0.0, 0.0, 0.0]]), h=np.array([0.05])),
    # The same with the lower bound 0.12 on the brachioradialis instead.
    dict(G=np.array([[0.0, 0.0, 0.0, 0.0, -1.0]]), h=np.array([-0.12])),
    # NonNegative: a_biceps - a_brachialis + 0 >= 0.
    dict(G=np.array([[-1.0, 1.0, 0.0, 0.0, 0.0]]), h=np.array([0.0])),
    # EqualToZero: a_biceps - a_brachioradialis + 0.01 = 0.
    dict(A=np.array([[1.0, 0.0, 0.0, 0.0, -1.0]]), b=np.array([-0.01])),
]
rows = []
a, d = equation(1.2)
for case in CONSTRAINED:
    x = polynomial(a, d, 3.0, case.get("G"), case.get("h"), case.get("A"), case.get("b"))
    rows.append("{%s}," % ", ".join("%.17g" % (m[2] * xi) for m, xi in zip(MUSCLES, x)))
with open("RecruitmentConstraintReferences.inc", "w") as out:
    out.write("// muscle forces (N) of the constrained cases; written by recruitment_references.py\n")
    out.write("\n".join(rows) + "\n")

# Weights of the primary term by normalisation, static arm: the quadratic
# criterion with "MR_Constant", which divides by each strength (W = S^2),
# and power 3 with a per-muscle Nfactor variable of 2 on the biceps, which
# halves its factor (W = 1/8).
F0 = np.array([m[2] for m in MUSCLES])
rows = []
for x in [quadratic(a, d, (F0 / F0.max()) ** 2, np.zeros(len(a))),
          polynomial(a, d, 3.0, w=np.array([0.125, 1.0, 1.0, 1.0, 1.0]))]:
    rows.append("{%s}," % ", ".join("%.17g" % (m[2] * xi) for m, xi in zip(MUSCLES, x)))
with open("RecruitmentWeightReferences.inc", "w") as out:
    out.write("// muscle forces (N) under weighted primary terms; written by recruitment_references.py\n")
    out.write("\n".join(rows) + "\n")
