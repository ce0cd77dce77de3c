#!/usr/bin/python3
"""Writes FitPlaneReference.inc: weighted point sets and the plane through
each, from numpy.linalg.eigh of the weighted scatter matrix
sum((w_i (p_i - c)) (w_i (p_i - c))^T) / W with c the weighted centroid.
Run once from this folder; the tests read the written file only."""
import numpy as np

rng = np.random.default_rng(20261215)
sets = []
# Noisy points near a tilted plane, weighted.
n = np.array([0.3, -0.5, 0.8]); n /= np.linalg.norm(n)
a = np.cross(n, [1, 0, 0]); a /= np.linalg.norm(a)
b = np.cross(n, a)
p = np.array([1.0, 2.0, -0.5])
pts = [p + s * a + t * b + 0.01 * rng.normal() * n for s, t in rng.uniform(-2, 2, (12, 2))]
sets.append((np.array(pts), rng.uniform(0.2, 3.0, 12)))
# Scattered points, weighted.
sets.append((rng.uniform(-5, 5, (7, 3)), rng.uniform(0.5, 1.5, 7)))
# Flat in z, far from the origin, unweighted.
pts = np.column_stack([rng.uniform(-1, 1, 9), rng.uniform(-1, 1, 9), np.full(9, 40.0) + 1e-3 * rng.normal(size=9)])
sets.append((pts, None))

out = ["// Written by fit_plane_reference.py; do not edit.", "struct FitPlaneReference {",
       "  std::vector<double> points;", "  std::vector<double> weights;  // empty: all 1",
       "  double plane[4];", "};", "const std::vector<FitPlaneReference> kFitPlaneReferences = {"]
for pts, w in sets:
    ww = np.ones(len(pts)) if w is None else w
    W = ww.sum()
    c = (ww[:, None] * pts).sum(axis=0) / W
    d = ww[:, None] * (pts - c)
    M = d.T @ d / W
    vals, vecs = np.linalg.eigh(M)
    normal = vecs[:, 0]
    plane = list(normal) + [-normal @ c]
    f = lambda xs: ", ".join(repr(float(x)) for x in xs)
    out.append("    {{%s}, {%s}, {%s}}," % (f(pts.ravel()), "" if w is None else f(w), f(plane)))
out.append("};")
open("FitPlaneReference.inc", "w").write("\n".join(out) + "\n")
