#!/usr/bin/python3
"""Reference solutions of the recruitment criteria tests, computed once:

    /usr/bin/python3 tests/musc/ref/make_recruitment_refs.py > tests/musc/ref/recruitment_refs.txt

Each problem is a small recruitment step (muscles first, then reactions of
every kind) built from a fixed seed around a feasible point; the reactions'
columns are independent, so the equations fix the reactions once the
muscles are known. The references come from routes independent of the code
under test:
- strict min/max: the lexicographic minimum of the largest weighted
  activity, by repeated scipy.optimize.linprog stages (each stage fixes the
  muscles that cannot go below the stage's level);
- min/max with auxiliary term, linear and quadratic: cvxopt.solvers.qp;
- polynomial (p = 2, 3, 5): cvxopt.solvers.cp;
- the exact cone: cvxopt.solvers.coneqp (the quadratic form of conelp) with
  a second-order cone.
The dense criteria see the equations and bounds only, the sparse ones the
constraint rows too. It also writes one pivoted QR (scipy.linalg.qr).

Format: whitespace-separated tokens, one problem per block ending in "end".
"""
import math
import sys

import numpy as np
import scipy.linalg
from scipy.optimize import linprog
import cvxopt
from cvxopt import matrix, solvers

solvers.options.update({"show_progress": False, "abstol": 1e-12, "reltol": 1e-12, "feastol": 1e-12,
                        "maxiters": 300})


class Problem:
    def __init__(self, name, seed, muscles, reactions, m, ub_on, eq=0, ineq=0, cone_angles=0):
        rng = np.random.default_rng(seed)
        self.name = name
        self.kinds = [3] * muscles + list(reactions)
        n = self.n = len(self.kinds)
        self.m = m
        C = np.zeros((m, n))
        nr = len(reactions)
        assert nr < m, "the muscles need equations of their own"
        for j in range(muscles):
            # Every muscle enters an equation no reaction enters, so that the
            # reactions cannot carry the whole load.
            rows = {nr + (j % (m - nr))} | set(rng.choice(m, size=rng.integers(0, 3), replace=False).tolist())
            for r in rows:
                C[r, j] = (0.2 + 0.8 * rng.random()) * (1 if rng.random() < 0.6 else -1)
        for j in range(muscles, n):
            # Well-conditioned reaction columns: one main row each plus noise.
            C[:nr, j] = rng.uniform(-0.2, 0.2, nr)
            C[j - muscles, j] += 1.0 if rng.random() < 0.5 else -1.0
        self.C = C
        x = np.zeros(n)
        for j, k in enumerate(self.kinds):
            x[j] = {3: rng.uniform(0.05, 0.35), 1: rng.uniform(0.1, 1.0), -1: -rng.uniform(0.1, 1.0),
                    2: rng.uniform(-1.0, 1.0)}[k]
        self.W = np.array([rng.uniform(0.5, 2.0) if k == 3 else 0.0 for k in self.kinds])
        self.lb = [(j, 0.0) for j, k in enumerate(self.kinds) if k in (1, 3)]
        self.ub = []
        for j, k in enumerate(self.kinds):
            if k == -1:
                self.ub.append((j, 0.0))
            elif k == 3 and ub_on:
                self.ub.append((j, max(x[j] + 0.02, rng.uniform(0.25, 0.6))))
        self.cones = []
        if cone_angles:
            normal = self.kinds.index(1)
            tangents = [j for j, k in enumerate(self.kinds) if k == 2][:2]
            mu = 0.6
            x[tangents[0]], x[tangents[1]] = 0.3 * mu * x[normal], -0.2 * mu * x[normal]
            T = np.diag([mu, 1.0, 1.0])
            p = np.zeros(3)
            angles = [2 * math.pi * a / cone_angles for a in range(cone_angles)]
            self.cones.append(([normal] + tangents, T, p, angles))
        self.x = x
        self.d = C @ x
        self.eqs = []
        for _ in range(eq):
            idx = sorted(rng.choice(muscles, size=2, replace=False))
            coef = rng.uniform(-1, 1, 2)
            self.eqs.append((list(idx), list(coef), float(coef @ x[idx])))
        self.ineqs = []
        for _ in range(ineq):
            idx = sorted(rng.choice(n, size=3, replace=False))
            coef = rng.uniform(-1, 1, 3)
            self.ineqs.append((list(idx), list(coef), float(coef @ x[idx]) + 0.01))
        self.auxQ = np.array([rng.uniform(0.1, 1.0) if k == 3 else 0.0 for k in self.kinds])
        self.auxL = np.array([0.05 if k == 3 else 0.0 for k in self.kinds])

    def rows(self, with_rows):
        """Inequality rows G x <= h (model rows, then cone half-planes) and
        equality rows E x = e."""
        n = self.n
        G, h, E, e = [], [], [], []
        if not with_rows:
            return np.zeros((0, n)), np.zeros(0), np.zeros((0, n)), np.zeros(0)
        for idx, coef, rhs in self.ineqs:
            row = np.zeros(n)
            row[idx] += coef
            G.append(row), h.append(rhs)
        for idx, T, p, angles in self.cones:
            for a in angles:
                row = np.zeros(n)
                for j in range(3):
                    row[idx[j]] += math.cos(a) * T[1, j] + math.sin(a) * T[2, j] - T[0, j]
                G.append(row), h.append(p[0] - math.cos(a) * p[1] - math.sin(a) * p[2])
        for idx, coef, rhs in self.eqs:
            row = np.zeros(n)
            row[idx] += coef
            E.append(row), e.append(rhs)
        return (np.array(G).reshape(-1, n), np.array(h), np.array(E).reshape(-1, n), np.array(e))

    def bound_rows(self, upper=True):
        n = self.n
        G, h = [], []
        for j, u in (self.ub if upper else []):
            row = np.zeros(n)
            row[j] = 1
            G.append(row), h.append(u)
        for j, l in self.lb:
            row = np.zeros(n)
            row[j] = -1
            G.append(row), h.append(-l)
        return np.array(G).reshape(-1, n), np.array(h)


def signs_only(P):
    """The bounds of the dense strict min/max: the sign rule of each kind."""
    n = P.n
    G, h = [], []
    for j, k in enumerate(P.kinds):
        if k in (1, 3):
            row = np.zeros(n); row[j] = -1; G.append(row); h.append(0.0)
        elif k == -1:
            row = np.zeros(n); row[j] = 1; G.append(row); h.append(0.0)
    return np.array(G).reshape(-1, n), np.array(h)


def lex_minmax(P, G, h, A, b):
    """Lexicographic min/max of |W_i x_i| over the muscles by LP stages: each
    stage minimises the level s of the free muscles, then caps at s every
    free muscle that cannot go below it."""
    n = P.n
    free = [i for i in range(n) if P.W[i] > 0]
    caps = {}

    def lp(level, probe=None):
        # Variables (x, s): G x <= h, A x = b, |W_i x_i| <= cap_i for capped
        # muscles, |W_i x_i| <= s (or <= level, probe <= s) for free ones.
        rows, rhs = [np.hstack([G, np.zeros((G.shape[0], 1))])], [h]
        for i in list(caps) + free:
            for sgn in (1, -1):
                row = np.zeros(n + 1)
                row[i] = sgn * P.W[i]
                if i in caps:
                    bound = caps[i] + 1e-9
                elif level is None or i == probe:
                    row[n], bound = -1, 0.0
                else:
                    bound = level + 1e-9
                rows.append(row[None, :]), rhs.append([bound])
        cost = np.zeros(n + 1)
        cost[n] = 1
        res = linprog(cost, A_ub=np.vstack(rows), b_ub=np.concatenate([np.ravel(v) for v in rhs]),
                      A_eq=np.hstack([A, np.zeros((A.shape[0], 1))]), b_eq=b, bounds=[(None, None)] * n + [(0, None)],
                      method="highs", options={"primal_feasibility_tolerance": 1e-10,
                                               "dual_feasibility_tolerance": 1e-10})
        assert res.status == 0, res.message
        return res

    last = None
    while free:
        last = lp(None)
        level = last.fun
        blocking = [i for i in free if lp(level, i).fun >= level - 1e-7] or list(free)
        for i in blocking:
            caps[i] = level
            free.remove(i)
    x = lp(None).x[:n] if last is not None else np.zeros(n)
    return reactions_from_equations(P, x, A, b)


def reactions_from_equations(P, x, A, b):
    muscles = [j for j, k in enumerate(P.kinds) if k == 3]
    others = [j for j in range(P.n) if j not in muscles]
    if others:
        rhs = b - A[:, muscles] @ x[muscles]
        sol, *_ = np.linalg.lstsq(A[:, others], rhs, rcond=None)
        x[others] = sol
    return x


def qp(P, Q, L, W, G, h, A, b):
    """min t + sum(Q x^2 / 2 + L x) with |W x| <= t."""
    n = P.n
    Pm = np.zeros((n + 1, n + 1)); Pm[:n, :n] = np.diag(Q)
    q = np.concatenate([L, [1.0]])
    Gm = [np.hstack([np.diag(W), -np.ones((n, 1))]), np.hstack([-np.diag(W), -np.ones((n, 1))]),
          np.hstack([G, np.zeros((G.shape[0], 1))])]
    hm = np.concatenate([np.zeros(2 * n), h])
    Am = np.hstack([A, np.zeros((A.shape[0], 1))])
    sol = solvers.qp(matrix(Pm), matrix(q), matrix(np.vstack(Gm)), matrix(hm), matrix(Am), matrix(b),
                     kktsolver="ldl")
    assert sol["status"] == "optimal", sol["status"]
    return reactions_from_equations(P, np.array(sol["x"]).ravel()[:n], A, b)


def polynomial(P, power, weights, G, h, A, b):
    """min sum |weights_i x_i|^power."""
    n = P.n
    w = weights

    def F(x=None, z=None):
        if x is None:
            return 0, matrix(0.0, (n, 1))
        v = np.array(x).ravel() * w
        f = float(np.sum(np.abs(v) ** power))
        grad = power * np.abs(v) ** (power - 1) * np.sign(v) * w
        if z is None:
            return f, matrix(grad, (1, n))
        hess = power * (power - 1) * np.abs(v) ** (power - 2) * w * w
        return f, matrix(grad, (1, n)), matrix(float(z[0]) * np.diag(hess))

    sol = solvers.cp(F, G=matrix(G), h=matrix(h), A=matrix(A), b=matrix(b), kktsolver="ldl")
    assert sol["status"] == "optimal", sol["status"]
    x = np.array(sol["x"]).ravel()
    # The power's derivative vanishes at 0, so a muscle whose optimum is the
    # lower bound 0 is found only to about tolerance^(1/p), and the muscles
    # the equations tie to it inherit that error: fix such muscles at 0 and
    # solve again.
    at_zero = [j for j, l in P.lb if P.kinds[j] == 3 and l == 0.0 and abs(x[j]) < 1e-5]
    if at_zero:
        A0 = np.vstack([A, np.eye(n)[at_zero]])
        b0 = np.concatenate([b, np.zeros(len(at_zero))])
        if np.linalg.matrix_rank(A0) == A0.shape[0]:
            sol = solvers.cp(F, G=matrix(G), h=matrix(h), A=matrix(A0), b=matrix(b0), kktsolver="ldl")
            assert sol["status"] == "optimal", sol["status"]
            x = np.array(sol["x"]).ravel()
        x[at_zero] = 0.0
    return reactions_from_equations(P, x, A, b)


def exact_cone(P, Q, L, G, h, A, b):
    """min t + sum(Q x^2 / 2 + L x) with |W x| <= t, G x <= h and the exact second-order cones."""
    n = P.n
    Gl = [np.hstack([np.diag(P.W), -np.ones((n, 1))]), np.hstack([-np.diag(P.W), -np.ones((n, 1))]),
          np.hstack([G, np.zeros((G.shape[0], 1))])]
    hl = [np.zeros(2 * n), h]
    soc_G, soc_h = [], []
    for idx, T, p, _ in P.cones:
        block = np.zeros((3, n + 1))
        for j in range(3):
            block[:, idx[j]] = -T[:, j]
        soc_G.append(block), soc_h.append(p)
    Gm = np.vstack(Gl + soc_G)
    hm = np.concatenate(hl + soc_h)
    dims = {"l": Gm.shape[0] - 3 * len(soc_G), "q": [3] * len(soc_G), "s": []}
    c = np.concatenate([L, [1.0]])
    Am = np.hstack([A, np.zeros((A.shape[0], 1))])
    Pm = np.zeros((n + 1, n + 1))
    Pm[:n, :n] = np.diag(Q)
    sol = solvers.coneqp(matrix(Pm), matrix(c), matrix(Gm), matrix(hm), dims, matrix(Am), matrix(b), kktsolver="ldl",
                         options={"show_progress": False, "abstol": 1e-9, "reltol": 1e-9, "feastol": 1e-9})
    assert sol["status"] == "optimal", sol["status"]
    return reactions_from_equations(P, np.array(sol["x"]).ravel()[:n], A, b)


def tokens(values):
    return " ".join(repr(float(v)) for v in values)


def write_problem(P, out):
    n = P.n
    out.write(f"problem {P.name} {n} {P.m}\n")
    out.write("kinds " + " ".join(str(k) for k in P.kinds) + "\n")
    out.write("C " + tokens(P.C.ravel()) + "\nd " + tokens(P.d) + "\nW " + tokens(P.W) + "\n")
    for name, lst in (("lb", P.lb), ("ub", P.ub)):
        out.write(f"{name} {len(lst)} " + " ".join(str(j) for j, _ in lst) + " " + tokens(v for _, v in lst) + "\n")
    for name, rows in (("eq", P.eqs), ("ineq", P.ineqs)):
        out.write(f"{name} {len(rows)}\n")
        for idx, coef, rhs in rows:
            out.write(f"{len(idx)} " + " ".join(str(i) for i in idx) + " " + tokens(coef) + " " + repr(rhs) + "\n")
    out.write(f"cone {len(P.cones)}\n")
    for idx, T, p, angles in P.cones:
        out.write(" ".join(str(i) for i in idx) + " " + tokens(T.ravel(order="F")) + " " + tokens(p) +
                  f" {len(angles)} " + tokens(angles) + "\n")
    out.write("aux " + tokens(P.auxQ) + " " + tokens(P.auxL) + "\n")


def references(P, out):
    n = P.n
    zeros = np.zeros(n)
    for sparse in (False, True):
        prefix = "sparse_" if sparse else "dense_"
        Gr, hr, Er, er = P.rows(sparse)
        A = np.vstack([P.C, Er]) if sparse else P.C
        b = np.concatenate([P.d, er]) if sparse else P.d
        Gb, hb = P.bound_rows()
        Gall, hall = np.vstack([Gb, Gr]), np.concatenate([hb, hr])
        if sparse:
            Gs, hs = Gall, hall
        else:
            Gs, hs = signs_only(P)
        refs = {"minmax": lex_minmax(P, Gs, hs, A, b)}
        # Unrestricted reactions (kind 2) enter with neither cost nor bound;
        # cvxopt's LDL solver takes them as they are.
        refs["aux"] = qp(P, P.auxQ, P.auxL, P.W, Gall, hall, A, b)
        refs["linear"] = qp(P, zeros, P.W, zeros, Gall, hall, A, b)
        refs["quadratic"] = qp(P, P.W, zeros, zeros, Gall, hall, A, b)
        for power in (2, 3, 5):
            w = P.W ** (1.0 / power) if sparse else P.W
            refs[f"poly{power}"] = polynomial(P, power, w, Gall, hall, A, b)
        if sparse and P.cones and len(P.cones[0][3]) >= 64:
            Gn, hn = P.rows(True)[0][:len(P.ineqs)], P.rows(True)[1][:len(P.ineqs)]
            refs["exactcone"] = exact_cone(P, P.auxQ, P.auxL, np.vstack([Gb, Gn]), np.concatenate([hb, hn]), A, b)
        for name, x in refs.items():
            out.write(f"ref {prefix}{name} " + tokens(x) + "\n")


PROBLEMS = [
    Problem("small_positive", 11, 2, [1], 2, False),
    Problem("small_positive_shared", 23, 2, [1], 2, False),
    Problem("signs_three_equations", 12, 3, [-1, 2], 3, False),
    Problem("bounds_inequalities", 13, 5, [1, -1, 2], 4, True, ineq=2),
    Problem("all_rows_cone16", 14, 6, [1, 2, 2, -1], 5, True, eq=1, ineq=2, cone_angles=16),
    Problem("twelve_unknowns", 15, 7, [1, -1, 2, 1, 2], 6, True, eq=2, ineq=3),
    Problem("six_unknowns_no_ub", 16, 4, [1, -1], 3, False, ineq=1),
    Problem("cone64", 17, 5, [1, 2, 2, -1], 6, True, cone_angles=64),
    Problem("muscles_only", 18, 7, [], 3, True, eq=1),
]


def main():
    out = sys.stdout
    for P in PROBLEMS:
        write_problem(P, out)
        references(P, out)
        out.write("end\n")
    # One pivoted QR and Q^T d of a 4 x 6 equilibrium matrix.
    rng = np.random.default_rng(21)
    C = rng.uniform(-1, 1, (4, 6))
    d = rng.uniform(-1, 1, 4)
    Q, R, piv = scipy.linalg.qr(C, pivoting=True)
    out.write("qr 4 6\nC " + tokens(C.ravel()) + "\nd " + tokens(d) + "\nR " + tokens(R.ravel()) + "\npiv " +
              " ".join(str(p) for p in piv) + "\nQtd " + tokens(Q.T @ d) + "\nend\n")


if __name__ == "__main__":
    main()
