#!/usr/bin/python3
"""Writes WrapReferences.inc: reference stiffness blocks, their inverses and
the solutions of wrapping position problems, computed independently of the
C++ code (Debian's /usr/bin/python3 with NumPy and cvxopt; the spring network assembled spring by spring with NumPy, the QPs
solved by cvxopt). Run from this folder: python3 wrap_references.py"""
import numpy as np
from cvxopt import matrix, solvers


def tables(nA, nL, long_arg, lat_arg, long_ratio=None, lat_ratio=None):
    kT = nL * lat_arg / (nA + 2.0)
    kL = (nA + 1.0) * long_arg / nL
    lat = np.full((nA, max(nL - 1, 0)), kT)
    lon = np.full((nA + 1, nL), kL)
    if lat_ratio is not None:
        lat += np.asarray(lat_ratio).reshape(nA, nL - 1) * nL * long_arg
    if long_ratio is not None:
        lon *= np.asarray(long_ratio).reshape(nA + 1, nL)
    return lat, lon


def block(nA, nL, lat, lon):
    """One coordinate block of P, spring by spring."""
    n = nA * nL
    K = np.zeros((n, n))

    def spring(a, b, k):
        for p in (a, b):
            if p is not None:
                K[p, p] += k
        if a is not None and b is not None:
            K[a, b] -= k
            K[b, a] -= k

    for s in range(nL):
        for i in range(nA + 1):
            k = (n + 1.0) if nL == 1 else lon[i, s]
            spring((i - 1) * nL + s if i > 0 else None, i * nL + s if i < nA else None, k)
    for i in range(nA):
        for s in range(nL - 1):
            spring(i * nL + s, i * nL + s + 1, lat[i, s])
    return K


def fmt(values):
    return "{" + ", ".join("%.17g" % v for v in np.ravel(values, order="F")) + "}"


def stiffness_cases():
    cases = [("LineOnePoint", 1, 1, 1.0, 1.0, None, None),
             ("LineFivePointsIgnoresArguments", 5, 1, 3.0, 2.0, None, None),
             ("Sheet2x2", 2, 2, 1.0, 1.0, None, None),
             ("Sheet3x4Uniform", 3, 4, 1.5, 0.7, None, None),
             ("Sheet3x4Ratios", 3, 4, 1.5, 0.7,
              [1.0, 0.5, 2.0, 1.0, 1.2, 0.0, 1.0, 0.8, 1.0, 1.0, 3.0, 1.0, 0.9, 1.0, 1.0, 1.1],
              [0.0, 0.5, 1.0, 2.0, 0.0, 0.25, 1.0, 1.0, 0.0])]
    out = []
    for name, nA, nL, la, ta, lr, tr in cases:
        lat, lon = tables(nA, nL, la, ta, lr, tr)
        K = block(nA, nL, lat, lon)
        out.append('  {"%s", %d, %d, %.17g, %.17g, %s, %s,\n   %s,\n   %s},' %
                   (name, nA, nL, la, ta, fmt(lr) if lr else "{}", fmt(tr) if tr else "{}",
                    fmt(K), fmt(np.linalg.inv(K))))
    return out


def problem(nA, nL, la, ta, ends, lr=None, tr=None):
    lat, lon = tables(nA, nL, la, ta, lr, tr)
    n = nA * nL
    P = np.kron(np.eye(3), block(nA, nL, lat, lon))
    q = np.zeros(3 * n)
    for s, (o, e) in enumerate(ends):
        for a in range(3):
            q[s + a * n] -= lon[0, s] * o[a]
            q[n - nL + s + a * n] -= lon[nA, s] * e[a]
    return P, q


def qp(P, q, G, h):
    solvers.options.update(show_progress=False, abstol=1e-13, reltol=1e-13, feastol=1e-13, maxiters=200)
    r = solvers.qp(matrix(P), matrix(q), matrix(G), matrix(h))
    assert r["status"] == "optimal", r["status"]
    return np.array(r["x"]).ravel(), np.array(r["z"]).ravel()


def contact_rows(n, points, normals, offsets):
    """Rows -normal . p <= -offset: point p stays on the outer side."""
    G, h, rows = [], [], []
    for p, nrm, d in zip(points, normals, offsets):
        g = np.zeros(3 * n)
        for a in range(3):
            g[p + a * n] = -nrm[a]
        G.append(g)
        h.append(-d)
        rows.append("{%d, {%.17g, %.17g, %.17g}, %.17g}" % (p + 1, -nrm[0], -nrm[1], -nrm[2], -d))
    return G, h, rows


def position_cases():
    out = []
    # A string pressed onto a tilted plane.
    nA = 6
    P, q = problem(nA, 1, 1.0, 1.0, [((0, 0, 0), (1, 0, 0))])
    nrm = np.array([0.2, 0.1, 1.0]) / np.linalg.norm([0.2, 0.1, 1.0])
    G, h, rows = contact_rows(nA, range(nA), [nrm] * nA, [0.15] * nA)
    out.append(("StringOnPlane", nA, 1, 1.0, 1.0, [((0, 0, 0), (1, 0, 0))], rows, [], [], P, q, G, h))
    # A string over the tangent planes of a cylinder (axis along y).
    nA = 8
    P, q = problem(nA, 1, 1.0, 1.0, [((0, 0, 0), (1, 0, 0))])
    centre, radius = np.array([0.5, 0.0, -0.25]), 0.4
    normals, offsets = [], []
    for i in range(nA):
        chord = np.array([(i + 1.0) / (nA + 1.0), 0.0, 0.0])
        d = chord - centre
        d[1] = 0.0
        d /= np.linalg.norm(d)
        normals.append(d)
        offsets.append(d @ (centre + radius * d))
    G, h, rows = contact_rows(nA, range(nA), normals, offsets)
    out.append(("StringOnCylinder", nA, 1, 1.0, 1.0, [((0, 0, 0), (1, 0, 0))], rows, [], [], P, q, G, h))
    # A 3 x 4 sheet (4 points along 3 strings) with a plane, a distance row
    # and a linear row, all active.
    nA, nL = 4, 3
    ends = [((0, 0.3 * s, 0), (1, 0.3 * s + 0.1, 0.05)) for s in range(nL)]
    lr = [1.0, 1.2, 0.9, 1.0, 1.0, 1.1, 0.8, 1.0, 1.0, 1.0, 1.3, 1.0, 1.0, 0.7, 1.0]
    tr = [0.5, 0.0, 1.0, 0.2, 0.0, 0.0, 0.3, 1.0]
    P, q = problem(nA, nL, 1.0, 2.0, ends, lr, tr)
    n = nA * nL
    x0 = np.linalg.solve(P, -q)
    pts = [i * nL + 1 for i in range(nA)]
    G, h, rows = contact_rows(n, pts, [np.array([0, 0, 1.0])] * nA, [0.1] * nA)
    chain = [i * nL for i in range(nA)]
    g = np.zeros(3 * n)
    for a, b in zip(chain[:-1], chain[1:]):
        pa = np.array([x0[a + k * n] for k in range(3)])
        pb = np.array([x0[b + k * n] for k in range(3)])
        u = (pb - pa) / np.linalg.norm(pb - pa)
        for k in range(3):
            g[b + k * n] += u[k]
            g[a + k * n] -= u[k]
    cols = [j for j in range(3 * n) if g[j] != 0.0]
    dist = ["{{%s}, {%s}, %.17g, %d, %d}" % (", ".join(map(str, cols)), ", ".join("%.17g" % g[j] for j in cols),
                                            g @ x0 - 0.01, chain[0], chain[-1])]
    G.append(g)
    h.append(g @ x0 - 0.01)
    w = np.zeros(3 * n)
    w[10 + n] = 1.0
    w[4 + 2 * n] = 0.5
    w[7] = 1e-17  # dropped: at or below 1e-16
    lin = ["{%s, %.17g}" % (fmt(w), w @ x0 - 0.02)]
    G.append(np.where(np.abs(w) > 1e-16, w, 0.0))
    h.append(w @ x0 - 0.02)
    out.append(("Sheet3x4Rows", nA, nL, 1.0, 2.0, ends, rows, dist, lin, P, q, G, h, lr, tr))
    text = []
    for case in out:
        name, nA, nL, la, ta, ends, rows, dist, lin, P, q, G, h = case[:13]
        lr, tr = (case[13], case[14]) if len(case) > 13 else (None, None)
        x, z = qp(P, q, np.array(G), np.array(h, dtype=float))
        endtext = ", ".join("{{%s}, {%s}}" % (", ".join("%.17g" % v for v in o), ", ".join("%.17g" % v for v in e))
                            for o, e in ends)
        text.append('  {"%s", %d, %d, %.17g, %.17g, %s, %s,\n   {%s},\n   {%s},\n   {%s},\n   {%s},\n   %s,\n   %s},' %
                    (name, nA, nL, la, ta, fmt(lr) if lr else "{}", fmt(tr) if tr else "{}", endtext,
                     ", ".join(rows), ", ".join(dist), ", ".join(lin), fmt(x), fmt(z)))
    return text


with open("WrapReferences.inc", "w") as f:
    f.write("// Generated by wrap_references.py (NumPy, cvxopt); do not edit by hand.\n")
    f.write("// Stiffness cases: name, nAxial, nLat, longitudinal, lateral, longitudinal ratios,\n")
    f.write("// lateral ratios, one coordinate block of P and of its inverse (column-major).\n")
    f.write("#define WRAP_STIFFNESS_CASES \\\n")
    f.write(" \\\n".join(l.replace("\n", " \\\n") for l in stiffness_cases()) + "\n")
    f.write("// Position cases: name, nAxial, nLat, stiffness arguments, ratio tables, string ends,\n")
    f.write("// contact rows (1-based point, c, rhs), distance rows, linear rows, cvxopt x and z.\n")
    f.write("#define WRAP_POSITION_CASES \\\n")
    f.write(" \\\n".join(l.replace("\n", " \\\n") for l in position_cases()) + "\n")
