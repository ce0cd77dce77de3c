#!/usr/bin/python3
"""Writes TubeMeshReference.inc: the 12-sided tube meshes of a table of
polylines, computed step by step with NumPy from the written rules of the
tube (segment directions, bend frames, interpolated frames of straight
points, stretched rings, twisted strips, end fans). Run once; the output is
committed, so the tests need no Python.

Choices the rules leave open, made the same way here as in the scene code:
a fold-back point (no bisector) takes an interpolated S, R = -D_(k-1) and
Q = R x S; a straight point whose interpolation weights are both zero keeps
the previous point's S.
"""
import math
import pathlib

import numpy as np

TINY = 1e-12


def unit(v, fallback):
    n = np.linalg.norm(v)
    return v / n if n > TINY else np.asarray(fallback, float)


def renorm(v, fallback):
    n = np.linalg.norm(v)
    if 0.9999 <= n <= 1.0001:
        return v
    return v / n if n > TINY else np.asarray(fallback, float)


def aux(q):
    if abs(q[1]) > abs(q[2]):
        return np.array([0.0, 0.0, 1.0])
    if abs(q[0]) > abs(q[1]):
        return np.array([0.0, 1.0, 0.0])
    return np.array([1.0, 0.0, 0.0])


def directions(P):
    D = np.diff(P, axis=0)
    L = np.linalg.norm(D, axis=1)
    eps = 1e-4 * L.max()
    long_ = L >= eps
    D[long_] = D[long_] / L[long_, None]
    m = len(D)
    for k in range(m):
        if long_[k]:
            continue
        later = [g for g in range(k + 1, m) if long_[g]]
        if not later:
            D[k] = D[k - 1]
            continue
        g = later[0]
        f = 1.0 if k > 0 else 0.0
        before = D[k - 1] if k > 0 else np.zeros(3)
        D[k] = (f * before + (g - k) * D[g]) / (f + g - k)
    return D, L


def classify(D, n):
    A = np.zeros(n)
    Q = np.zeros((n, 3))
    R = np.zeros((n, 3))
    S = np.zeros((n, 3))
    kind = np.ones(n, int)
    Q[0] = D[0]
    for k in range(1, n - 1):
        a, b = D[k - 1], D[k]
        A[k] = 0.5 * math.atan2(np.linalg.norm(np.cross(a, b)), a @ b)
        Q[k] = a
        if not A[k] > 1e-4:
            continue
        bis = a + b
        if np.linalg.norm(bis) <= TINY * (np.linalg.norm(a) + np.linalg.norm(b)):
            kind[k] = 2
            continue
        kind[k] = 0
        Q[k] = unit(bis, a)
        R[k] = unit(b - a, aux(Q[k]))
        S[k] = renorm(np.cross(Q[k], R[k]), aux(Q[k]))
    Q[n - 1] = D[n - 2]
    return A, Q, R, S, kind


def frame_straight(D, L, Q, R, S, kind, n):
    for k in range(n):
        if kind[k] == 0:
            continue
        bends = [i for i in range(k + 1, n) if kind[i] == 0]
        q = Q[k]
        if k == 0 and bends:
            S[0] = S[bends[0]]
        elif k == 0:
            r = unit(np.cross(aux(q), q), [1, 0, 0])
            S[0] = renorm(np.cross(q, r), aux(q))
        elif bends:
            l = bends[0]
            T = sum(L[k + 1:l])
            w = L[k] + T
            S[k] = renorm((L[k] * S[k - 1] + T * S[l]) / w, S[k - 1]) if w > 0 else S[k - 1]
        else:
            S[k] = S[k - 1]
        if kind[k] == 2:
            R[k] = renorm(-D[k - 1], aux(S[k]))
            Q[k] = renorm(np.cross(R[k], S[k]), aux(R[k]))
            continue
        r = np.cross(S[k], q)
        if np.linalg.norm(r) <= TINY * np.linalg.norm(q):
            r = np.cross(aux(q), q)
            S[k] = renorm(np.cross(q, r), aux(q))
            r = np.cross(S[k], q)
        R[k] = renorm(r, aux(q))


def tube(points, widths, colours):
    """Vertices, normals, colours and the (mode, indices) sets."""
    P = np.asarray(points, float)
    n = len(P)
    verts, norms, cols, sets = [], [], [], []
    if n < 2 or np.linalg.norm(np.diff(P, axis=0), axis=1).max() < 1e-6:
        return verts, norms, cols, sets
    D, L = directions(P)
    A, Q, R, S, kind = classify(D, n)
    frame_straight(D, L, Q, R, S, kind, n)
    loops = []
    for k in range(n):
        s = 1.0 / math.cos(A[k] / 2)
        ring = {}
        for j in (0, 6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11):
            phi = j * math.pi / 6
            u = math.cos(phi) * S[k] + s * math.sin(phi) * R[k]
            ring[j] = len(verts)
            verts.append(P[k] + widths[k] / 2 * u)
            norms.append(u)
            cols.append(colours[k])
        loops.append([ring[(m + 6) % 12] for m in range(13)])
    for k in range(n - 1):
        y = np.clip(S[k] @ R[k + 1], -1, 1)
        x = np.clip(S[k] @ S[k + 1], -1, 1)
        alpha = math.atan2(y, x)
        t = 0
        step = math.pi / 6
        while alpha > step:
            alpha -= step
            t += 1
        while alpha < -step:
            alpha += step
            t -= 1
        idx = []
        for m in range(13):
            j = m + t
            j = j - 12 if j >= 13 else j + 12 if j < 0 else j
            idx += [loops[k][m], loops[k + 1][j]]
        sets.append((2, idx))
    for end, normal in ((0, -D[0]), (n - 1, D[n - 2])):
        centre = len(verts)
        verts.append(P[end])
        norms.append(normal)
        cols.append(colours[end])
        sets.append((1, [centre] + loops[end]))
    return verts, norms, cols, sets


def helix(count):
    return [(math.cos(0.6 * i), math.sin(0.6 * i), 0.15 * i) for i in range(count)]


CASES = [
    ("straight_x", [(0, 0, 0), (1, 0, 0), (3, 0, 0)], 0.5),
    ("straight_y", [(0, 0, 0), (0, 2, 0), (0, 3, 0)], 0.5),
    ("straight_z", [(1, 1, 0), (1, 1, 1), (1, 1, 4)], 0.5),
    ("bend_90", [(0, 0, 0), (1, 0, 0), (1, 1, 0)], 0.2),
    ("helix", helix(8), 0.1),
    ("zero_run_at_start", [(0, 0, 0), (0, 0, 0), (0, 0, 0), (1, 0, 0), (2, 1, 0)], 0.3),
    ("zero_run_before_bend", [(0, 0, 0), (1, 0, 0), (1, 0, 0), (1, 0, 0), (1, 1, 0), (2, 1, 1)], 0.3),
    ("fold_back", [(0, 0, 0), (1, 0, 0), (0, 0, 0), (0, 1, 0)], 0.2),
    ("fold_back_straight", [(0, 0, 0), (0, 0, 2), (0, 0, 1)], 0.2),
    ("two_points_width_2", [(0, 0, 0), (10, 0, 0)], 2.0),
]


def c_float(v):
    text = "%.9g" % v
    if "." not in text and "e" not in text and "n" not in text:
        text += ".0"
    return text + "f"


def c_floats(values):
    return ", ".join(c_float(v) for v in values)


def main():
    out = [
        "// Written by tube_mesh_reference.py; do not edit.",
        "// name, points (x y z), width, colour per point (r g b a), vertices,",
        "// normals, colours (flat), index sets as kind then count then indices.",
    ]
    for name, points, width in CASES:
        n = len(points)
        colours = [(0.1 * i % 1.0, 0.5, 1.0 - 0.05 * i, 0.8) for i in range(n)]
        widths = [width] * n
        verts, norms, cols, sets = tube(points, widths, colours)
        assert all(np.isfinite(np.ravel(verts))) and all(np.isfinite(np.ravel(norms)))
        flat_sets = []
        for kind, idx in sets:
            flat_sets += [kind, len(idx)] + idx
        out.append("{\"%s\", {%s}, %.17g, {%s},\n {%s},\n {%s},\n {%s},\n {%s}}," % (
            name, ", ".join("%.17g" % c for p in points for c in p), width,
            ", ".join("%.17g" % c for col in colours for c in col),
            c_floats(np.ravel(verts)), c_floats(np.ravel(norms)), c_floats(np.ravel(cols)),
            ", ".join(str(i) for i in flat_sets)))
    path = pathlib.Path(__file__).with_name("TubeMeshReference.inc")
    path.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
