#!/usr/bin/python3
"""Writes the models of the end-to-end benchmark into the folder given as
the first argument: body_k1.vyn, body_k2.vyn, body_k4.vyn and body_k8.vyn,
and empty.vyn, a model with nothing in it. The second argument, when given,
is the number of frames (400 by default).

Each holds k copies of the body of ../VynModelLib/recruitment_bench.vyn
(20 segments, 50 degrees of freedom, 70 eliminated reaction components and
300 via-point muscles), each copy a folder of its own with its segments,
joints, drivers and muscles, and one study over all of them that runs 400
frames. Every driver moves at a constant velocity from the body's posture,
so the whole trial is one smooth motion and every frame has a new posture."""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BODY = os.path.join(HERE, "..", "VynModelLib", "recruitment_bench.vyn")
COPIES = (1, 2, 4, 8)


def body_lines():
    """The members of Main in the body model, without its study."""
    with open(BODY) as f:
        lines = f.read().splitlines()
    start = lines.index("Main = {") + 1
    stop = next(i for i, line in enumerate(lines) if line.strip().startswith("OsmiraStudy Study"))
    return lines[start:stop]


def moving(line, joint):
    """The driver line with a velocity: small, different per joint and
    component, so the posture stays where the muscles can carry it."""
    def velocity(match):
        count = len(match.group(1).split(","))
        values = [0.05 * (1 + (joint + c) % 3) * (1 if (joint + c) % 2 == 0 else -1) for c in range(count)]
        return "DriverVel = {%s};" % ", ".join("%.2f" % v for v in values)
    return re.sub(r"DriverVel = \{([^}]*)\};", velocity, line)


def model(copies, frames):
    body = body_lines()
    out = ["// Written by make_end_to_end_models.py: %d cop%s of the 300-muscle body, %d frames." %
           (copies, "y" if copies == 1 else "ies", frames), "Main = {"]
    for c in range(copies):
        out.append("  VynFolder B%d = {" % c)
        for line in body:
            match = re.search(r"VynKinEqSimpleDriver D(\d+)", line)
            if match:
                line = moving(line, int(match.group(1)))
            out.append("  " + line.replace("Main.", "Main.B%d." % c))
        out.append("  };")
    out += ["  OsmiraStudy Study = {", "    VynFolder &Model = Main;", "    Gravity = {0.0, 0.0, -9.81};",
            "    tStart = 0.0;", "    tEnd = 1.0;", "    nStep = %d;" % frames,
            "    Kinematics = { KinematicTol = 1e-12; };", "  };", "};"]
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_end_to_end_models.py <folder> [frames]")
    frames = int(sys.argv[2]) if len(sys.argv) == 3 else 400
    os.makedirs(sys.argv[1], exist_ok=True)
    for copies in COPIES:
        with open(os.path.join(sys.argv[1], "body_k%d.vyn" % copies), "w") as f:
            f.write(model(copies, frames))
    with open(os.path.join(sys.argv[1], "empty.vyn"), "w") as f:
        f.write("Main = {\n};\n")


if __name__ == "__main__":
    main()
