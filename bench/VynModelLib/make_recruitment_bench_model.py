#!/usr/bin/python3
"""Writes recruitment_bench.vyn: a body study of 20 segments in a tree (a
root on a ball joint to the ground and three limbs of ball and hinge
joints: 50 degrees of freedom, 70 joint reaction components, all
eliminated) driven at a fixed posture with unloaded drivers, and 300
via-point muscles with plain models spanning 1 to 4 joints. Run once from
this folder.

Every joint is crossed by muscles in six layouts around it: straight lines
offset by +-x and +-y from the joint, which pull it both ways about x and
y, and two lines twisting a quarter turn either way, which pull it both
ways about its own axis. So the muscles' moment arms span every degree of
freedom with both signs and the recruitment has a solution in any posture
near the one below."""

HALF = 0.15  # half a segment's length along its z axis
R = 0.03  # the muscles' distance from the joint centres
MUSCLES = 300

# (parent, kind, hinge axis) per segment; -1 is the ground. S0 is the root,
# three limbs of 7, 6 and 6 segments hang from it.
SEGMENTS = [(-1, "ball", None)]
LIMBS = [(7, "x"), (6, "y"), (6, "x")]
HINGES = {3, 6, 10, 13, 17}  # 5 hinges: 3 + 14 * 3 + 5 = 50 degrees of freedom
for limb, (length, axis) in enumerate(LIMBS):
    for k in range(length):
        parent = 0 if k == 0 else len(SEGMENTS) - 1
        index = len(SEGMENTS)
        SEGMENTS.append((parent, "hinge" if index in HINGES else "ball", axis))
assert len(SEGMENTS) == 20
DOF = sum(3 if kind == "ball" else 1 for _, kind, _ in SEGMENTS)
REACTIONS = sum(3 if kind == "ball" else 5 for _, kind, _ in SEGMENTS)
assert (DOF, REACTIONS) == (50, 70), (DOF, REACTIONS)

# Where each limb leaves the root's lower end, in the root's frame.
LIMB_EXITS = [(0.12, 0.0), (-0.12, 0.0), (0.0, 0.12)]
# The six layouts: (origin offset, insertion offset) about the joint.
LAYOUTS = [((R, 0.0), (R, 0.0)), ((-R, 0.0), (-R, 0.0)), ((0.0, R), (0.0, R)), ((0.0, -R), (0.0, -R)),
           ((R, 0.0), (0.0, R)), ((0.0, R), (R, 0.0))]


def limb_of(seg):
    while SEGMENTS[seg][0] > 0:
        seg = SEGMENTS[seg][0]
    return seg


def distal_frame(parent, child):
    """The name and position of the node the child hangs from."""
    if parent < 0:
        return "Main.Ground", (0.0, 0.0, 0.0)
    if parent == 0:
        exit_x, exit_y = LIMB_EXITS[[1, 8, 14].index(child)]
        return "Main.S0.L%d" % child, (exit_x, exit_y, -HALF)
    return "Main.S%d.Dist" % parent, (0.0, 0.0, -HALF)


# World centre of each segment at load time: every segment hangs straight
# down from its joint, so the joints close without a position solve.
CENTRES = []
for s, (parent, _, _) in enumerate(SEGMENTS):
    if parent < 0:
        CENTRES.append((0.0, 0.0, -HALF))
    else:
        _, (x, y, z) = distal_frame(parent, s)
        px, py, pz = CENTRES[parent]
        CENTRES.append((px + x, py + y, pz + z - HALF))

# Muscles: (joint, span, layout) with the joint of the distal segment; a
# span of k crosses that joint and the k - 1 above it. All single-joint
# muscles first, then the longer ones in turn until there are 300.
depth = []
for s, (parent, _, _) in enumerate(SEGMENTS):
    depth.append(1 if parent < 0 else depth[parent] + 1)
muscles = [(s, 1, lay) for s in range(20) for lay in range(6)]
longer = [(s, span, lay) for span in (2, 3, 4) for lay in range(6) for s in range(20) if depth[s] >= span]
muscles += longer[:MUSCLES - len(muscles)]
assert len(muscles) == MUSCLES

nodes = {s: [] for s in range(-1, 20)}
muscle_lines = []
for m, (s, span, lay) in enumerate(muscles):
    (ox, oy), (ix, iy) = LAYOUTS[lay]
    chain = [s]
    for _ in range(span - 1):
        chain.append(SEGMENTS[chain[-1]][0])
    top = SEGMENTS[chain[-1]][0]
    frames = []
    # Origin on the segment (or ground) above the highest joint crossed,
    # a third of a segment above that joint.
    _, (jx, jy, jz) = distal_frame(top, chain[-1])
    name = "M%dO" % m
    nodes[top].append((name, (jx + ox, jy + oy, jz + HALF * 2 / 3)))
    frames.append("Main.%s.%s" % ("Ground" if top < 0 else "S%d" % top, name))
    # Via points at the middle of each segment in between, on the origin's side.
    for via in reversed(chain[1:]):
        name = "M%dV" % m
        nodes[via].append((name, (ox, oy, 0.0)))
        frames.append("Main.S%d.%s" % (via, name))
    name = "M%dI" % m
    nodes[s].append((name, (ix, iy, HALF / 3)))
    frames.append("Main.S%d.%s" % (s, name))
    refs = "; ".join("VynRefFrame &P%d = %s" % (k, f) for k, f in enumerate(frames))
    muscle_lines.append("  VynViaPointMuscle M%d = { %s; VynMuscleModel Model = { F0 = %d; Lf0 = 0.1; }; };" %
                        (m, refs, 3000 + 25 * (m % 40)))


def node_line(name, p):
    return "    VynRefNode %s = { sRel = {%.4f, %.4f, %.4f}; };" % (name, p[0], p[1], p[2])


out = ["// Written by make_recruitment_bench_model.py: 20 segments, 50 degrees of",
       "// freedom, 70 eliminated reaction components and 300 via-point muscles.", "Main = {",
       "  VynFixedRefFrame Ground = {"]
out += [node_line(n, p) for n, p in nodes[-1]]
out.append("  };")
for s, (parent, kind, axis) in enumerate(SEGMENTS):
    out.append("  VynSeg S%d = {" % s)
    out.append("    Mass = %.2f;" % (4.0 if s == 0 else 1.0 + 0.05 * s))
    out.append("    Jii = {0.01, 0.01, 0.002};")
    out.append("    r0 = {%.4f, %.4f, %.4f};" % CENTRES[s])
    out.append(node_line("Prox", (0.0, 0.0, HALF)))
    out.append(node_line("Dist", (0.0, 0.0, -HALF)))
    if s == 0:
        for child, (x, y) in zip((1, 8, 14), LIMB_EXITS):
            out.append(node_line("L%d" % child, (x, y, -HALF)))
    out += [node_line(n, p) for n, p in nodes[s]]
    out.append("  };")
for s, (parent, kind, axis) in enumerate(SEGMENTS):
    frame, _ = distal_frame(parent, s)
    if kind == "ball":
        out.append("  VynSphericalJoint J%d = { VynRefFrame &F0 = %s; VynRefFrame &F1 = Main.S%d.Prox; };" %
                   (s, frame, s))
        # A fixed posture off the straight line, so every muscle has a moment arm.
        pos = "{%.2f, %.2f, %.2f}" % (0.1 + 0.01 * s, -0.05, 0.02 * (s % 3))
        vel = "{0.0, 0.0, 0.0}"
    else:
        out.append("  VynRevoluteJoint J%d = { VynRefFrame &F0 = %s; VynRefFrame &F1 = Main.S%d.Prox; Axis = %s; };" %
                   (s, frame, s, axis))
        pos, vel = "{0.2}", "{0.0}"
    out.append("  VynKinEqSimpleDriver D%d = { VynKinMeasure &J = Main.J%d; DriverPos = %s; DriverVel = %s; "
               "Reaction.Type = {%s}; };" % (s, s, pos, vel, ", ".join(["Off"] * (3 if kind == "ball" else 1))))
out += muscle_lines
out += ["  OsmiraStudy Study = {", "    VynFolder &Model = Main;", "    Gravity = {0.0, 0.0, -9.81};",
        "    nStep = 1;", "    Kinematics = { KinematicTol = 1e-12; };", "  };", "};"]
with open("recruitment_bench.vyn", "w") as f:
    f.write("\n".join(out) + "\n")
