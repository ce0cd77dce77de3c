#!/usr/bin/python3
"""Reference values of the interior-point solver tests, computed once with
CVXOPT (Debian python3-cvxopt, python3-numpy; run with /usr/bin/python3):

    /usr/bin/python3 tests/math/ref/make_cvxopt_refs.py > tests/math/ref/CvxoptReference.inc

Reads the MPS/QPS files of tests/math/data and converts them exactly as
tests/math/QpsReader.cpp does (same row order), solves them with
cvxopt.solvers.qp (quadratic) or cvxopt.solvers.lp (linear) to tight
tolerances with the LDL KKT solver (the default Cholesky one returns wrong
points for a singular P without inequality rows, as HS52 has), and writes one table row per problem: the objective without the
file's constant and CVXOPT's status. It also builds the benchmark's
muscle-recruitment problem from the same 64-bit LCG and times
cvxopt.solvers.qp on it with default options (printed to standard error,
recorded in bench/math/CvxBench.cpp).
"""
import math
import os
import sys
import time

import cvxopt
from cvxopt import matrix, spmatrix, solvers

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
INF = float("inf")


def read_qps(name):
    rows, row_index, columns, column_index = [], {}, [], {}
    cost, lower, upper, quad = [], [], [], {}
    objective_row, objective_rhs, section = None, 0.0, None

    def column(label):
        if label not in column_index:
            column_index[label] = len(columns)
            columns.append(label)
            cost.append(0.0)
            lower.append(0.0)
            upper.append(INF)
        return column_index[label]

    for line in open(os.path.join(DATA, name)):
        line = line.rstrip("\r\n")
        if not line or line[0] == "*":
            continue
        f = line.split()
        if not f:
            continue
        if line[0] != " ":
            section = f[0]
            continue
        if section == "ROWS":
            if f[0] == "N":
                objective_row = objective_row or f[1]
            else:
                row_index[f[1]] = len(rows)
                rows.append({"type": f[0], "entries": [], "rhs": 0.0, "range": None})
        elif section == "COLUMNS":
            j = column(f[0])
            for k in range(1, len(f) - 1, 2):
                v = float(f[k + 1])
                if f[k] == objective_row:
                    cost[j] = v
                else:
                    rows[row_index[f[k]]]["entries"].append((j, v))
        elif section in ("RHS", "RANGES"):
            for k in range(1, len(f) - 1, 2):
                v = float(f[k + 1])
                if section == "RHS" and f[k] == objective_row:
                    objective_rhs = v
                elif section == "RHS":
                    rows[row_index[f[k]]]["rhs"] = v
                else:
                    rows[row_index[f[k]]]["range"] = v
        elif section == "BOUNDS":
            j = column_index[f[2]]
            v = float(f[3]) if len(f) > 3 else 0.0
            if f[0] == "UP":
                upper[j] = v
            elif f[0] == "LO":
                lower[j] = v
            elif f[0] == "FX":
                lower[j] = upper[j] = v
            elif f[0] == "FR":
                lower[j], upper[j] = -INF, INF
            elif f[0] == "MI":
                lower[j] = -INF
            elif f[0] == "PL":
                upper[j] = INF
            else:
                raise ValueError(f[0])
        elif section == "QUADOBJ":
            a, b = column_index[f[0]], column_index[f[1]]
            quad[(max(a, b), min(a, b))] = float(f[2])
    return {"rows": rows, "cost": cost, "lower": lower, "upper": upper, "quad": quad,
            "objective_rhs": objective_rhs, "n": len(columns)}


def solver_form(p, with_quadratic=True):
    g, h, a, b = [], [], [], []

    def add(target, rhs, entries, sign, bound):
        i = len(rhs)
        target.extend((i, j, sign * v) for j, v in entries)
        rhs.append(sign * bound)

    for row in p["rows"]:
        if row["range"] is None:
            if row["type"] == "E":
                add(a, b, row["entries"], 1.0, row["rhs"])
            else:
                add(g, h, row["entries"], 1.0 if row["type"] == "L" else -1.0, row["rhs"])
            continue
        r = abs(row["range"])
        low, high = row["rhs"] - r, row["rhs"]
        if row["type"] == "G" or (row["type"] == "E" and row["range"] > 0):
            low, high = row["rhs"], row["rhs"] + r
        add(g, h, row["entries"], 1.0, high)
        add(g, h, row["entries"], -1.0, low)
    n = p["n"]
    for j in range(n):
        if p["lower"][j] == p["upper"][j]:
            continue
        if math.isfinite(p["upper"][j]):
            add(g, h, [(j, 1.0)], 1.0, p["upper"][j])
        if math.isfinite(p["lower"][j]):
            add(g, h, [(j, 1.0)], -1.0, p["lower"][j])
    for j in range(n):
        if p["lower"][j] == p["upper"][j]:
            add(a, b, [(j, 1.0)], 1.0, p["lower"][j])
    quad = p["quad"] if with_quadratic else {}
    return n, quad, g, h, a, b


def sparse(entries, rows, cols):
    if not entries:
        return spmatrix([], [], [], (rows, cols))
    return spmatrix([v for _, _, v in entries], [i for i, _, _ in entries], [j for _, j, _ in entries], (rows, cols))


def solve(n, quad, cost, g, h, a, b, tight=True):
    G = sparse(g, len(h), n)
    A = sparse(a, len(b), n)
    options = {"show_progress": False}
    if tight:
        options.update({"abstol": 1e-9, "reltol": 1e-9, "feastol": 1e-9, "maxiters": 200})
    q = matrix(cost)
    hh = matrix(h) if h else matrix(0.0, (0, 1))
    bb = matrix(b) if b else matrix(0.0, (0, 1))
    if quad:
        entries = []
        for (i, j), v in quad.items():
            entries.append((i, j, v))
            if i != j:
                entries.append((j, i, v))
        P = sparse(entries, n, n)
        result = solvers.qp(P, q, G, hh, A, bb, options=options, kktsolver="ldl")
    else:
        result = solvers.lp(q, G, hh, A, bb, options=options, kktsolver="ldl")
    return result


def recruitment(muscles, equations, seed):
    state = [seed]
    mask = (1 << 64) - 1

    def next_uniform():
        state[0] = (state[0] * 6364136223846793005 + 1442695040888963407) & mask
        return (state[0] >> 11) * 2.0 ** -53

    a = {}
    for j in range(muscles):
        count = 1 + int(next_uniform() * 4.0)
        rows = [j] if j < equations else []
        while len(rows) < count:
            r = int(next_uniform() * equations)
            if r not in rows:
                rows.append(r)
        for r in rows:
            magnitude = 0.2 + 0.8 * next_uniform()
            a[(r, j)] = -magnitude if next_uniform() < 0.5 else magnitude
    feasible = [0.05 + 0.45 * next_uniform() for _ in range(muscles)]
    b = [0.0] * equations
    for (r, j), v in a.items():
        b[r] += v * feasible[j]
    P = spmatrix(2.0, range(muscles), range(muscles))
    q = matrix(0.0, (muscles, 1))
    G = sparse([(j, j, -1.0) for j in range(muscles)] + [(muscles + j, j, 1.0) for j in range(muscles)],
               2 * muscles, muscles)
    h = matrix([0.0] * muscles + [1.0] * muscles)
    A = spmatrix([v for v in a.values()], [r for r, _ in a], [j for _, j in a], (equations, muscles))
    return P, q, G, h, A, matrix(b)


QPS = ["hs21.qps", "hs35.qps", "hs51.qps", "hs52.qps", "hs53.qps", "hs76.qps", "hs118.qps", "tame.qps",
       "share2qp.mps"]
LPS = ["afiro.mps", "share2qp.mps", "e226.mps", "finnis.mps", "galenet.mps"]


def main():
    print("// Generated by tests/math/ref/make_cvxopt_refs.py with CVXOPT %s: do not edit." % cvxopt.__version__)
    print("// {file, quadratic part used, objective without the file's constant (kNoValue when not")
    print("// optimal), CVXOPT status}")
    for files, quadratic in ((QPS, True), (LPS, False)):
        for name in files:
            p = read_qps(name)
            n, quad, g, h, a, b = solver_form(p, quadratic)
            result = solve(n, quad, p["cost"], g, h, a, b)
            value = "%.12e" % result["primal objective"] if result["status"] == "optimal" else "kNoValue"
            print('{"%s", %s, %s, "%s"},' % (name, "true" if quadratic else "false", value, result["status"]))

    P, q, G, h, A, b = recruitment(300, 50, 12345)
    result = solvers.qp(P, q, G, h, A, b, options={"show_progress": False})
    times = []
    for _ in range(15):
        start = time.process_time()
        solvers.qp(P, q, G, h, A, b, options={"show_progress": False})
        times.append(time.process_time() - start)
    times.sort()
    print('{"recruitment-300-50-12345", true, %.12e, "%s"},' % (result["primal objective"], result["status"]))
    sys.stderr.write("cvxopt.solvers.qp on the 300-muscle problem: median %.2f ms of process time over 15 runs, %d iterations\n"
                     % (1e3 * times[len(times) // 2], result["iterations"]))


if __name__ == "__main__":
    main()
