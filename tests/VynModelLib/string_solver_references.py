#!/usr/bin/python3
"""Reference solutions of small string systems for StringSolversTest.cpp.

Every system is assembled as one dense matrix and solved with
numpy.linalg.solve (the scalar tridiagonal one with scipy's banded solver),
so the block eliminations, the elimination orders and the condensation are
checked against a route that shares nothing with them. Run once; writes
StringSolverReferences.inc beside this script.
"""
import os

import numpy as np
from scipy.linalg import solve_banded

rng = np.random.default_rng(70)


def unit(v):
    return v / np.linalg.norm(v)


def contact_block(a, normals):
    """Block of a point in contact: penalty Hessian for a = 3, else
    constraint rows with the normals in slots 3 and 4."""
    B = np.zeros((a, a))
    if a == 3:
        n = normals[0]
        B[:3, :3] = 10.0 * np.outer(n, n) + 0.3 * np.eye(3)
        return B
    for j in range(3, a):
        if j - 3 < len(normals):
            n = normals[j - 3]
            B[:3, j] = n
            B[j, :3] = n
        else:
            B[j, j] = 1.0
    return B


def free_block(a, w):
    B = np.zeros((a, a))
    for j in range(3):
        B[j, j] = w
    for j in range(3, a):
        B[j, j] = 1.0
    return B


def dense(blocks, coupling, a):
    n = len(blocks)
    M = np.zeros((n * a, n * a))
    for i in range(n):
        M[i * a:(i + 1) * a, i * a:(i + 1) * a] = blocks[i]
        if i > 0:
            M[i * a:i * a + 3, (i - 1) * a:(i - 1) * a + 3] = coupling[i] * np.eye(3)
        if i < n - 1:
            M[i * a:i * a + 3, (i + 1) * a:(i + 1) * a + 3] = coupling[i + 1] * np.eye(3)
    return M


def with_string(blocks, a):
    out = []
    for B in blocks:
        C = B.copy()
        C[:3, :3] += 2.0 * np.eye(3)
        out.append(C)
    return out


def plain_case(name, kind, n, a, contacts, w=0.0):
    """kind 'block3': the version-3 solver; 'plain': the version-4 solver
    without condensation. contacts: point -> number of normals."""
    free = [0 if i in contacts else 1 for i in range(n)]
    blocks = [contact_block(a, [unit(rng.normal(size=3)) for _ in range(contacts[i])]) if i in contacts
              else free_block(a, w) for i in range(n)]
    rhs = rng.normal(size=(n, a))
    x = np.linalg.solve(dense(with_string(blocks, a), [-1.0] * (n + 1), a), rhs.reshape(-1)).reshape(n, a)
    return dict(name=name, kind=kind, n=n, a=a, free=free, blocks=blocks, rhs=rhs, coupling=[], points=np.zeros((n, 3)),
                start=np.zeros(3), end=np.zeros(3), x=x, mask=np.ones((n, a)))


def coupling_case(name, n, a, contacts):
    free = [0 if i in contacts else 1 for i in range(n)]
    blocks = []
    for i in range(n):
        B = contact_block(a, [unit(rng.normal(size=3))]) if i in contacts else free_block(a, 0.0)
        B[:3, :3] += 2.5 * np.eye(3)
        blocks.append(B)
    coupling = list(-rng.uniform(0.2, 1.0, size=n + 1))
    rhs = rng.normal(size=(n, a))
    x = np.linalg.solve(dense(blocks, coupling, a), rhs.reshape(-1)).reshape(n, a)
    return dict(name=name, kind="coupling", n=n, a=a, free=free, blocks=blocks, rhs=rhs, coupling=coupling,
                points=np.zeros((n, 3)), start=np.zeros(3), end=np.zeros(3), x=x, mask=np.ones((n, a)))


def condensed_case(name, n, a, contacts):
    """The full version-4 system of a string whose free points carry the
    string residual of their current positions, solved densely."""
    free = [0 if i in contacts else 1 for i in range(n)]
    start, end = rng.normal(size=3), rng.normal(size=3) + np.array([4.0, 0.0, 0.0])
    points = np.array([start + (end - start) * (i + 1) / (n + 1) for i in range(n)]) + 0.3 * rng.normal(size=(n, 3))
    blocks = [contact_block(a, [unit(rng.normal(size=3)) for _ in range(contacts[i])]) if i in contacts
              else free_block(a, 0.0) for i in range(n)]
    rhs = np.zeros((n, a))
    for i in range(n):
        prev = start if i == 0 else points[i - 1]
        nxt = end if i == n - 1 else points[i + 1]
        rhs[i, :3] = prev + nxt - 2.0 * points[i]
        if i in contacts:
            rhs[i] = rng.normal(size=a)
    mask = np.ones((n, a))
    for i in range(n):
        if free[i]:
            mask[i, 3:] = 0.0  # multipliers of free points are not part of the answer
    if contacts:
        x = np.linalg.solve(dense(with_string(blocks, a), [-1.0] * (n + 1), a), rhs.reshape(-1)).reshape(n, a)
    else:
        # A free string is pulled onto its chord at even spacing.
        x = np.zeros((n, a))
        for i in range(n):
            x[i, :3] = start + (end - start) * (i + 1) / (n + 1) - points[i]
        mask[:, 3:] = 0.0
    return dict(name=name, kind="condensed", n=n, a=a, free=free, blocks=blocks, rhs=rhs, coupling=[], points=points,
                start=start, end=end, x=x, mask=mask)


cases = [
    plain_case("version 3, contact at the last point (forwards)", "block3", 6, 3, {5: 1}),
    plain_case("version 3, contact near the start (backwards)", "block3", 7, 3, {1: 1}),
    plain_case("version 3, two contacts in the middle", "block3", 8, 3, {3: 1, 4: 1}),
    plain_case("blocks of 3, every point free (reciprocals only)", "plain", 5, 3, {}, w=0.4),
    plain_case("blocks of 4, contact near the start (backwards)", "plain", 7, 4, {1: 1, 2: 1}),
    plain_case("blocks of 4, contact at the last point (forwards)", "plain", 6, 4, {5: 1}),
    plain_case("blocks of 5, a point on two surfaces", "plain", 6, 5, {2: 2, 3: 1}),
    plain_case("blocks of 5, two points only", "plain", 2, 5, {0: 2}),
    coupling_case("variable couplings, blocks of 3", 5, 3, {2: 1}),
    coupling_case("variable couplings, blocks of 4", 6, 4, {1: 1, 4: 1}),
    coupling_case("variable couplings, blocks of 5", 4, 5, {0: 1, 3: 1}),
    condensed_case("condensed, blocks of 3, free ends", 10, 3, {3: 1, 6: 1}),
    condensed_case("condensed, blocks of 4, contact at point 0", 8, 4, {0: 1, 5: 1}),
    condensed_case("condensed, blocks of 5, one point on two surfaces", 9, 5, {4: 2}),
    condensed_case("condensed, adjacent contacts and a contact at the end", 8, 4, {3: 1, 4: 1, 7: 1}),
    condensed_case("condensed, a single point in contact", 1, 3, {0: 1}),
    condensed_case("condensed, a single point in contact, blocks of 5", 1, 5, {0: 2}),
    condensed_case("condensed, no contact: onto the chord", 6, 4, {}),
    condensed_case("condensed, two free points: onto the chord", 2, 3, {}),
    condensed_case("condensed, one free point: onto the chord", 1, 5, {}),
]


def fmt(values):
    return "{" + ", ".join(repr(float(v)) for v in np.asarray(values).reshape(-1)) + "}"


def padded_blocks(blocks, a):
    out = []
    for B in blocks:
        e = np.zeros(25)
        e[:a * a] = B.reshape(-1)
        out.append(e)
    return np.array(out)


def padded_rows(rows, a):
    out = np.zeros((len(rows), 5))
    out[:, :a] = np.asarray(rows).reshape(len(rows), a)
    return out


lines = ["// Written by string_solver_references.py; do not edit.", ""]
lines.append("const std::vector<StringCase> kStringCases = {")
for c in cases:
    a = c["a"]
    lines.append("    {%r, \"%s\", %d, %d, {%s}," % (c["name"], c["kind"], c["n"], a, ", ".join(str(f) for f in c["free"])))
    lines[-1] = lines[-1].replace("'", '"')
    lines.append("     %s," % fmt(padded_blocks(c["blocks"], a)))
    lines.append("     %s," % fmt(padded_rows(c["rhs"], a)))
    lines.append("     %s, %s, %s, %s," % (fmt(c["coupling"]), fmt(c["points"]), fmt(c["start"]), fmt(c["end"])))
    lines.append("     %s, %s}," % (fmt(padded_rows(c["x"], a)), fmt(padded_rows(c["mask"], a))))
lines.append("};")
lines.append("")

# Scalar tridiagonal system against the banded solver.
n = 6
sub, sup = rng.normal(size=n), rng.normal(size=n)
diag = 4.0 + rng.uniform(size=n)
d = rng.normal(size=n)
ab = np.zeros((3, n))
ab[0, 1:] = sup[:-1]
ab[1] = diag
ab[2, :-1] = sub[1:]
x = solve_banded((1, 1), ab, d)
lines.append("const std::vector<double> kTriSub = %s, kTriDiag = %s, kTriSup = %s, kTriRhs = %s, kTriX = %s;" %
             (fmt(sub), fmt(diag), fmt(sup), fmt(d), fmt(x)))

# A 5 x 5 matrix: determinants of its leading parts and its inverse.
M = rng.normal(size=(5, 5)) + 2.0 * np.eye(5)
dets = [np.linalg.det(M[:k, :k]) for k in range(1, 6)]
lines.append("const std::vector<double> kMatrix5 = %s, kLeadingDets = %s, kInverse5 = %s;" %
             (fmt(M), fmt(dets), fmt(np.linalg.inv(M))))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "StringSolverReferences.inc"), "w") as f:
    f.write("\n".join(lines) + "\n")
