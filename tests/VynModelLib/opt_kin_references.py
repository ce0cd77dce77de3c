#!/usr/bin/python3
"""Writes models/opt/kin_recover.vyn: the four-bar of models/opt/kin_fourbar.vyn
with its two ground markers placed where the crank's B and the coupler's C
are when the crank stands at 0.9 rad and the coupler is 3.2 long (crank 1,
rocker 2, ground pivots 3 apart; the elbow-up closure). An identification
that starts from the coupler length 3.0 must find 3.2 again.

Run once: python3 tests/VynModelLib/opt_kin_references.py
"""
import os

import numpy as np

TRUE_LENGTH = 3.2
CRANK_ANGLE = 0.9


def markers():
    b = np.array([np.cos(CRANK_ANGLE), np.sin(CRANK_ANGLE)])
    d = np.array([3.0, 0.0])
    # C on the circle of radius TRUE_LENGTH about B and of radius 2 about D.
    dist = np.linalg.norm(d - b)
    a = (TRUE_LENGTH ** 2 - 2.0 ** 2 + dist ** 2) / (2.0 * dist)
    h = np.sqrt(TRUE_LENGTH ** 2 - a ** 2)
    u = (d - b) / dist
    normal = np.array([-u[1], u[0]])
    c = b + a * u + h * normal
    assert abs(np.linalg.norm(c - b) - TRUE_LENGTH) < 1e-12
    assert abs(np.linalg.norm(c - d) - 2.0) < 1e-12
    return b, c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    b, c = markers()
    with open(os.path.join(here, "models", "opt", "kin_fourbar.vyn")) as f:
        body = f.read().split("\n", 2)[2]
    body = body.replace("VynRefNode M1 = { sRel = {0.65, 0.80, 0.0}; };",
                        "VynRefNode M1 = { sRel = {%r, %r, 0.0}; };" % (float(b[0]), float(b[1])))
    body = body.replace("VynRefNode M2 = { sRel = {3.4, 1.75, 0.0}; };",
                        "VynRefNode M2 = { sRel = {%r, %r, 0.0}; };" % (float(c[0]), float(c[1])))
    with open(os.path.join(here, "models", "opt", "kin_recover.vyn"), "w") as f:
        f.write("// Written by opt_kin_references.py: the markers of a coupler %r long;\n"
                "// the identification starts from 3.0.\nMain = {\n" % TRUE_LENGTH)
        f.write(body)
        f.write("  VynOptKinStudy Ident = {\n    VynFolder &Model = Main.Model;\n"
                "    Analysis = { VynOperation &K = Main.Study.Kinematics; };\n"
                "    ParameterOptimization = { ConvergenceTol = 1e-10; };\n"
                "    VynDesVar Length = { Val = Main.Model.CouplerLength; Min = 2.0; Max = 4.0; };\n"
                "  };\n};\n")


if __name__ == "__main__":
    main()
