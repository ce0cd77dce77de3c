#!/usr/bin/python3
"""Makes SurfaceReference.inc: closest points on the analytic surfaces found
independently of the library, by dense sampling of each smooth piece of the
surface in its own angles followed by a local minimisation of the squared
distance (derivatives by complex step), and for the ellipsoid also by the
root of the Lagrange equation of the distance.

Run once with the Debian python3-numpy and python3-scipy:
/usr/bin/python3 surface_reference.py (writes SurfaceReference.inc beside itself;
the minimiser's own diagnostics on standard output are not part of it).
"""
import os

import numpy as np
from scipy import optimize

RNG = np.random.default_rng(20261214)
PI = np.pi


def sphere_pieces(R):
    return [(lambda a: R * np.array([np.cos(a[0]) * np.cos(a[1]), np.sin(a[0]) * np.cos(a[1]), np.sin(a[1])]),
             [(-PI, PI), (-PI / 2, PI / 2)])]


def ellipsoid_pieces(a, b, c, zlo=-PI / 2, zhi=PI / 2, shift=0.0):
    return [(lambda x: np.array([a * np.cos(x[0]) * np.cos(x[1]), b * np.sin(x[0]) * np.cos(x[1]),
                                 c * np.sin(x[1]) + shift]),
             [(-PI, PI), (zlo, zhi)])]


def torus_pieces(R, r, tlo=-PI, thi=PI, shift=0.0):
    return [(lambda x: np.array([(R + r * np.cos(x[1])) * np.cos(x[0]), (R + r * np.cos(x[1])) * np.sin(x[0]),
                                 r * np.sin(x[1]) + shift]),
             [(-PI, PI), (tlo, thi)])]


def disc_piece(rmax, z):
    return [(lambda x: np.array([x[1] * np.cos(x[0]), x[1] * np.sin(x[0]), z + 0.0 * x[1]]),
             [(-PI, PI), (0.0, rmax)])]


def cylinder_pieces(R, L, c1, c2, circ1, circ2):
    circ1 = circ1 and c1 < 1.0
    circ2 = circ2 and c2 < 1.0
    pieces = [(lambda x: np.array([R * np.cos(x[0]), R * np.sin(x[0]), x[1] + 0.0 * x[0]]), [(-PI, PI), (0.0, L)])]
    if circ1:
        r1 = c1 * R
        pieces += torus_pieces(R - r1, r1, 0.0, PI / 2, L) + disc_piece(R - r1, L + r1)
    else:
        pieces += ellipsoid_pieces(R, R, c1 * R, 0.0, PI / 2, L)
    if circ2:
        r2 = c2 * R
        pieces += torus_pieces(R - r2, r2, -PI / 2, 0.0) + disc_piece(R - r2, -r2)
    else:
        pieces += ellipsoid_pieces(R, R, c2 * R, -PI / 2, 0.0)
    return pieces


def complex_step_grad(f, x):
    h = 1e-30
    g = np.zeros(len(x))
    for i in range(len(x)):
        xc = np.array(x, dtype=complex)
        xc[i] += 1j * h
        g[i] = f(xc).imag / h
    return g


def local_minima(pieces, q, n=121):
    """All local minima of |q - P| over the pieces, best first."""
    found = []
    for P, bounds in pieces:
        obj = lambda x: np.sum((q - P(x)) ** 2)
        u = np.linspace(bounds[0][0], bounds[0][1], n)
        v = np.linspace(bounds[1][0], bounds[1][1], n)
        vals = np.array([[obj(np.array([uu, vv])) for vv in v] for uu in u])
        # start from every sample that is a minimum among its grid neighbours
        starts = []
        for i in range(n):
            for j in range(n):
                nb = vals[max(i - 1, 0):i + 2, max(j - 1, 0):j + 2]
                if vals[i, j] <= nb.min():
                    starts.append((vals[i, j], u[i], v[j]))
        starts.sort()
        for _, uu, vv in starts[:6]:
            res = optimize.minimize(obj, [uu, vv], jac=lambda x: complex_step_grad(obj, x), method="L-BFGS-B",
                                    bounds=[(None, None), bounds[1]],
                                    options={"ftol": 1e-30, "gtol": 1e-15, "maxiter": 2000})
            x = res.x
            # Newton polish of the stationary point where it is interior.
            if bounds[1][0] + 1e-9 < x[1] < bounds[1][1] - 1e-9:
                for _ in range(8):
                    g = complex_step_grad(obj, x)
                    H = np.array([complex_step_grad(lambda y: obj(y), x + dx) - g for dx in
                                  (np.array([1e-6, 0.0]), np.array([0.0, 1e-6]))]) / 1e-6
                    H = 0.5 * (H + H.T)
                    try:
                        step = np.linalg.solve(H, g)
                    except np.linalg.LinAlgError:
                        break
                    xn = x - step
                    # The squared distance is too flat here to compare; the
                    # gradient is not.
                    if not (bounds[1][0] <= xn[1] <= bounds[1][1]) or \
                            np.linalg.norm(complex_step_grad(obj, xn)) >= np.linalg.norm(g):
                        break
                    x = xn
            p = np.real(P(x))
            found.append((np.linalg.norm(q - p), p))
    found.sort(key=lambda t: t[0])
    return found


def unique_closest(pieces, q):
    found = local_minima(pieces, q)
    best_d, best_p = found[0]
    for d, p in found[1:]:
        if np.linalg.norm(p - best_p) > 1e-4 and d - best_d < 1e-6:
            return None  # two closest points: no reference
    return best_d, best_p


def lagrange_ellipsoid(e, y):
    """Closest point of the ellipsoid with semi-axes e to y (no zero
    component): x_i = e_i^2 y_i / (t + e_i^2) with t the largest root of
    sum (e_i y_i / (t + e_i^2))^2 = 1."""
    e = np.asarray(e, float)
    y = np.asarray(y, float)
    F = lambda t: np.sum((e * y / (t + e * e)) ** 2) - 1.0
    lo = -np.min(e * e) + np.min(e * np.abs(y)) * 1e-3
    while F(lo) < 0:
        lo = 0.5 * (lo - np.min(e * e))
    hi = np.linalg.norm(e * y) + 1.0
    t = optimize.brentq(F, lo, hi, xtol=1e-300, rtol=8.9e-16, maxiter=500)
    return e * e * y / (t + e * e)


def random_points(scale, centre, count, near):
    pts = []
    for _ in range(count):
        d = RNG.normal(size=3)
        d /= np.linalg.norm(d)
        r = RNG.uniform(0.2, 0.98) if near == "inside" else (
            RNG.uniform(1.01, 1.2) if near == "near" else RNG.uniform(2.0, 4.0))
        pts.append(centre + d * r * scale)
    return pts


def emit_rows(kind, params, pieces, points, out):
    for q in points:
        q = np.asarray(q, float)
        res = unique_closest(pieces, q)
        if res is None:
            continue
        d, p = res
        vals = list(params) + [0.0] * (6 - len(params))
        out.append("  {%d, {%s}, {%s}, {%s}, %.17g}," % (
            kind, ", ".join("%.17g" % v for v in vals), ", ".join("%.17g" % v for v in q),
            ", ".join("%.17g" % v for v in p), d))


def main():
    out = []
    emit = out.append
    rows = []
    for R in (1.0, 0.05):
        pts = sum((random_points(R, np.zeros(3), 3, k) for k in ("inside", "near", "far")), [])
        emit_rows(0, [R], sphere_pieces(R), pts, rows)
    for e in ((3.0, 2.0, 1.0), (0.5, 1.5, 0.8), (2.0, 2.0, 1.0), (1.0, 2.0, 2.0)):
        pts = sum((random_points(max(e) * 0.6, np.zeros(3), 3, k) for k in ("inside", "near", "far")), [])
        emit_rows(1, e, ellipsoid_pieces(*e), pts, rows)
    for R, r in ((0.3, 0.2), (1.0, 0.25)):
        pts = sum((random_points(R + r, np.zeros(3), 3, k) for k in ("inside", "near", "far")), [])
        emit_rows(2, [R, r], torus_pieces(R, r), pts, rows)
    cylinders = ((1.0, 4.0, 0.1, 0.1, 0, 0), (0.5, 2.0, 0.6, 1.5, 0, 0), (1.0, 4.0, 0.1, 0.3, 1, 1),
                 (0.8, 3.0, 0.5, 0.9, 1, 0))
    for cyl in cylinders:
        R, L = cyl[0], cyl[1]
        pts = []
        for _ in range(4):  # around the barrel, inside and outside
            phi = RNG.uniform(-PI, PI)
            rho = RNG.uniform(0.3, 1.8) * R
            pts.append([rho * np.cos(phi), rho * np.sin(phi), RNG.uniform(0.3, 0.7) * L])
        for end in (0.0, L):  # near each end: inside, beside, beyond
            for rho_f, dz in ((0.9, 0.02), (0.95, -0.03), (1.1, 0.05), (0.4, -0.3 * R), (1.3, 0.5 * R),
                              (0.99, 0.004), (1.05, -0.01)):
                phi = RNG.uniform(-PI, PI)
                z = end + dz if end == 0.0 else end - dz
                pts.append([rho_f * R * np.cos(phi), rho_f * R * np.sin(phi), z])
        emit_rows(3, cyl, cylinder_pieces(*cyl), pts, rows)
    emit("// Made by surface_reference.py (sampling and local minimisation); do not edit.")
    emit("// {kind (0 sphere, 1 ellipsoid, 2 torus, 3 cylinder), shape, query, closest point, distance}")
    emit("const ReferenceCase kReferenceCases[] = {")
    emit("\n".join(rows))
    emit("};")
    emit("// {semi-axes, query, closest point} from the root of the Lagrange equation.")
    emit("const LagrangeCase kLagrangeCases[] = {")
    for e in ((3.0, 2.0, 1.0), (0.5, 1.5, 0.8), (2.0, 2.0, 1.0), (1.0, 1.0, 1.0), (5.0, 0.3, 0.2)):
        for kind in ("inside", "near", "far", "far"):
            for q in random_points(max(e) * 0.5, np.zeros(3), 1, kind):
                x = lagrange_ellipsoid(e, q)
                emit("  {{%s}, {%s}, {%s}}," % tuple(", ".join("%.17g" % v for v in arr) for arr in (e, q, x)))
    emit("};")
    # Wrapping asks for points a little inside or outside the surface, where
    # the root is close to that of a point on it.
    emit("// {semi-axes, query, closest point}: queries at small elevations along the normal.")
    emit("const LagrangeCase kNearSurfaceLagrangeCases[] = {")
    for e in ((1.0, 1.0, 0.8), (3.0, 2.0, 1.0), (5.0, 0.3, 0.2), (0.02, 0.015, 0.01)):
        e = np.asarray(e)
        for h in (-2e-2, -1e-3, -1e-6, -1e-9, 1e-9, 1e-6, 1e-3, 2e-2):
            d = RNG.normal(size=3)
            d /= np.linalg.norm(d)
            on = d / np.sqrt(np.sum((d / e) ** 2))
            n = on / (e * e)
            n /= np.linalg.norm(n)
            q = on + h * np.min(e) * n
            x = lagrange_ellipsoid(e, q)
            emit("  {{%s}, {%s}, {%s}}," % tuple(", ".join("%.17g" % v for v in arr) for arr in (e, q, x)))
    emit("};")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "SurfaceReference.inc")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
