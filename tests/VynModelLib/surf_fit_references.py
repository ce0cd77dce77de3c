#!/usr/bin/env python3
"""Writes SurfFitReferences.inc: point clouds on known shapes (fixed seed),
with and without Gaussian noise, the true shapes and NumPy's answers on the
same normal equations (lstsq, eigh, eig). Run once; the output is committed.

    python3 surf_fit_references.py > SurfFitReferences.inc
"""
import numpy as np

rng = np.random.default_rng(20261215)
N = 24
SIGMA = 1e-3


def random_rotation():
    q, r = np.linalg.qr(rng.normal(size=(3, 3)))
    q = q @ np.diag(np.sign(np.diag(r)))
    if np.linalg.det(q) < 0:
        q[:, 0] = -q[:, 0]
    return q


def rotation_from_axis(u):
    x, y, z = u
    if x * x + y * y <= 1e-6:
        return np.eye(3)
    e, f = np.hypot(x, y), np.linalg.norm(u)
    cp, sp, ct, st = x / e, y / e, z / f, e / f
    return np.array([[cp * ct, -sp, cp * st], [sp * ct, cp, sp * st], [-st, 0.0, ct]])


def cylinder_reference(p, length):
    m = p.mean(axis=0)
    X = p - m
    w, V = np.linalg.eigh(X.T @ X)
    d = V[:, 2] / np.linalg.norm(V[:, 2])
    R = rotation_from_axis(d)
    q = X @ R
    A = np.column_stack([q[:, 0], q[:, 1], np.ones(len(p))])
    b = q[:, 0] ** 2 + q[:, 1] ** 2
    s = np.linalg.lstsq(A, b, rcond=None)[0]
    radius = 0.5 * np.sqrt(s[0] ** 2 + s[1] ** 2 + 4 * s[2])
    centre = m + R @ np.array([s[0] / 2, s[1] / 2, 0.0])
    return centre, np.array([radius] * 3), d, m


def design(p, model, axis):
    x, y, z = p[:, 0], p[:, 1], p[:, 2]
    if model == 1:
        return np.column_stack([x * x + y * y + z * z, 2 * x, 2 * y, 2 * z])
    if model == 2:
        a2 = p[:, axis] ** 2
        return np.column_stack([x * x + y * y + z * z - a2, a2, 2 * x, 2 * y, 2 * z])
    if model == 3:
        return np.column_stack([x * x, y * y, z * z, 2 * x * y, 2 * x * z, 2 * y * z, 2 * x, 2 * y, 2 * z])
    return np.column_stack([x * x, y * y, z * z, 2 * x, 2 * y, 2 * z])


def ellipsoid_reference(p, model, axis):
    A = design(p, model, axis)
    s = np.linalg.lstsq(A, np.ones(len(p)), rcond=None)[0]
    if model == 3:
        a, b, c, d, e, f, g, h, i = s
        Q = np.array([[a, d, e, g], [d, b, f, h], [e, f, c, i], [g, h, i, -1.0]])
        x0 = np.linalg.lstsq(-Q[:3, :3], np.array([g, h, i]), rcond=None)[0]
        T = np.eye(4)
        T[3, :3] = x0
        R = T @ Q @ T.T
        R = R / -R[3, 3]
        lam, vecs = np.linalg.eig(R[:3, :3])
        order = np.argsort(lam.real)
        radii = 1 / np.sqrt(lam.real[order])
        return x0, radii, vecs.real[:, order[0]]
    coef = np.array([s[0]] * 3)
    lin = s[1:4]
    if model == 2:
        coef[axis] = s[1]
        lin = s[2:5]
    elif model == 0:
        coef = s[:3]
        lin = s[3:6]
    centre = -lin / coef
    k = 1 + np.sum(lin * lin / coef)
    return centre, np.sqrt(k / coef), np.zeros(3)


def plane_reference(p, fixed_point):
    g = 0.1 if np.any(np.sum(p * p, axis=1) < 1e-6) else 0.0
    A = p + np.array([0, 0, g])
    b = -np.ones(len(p))
    if fixed_point is not None:
        A = np.vstack([A, 1000 * (fixed_point + np.array([0, 0, g]))])
        b = np.append(b, -1000.0)
    v = np.linalg.lstsq(A, b, rcond=None)[0]
    v /= np.linalg.norm(v)
    point = p.mean(axis=0) if fixed_point is None else fixed_point
    return point, np.zeros(3), v


def on_ellipsoid(centre, axes, radii, count):
    u = rng.normal(size=(count, 3))
    u /= np.linalg.norm(u, axis=1)[:, None]
    return centre + (u * radii) @ axes.T, u


rows = []


def add(name, kind, axis, length, points, noisy, truth, reference, fixed=np.zeros(3)):
    if noisy:
        points = points + rng.normal(scale=SIGMA, size=points.shape)
    centre, radii, direction = truth
    rc, rr, rd = reference(points)[:3]
    rows.append((name + (" noisy" if noisy else ""), kind, axis, length, points, SIGMA if noisy else 0.0,
                 centre, radii, direction, rc, rr, rd, fixed))


for noisy in (False, True):
    for k in range(3):
        R = random_rotation()
        radius = rng.uniform(0.2, 1.0)
        length = rng.uniform(3.5, 6.0) * radius
        base = rng.uniform(-1, 1, 3)
        # Rings of equally spaced points at random heights and phases: the
        # axis is then exactly a direction of the points' scatter.
        rings, per_ring = 4, N // 4
        h = np.repeat(np.sort(rng.uniform(0, length, rings)), per_ring)
        h[:per_ring], h[-per_ring:] = 0.1 * length, 0.9 * length
        phi = (np.repeat(rng.uniform(0, 2 * np.pi, rings), per_ring) +
               np.tile(np.arange(per_ring) * 2 * np.pi / per_ring, rings))
        local = np.column_stack([radius * np.cos(phi), radius * np.sin(phi), h])
        pts = base + local @ R.T
        # A point of the true axis.
        middle = base + R[:, 2] * length / 2
        add("cylinder %d" % k, 0, 0, length, pts, noisy, (middle, np.array([radius] * 3), R[:, 2]),
            lambda p, L=length: cylinder_reference(p, L))
    centre = rng.uniform(-1, 1, 3)
    radius = rng.uniform(0.3, 2.0)
    pts, _ = on_ellipsoid(centre, np.eye(3), np.array([radius] * 3), N)
    add("sphere", 1, 0, 0, pts, noisy, (centre, np.array([radius] * 3), np.zeros(3)),
        lambda p: ellipsoid_reference(p, 1, 0))
    for axis in range(3):
        radii = np.array([0.8, 0.8, 0.8])
        radii[axis] = 1.4
        centre = rng.uniform(-1, 1, 3)
        pts, _ = on_ellipsoid(centre, np.eye(3), radii, N)
        add("axis-symmetric %d" % axis, 2, axis, 0, pts, noisy, (centre, radii, np.zeros(3)),
            lambda p, a=axis: ellipsoid_reference(p, 2, a))
    R = random_rotation()
    radii = np.array([0.6, 1.1, 1.7])
    centre = rng.uniform(-1, 1, 3)
    pts, _ = on_ellipsoid(centre, R, radii, N)
    add("general", 3, 0, 0, pts, noisy, (centre, radii, R.T.flatten()), lambda p: ellipsoid_reference(p, 3, 0))
    normal = rng.normal(size=3)
    normal /= np.linalg.norm(normal)
    P = rotation_from_axis(normal)
    origin = rng.uniform(-1, 1, 3) + 2 * normal
    pts = origin + np.column_stack([rng.uniform(-1, 1, N), rng.uniform(-1, 1, N), np.zeros(N)]) @ P.T
    add("plane", 4, 0, 0, pts, noisy, (pts.mean(axis=0), np.zeros(3), normal), lambda p: plane_reference(p, None))
    add("plane through a point", 5, 0, 0, pts, noisy, (origin, np.zeros(3), normal),
        lambda p, o=origin: plane_reference(p, o), fixed=origin)


def arr(v):
    return "{" + ", ".join("%.17g" % x for x in np.ravel(v)) + "}"


print("// Written by surf_fit_references.py; do not edit.")
for i, r in enumerate(rows):
    print("const double kFitPoints%d[] = %s;" % (i, arr(r[4])))
print("const AFitCase kFitCases[] = {")
for i, r in enumerate(rows):
    name, kind, axis, length, pts, sigma, c, rad, d, rc, rr, rd, fixed = r
    axes = np.zeros(9)
    axes[:len(np.ravel(d))] = np.ravel(d)
    print('    {"%s", %d, %d, %.17g, %d, kFitPoints%d, %.17g, %s, %s, %s, %s, %s, %s, %s},' %
          (name, kind, axis, length, len(pts), i, sigma, arr(c), arr(rad), arr(axes), arr(rc), arr(rr), arr(rd[:3]),
           arr(fixed)))
print("};")
