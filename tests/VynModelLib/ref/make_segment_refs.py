#!/usr/bin/python3
"""Writes SegmentReferences.inc: rigid-body references for the segment tests.

Run once from this folder: ./make_segment_refs.py (needs python3-pykdl,
python3-scipy, python3-numpy). It also writes ../models/mech_segments.vyn,
one segment per inertia case (seg0, seg1, ...) and a segment "start" with
initial conditions. The values come from KDL's RigidBodyInertia
(inertia moved between centre of mass and origin, momentum of a twist) and
SciPy's Rotation, not from the library's formulas:

- inertia: the origin inertia and the centre-of-mass inertia of every case,
  principal moments from numpy.linalg.eigh;
- states: kinetic energy 1/2 twist . (I twist), potential energy, the
  Newton-Euler inertia wrench -(I a + v x* I v) in segment axes about the
  origin, the velocity of a point carried by the segment along a direction;
- relative states: a reference frame in motion and the segment's motion
  given relative to it; the absolute state is composed from the two, the
  wrench is that of the relative motion.
"""
import numpy as np
import PyKDL as kdl
from scipy.spatial.transform import Rotation

RNG = np.random.default_rng(49)
GRAVITY = np.array([0.3, -9.81, 0.5])

# name, mass, Jii, Jij (xy, yz, xz), sCoM, JaboutCoMOnOff
INERTIA = [
    ("diagonal", 2.5, [0.4, 0.5, 0.6], [0, 0, 0], [0, 0, 0], False),
    ("diagonal about CoM", 2.5, [0.4, 0.5, 0.6], [0, 0, 0], [0, 0, 0], True),
    ("full about origin", 1.7, [0.9, 1.1, 0.8], [0.05, -0.03, 0.02], [0.12, -0.2, 0.07], False),
    ("full about CoM", 1.7, [0.9, 1.1, 0.8], [0.05, -0.03, 0.02], [0.12, -0.2, 0.07], True),
    ("offset CoM, no Jij, about CoM", 2.0, [0.3, 0.4, 0.5], [0, 0, 0], [1, 0, 0], True),
    ("Jij without CoM", 3.1, [0.7, 0.6, 0.9], [-0.04, 0.06, 0.03], [0, 0, 0], False),
    ("offset CoM, no Jij, about origin", 1.2, [0.5, 0.45, 0.2], [0, 0, 0], [0.05, 0.1, -0.3], False),
]


def given_matrix(jii, jij):
    xy, yz, xz = jij
    return np.array([[jii[0], xy, xz], [xy, jii[1], yz], [xz, yz, jii[2]]])


def rot_inertia(m):
    # KDL's argument order: Ixx, Iyy, Izz, Ixy, Ixz, Iyz.
    return kdl.RotationalInertia(m[0, 0], m[1, 1], m[2, 2], m[0, 1], m[0, 2], m[1, 2])


def kdl_matrix(ri):
    return np.array([ri[i] for i in range(9)]).reshape(3, 3)


def body(case):
    """KDL body with its reference point at the segment origin."""
    _, mass, jii, jij, s, about_com = case
    given = given_matrix(jii, jij)
    cog = kdl.Vector(*s)
    if about_com:
        com = given
    else:
        # Parallel-axis term of KDL: the origin inertia of a point mass at s.
        shift = kdl_matrix(kdl.RigidBodyInertia(mass, cog, kdl.RotationalInertia()).getRotationalInertia())
        com = given - shift
    inertia = kdl.RigidBodyInertia(mass, cog, rot_inertia(com))
    at_origin = kdl_matrix(inertia.getRotationalInertia())
    if not about_com:
        assert np.allclose(at_origin, given, atol=1e-14)
    # Moving the reference point to the centre of mass gives the same inertia.
    assert np.allclose(kdl_matrix(inertia.RefPoint(cog).getRotationalInertia()), com, atol=1e-13)
    return inertia, at_origin, com


def vec(v):
    return kdl.Vector(*[float(x) for x in v])


def twist_np(t):
    return np.array([t.vel[i] for i in range(3)] + [t.rot[i] for i in range(3)])


def wrench_np(w):
    return np.array([w.force[i] for i in range(3)] + [w.torque[i] for i in range(3)])


def inertia_wrench(inertia, A, v_local, w_local, a_local, wd_local):
    """-(I a + v x* I v) with KDL's spatial acceleration, in segment axes;
    the force turned to global axes."""
    twist = kdl.Twist(vec(v_local), vec(w_local))
    spatial = kdl.Twist(vec(a_local - np.cross(w_local, v_local)), vec(wd_local))
    h = wrench_np(inertia * twist)
    f = wrench_np(inertia * spatial)
    f[:3] += np.cross(w_local, h[:3])
    f[3:] += np.cross(w_local, h[3:]) + np.cross(v_local, h[:3])
    return np.concatenate([A @ -f[:3], -f[3:]])


def euler_of(R):
    x, y, z, w = R.as_quat()
    e = np.array([w, x, y, z])
    return e if w >= 0 else -e


def random_state(scale):
    R = Rotation.random(random_state=RNG)
    q = np.concatenate([RNG.uniform(-1, 1, 3), scale * euler_of(R)])
    qd = RNG.uniform(-2, 2, 6)
    qdd = RNG.uniform(-3, 3, 6)
    return R, q, qd, qdd


def state_row(k, case, inertia, scale):
    _, mass, _, _, s, _ = case
    R, q, qd, qdd = random_state(scale)
    A = R.as_matrix()
    r, v, w_l = q[:3], qd[:3], qd[3:]
    twist = kdl.Twist(vec(A.T @ v), vec(w_l))
    ekin = 0.5 * kdl.dot(twist, inertia * twist)
    epot = -mass * np.dot(r + R.apply(s), GRAVITY)
    wrench = inertia_wrench(inertia, A, A.T @ v, w_l, A.T @ qdd[:3], qdd[3:])
    # A frame carried by the segment at local point p; the velocity of that
    # point along u plus the angular velocity along b.
    p_local = RNG.uniform(-0.5, 0.5, 3)
    u = RNG.uniform(-1, 1, 3)
    b = RNG.uniform(-1, 1, 3)
    global_twist = kdl.Twist(vec(v), vec(A @ w_l))
    at_point = twist_np(global_twist.RefPoint(vec(A @ p_local)))
    projected = np.dot(u, at_point[:3]) + np.dot(b, at_point[3:])
    return dict(case=k, q=q, qd=qd, qdd=qdd, ekin=ekin, epot=epot, wrench=wrench, point=p_local, u=u, b=b,
                projected=projected)


def relative_row(k, inertia):
    RR = Rotation.random(random_state=RNG)
    AR = RR.as_matrix()
    rR, vR, aR, wR, wdR = (RNG.uniform(-1, 1, 3) for _ in range(5))
    B = Rotation.random(random_state=RNG).as_matrix()
    p, pd, pdd, w_rel, wd_rel = (RNG.uniform(-1, 1, 3) for _ in range(5))
    # Composition of the frame's motion with the motion seen from it.
    A = AR @ B
    d = AR @ p
    v_rel = AR @ pd
    r = rR + d
    v = vR + np.cross(wR, d) + v_rel
    a = aR + np.cross(wdR, d) + np.cross(wR, np.cross(wR, d)) + 2 * np.cross(wR, v_rel) + AR @ pdd
    w_rel_g = AR @ w_rel
    w = wR + w_rel_g
    wd = wdR + AR @ wd_rel + np.cross(wR, w_rel_g)
    q = np.concatenate([r, euler_of(Rotation.from_matrix(A))])
    qd = np.concatenate([v, A.T @ w])
    qdd = np.concatenate([a, A.T @ wd])
    wrench = inertia_wrench(inertia, A, B.T @ pd, B.T @ w_rel, B.T @ pdd, B.T @ wd_rel)
    frame = dict(r=rR, v=vR, a=aR, w=wR, wd=wdR, axes=AR.reshape(9), euler=euler_of(RR))
    return dict(case=k, q=q, qd=qd, qdd=qdd, wrench=wrench, frame=frame)


def vyn_list(values):
    return "{" + ", ".join(repr(float(x)) for x in values) + "}"


def model_text():
    lines = ["// Written by tests/VynModelLib/ref/make_segment_refs.py: one segment per",
             "// inertia case of the references, then one with initial conditions.", "Main = {"]
    for k, (name, mass, jii, jij, s, about_com) in enumerate(INERTIA):
        lines.append(f"  VynSeg seg{k} = {{  // {name}")
        lines.append(f"    Mass = {mass!r};")
        lines.append(f"    Jii = {vyn_list(jii)};")
        # The second case gives Jij and sCoM as zeros, which count as absent.
        if any(jij) or k == 1:
            lines.append(f"    Jij = {vyn_list(jij)};")
        if any(s) or k == 1:
            lines.append(f"    sCoM = {vyn_list(s)};")
        if about_com:
            lines.append("    JaboutCoMOnOff = On;")
        lines.append("  };")
    lines += [
        "  VynSeg start = {",
        "    Mass = 1.0;",
        "    Jii = {1.0, 1.0, 1.0};",
        "    r0 = {1.0, 2.0, 3.0};",
        "    rDot0 = {0.1, 0.2, 0.3};",
        "    // A quarter turn about z.",
        "    Axes0 = {{0.0, -1.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}};",
        "    omega0 = {1.0, 0.0, 0.0};",
        "  };",
        "};",
    ]
    return "\n".join(lines) + "\n"


def c_list(values):
    return "{" + ", ".join(repr(float(x)) for x in np.ravel(values)) + "}"


def main():
    out = ["// Written by make_segment_refs.py; do not edit.", "#ifdef SEGMENT_INERTIA_ROWS"]
    bodies = []
    for name, mass, jii, jij, s, about_com in INERTIA:
        inertia, at_origin, com = body((name, mass, jii, jij, s, about_com))
        bodies.append(inertia)
        moments, vectors = np.linalg.eigh(com)
        print(f"{name}: eigh eigenvector determinant {np.linalg.det(vectors):+.0f}")
        out.append(f'{{"{name}", {mass!r}, {c_list(jii)}, {c_list(jij)}, {c_list(s)}, '
                   f'{"true" if about_com else "false"},\n  {c_list(at_origin)},\n  {c_list(com)},\n'
                   f'  {c_list(moments)}}},')
    out += ["#endif", "#ifdef SEGMENT_STATE_ROWS"]
    for k, case in enumerate(INERTIA):
        for scale in (1.0, 1.25):
            row = state_row(k, case, bodies[k], scale)
            out.append(f'{{{k}, {c_list(row["q"])}, {c_list(row["qd"])}, {c_list(row["qdd"])},\n'
                       f'  {row["ekin"]!r}, {row["epot"]!r}, {c_list(row["wrench"])},\n'
                       f'  {c_list(row["point"])}, {c_list(row["u"])}, {c_list(row["b"])}, {row["projected"]!r}}},')
    out += ["#endif", "#ifdef SEGMENT_RELATIVE_ROWS"]
    for k in (2, 3, 4, 5, 0):
        row = relative_row(k, bodies[k])
        f = row["frame"]
        out.append(f'{{{k}, {c_list(row["q"])}, {c_list(row["qd"])}, {c_list(row["qdd"])}, {c_list(row["wrench"])},\n'
                   f'  {{{c_list(f["r"])}, {c_list(f["v"])}, {c_list(f["a"])}, {c_list(f["w"])}, '
                   f'{c_list(f["wd"])},\n   {c_list(f["axes"])}, {c_list(f["euler"])}}}}},')
    out += ["#endif", f"// gravity {c_list(GRAVITY)}"]
    with open("SegmentReferences.inc", "w") as handle:
        handle.write("\n".join(out) + "\n")
    with open("../models/mech_segments.vyn", "w") as handle:
        handle.write(model_text())


if __name__ == "__main__":
    main()
