#!/usr/bin/python3
"""Writes muscle_bench.vyn: two segments with ten nodes each and 300
via-point muscles between them, each with a plain muscle model of its own
and the one metabolism model B. Run once from this folder."""

NODES = 10
MUSCLES = 300

lines = ["// Written by make_muscle_bench_model.py: 300 via-point muscles with plain", "// models and one metabolism model B.", "Main = {"]
for seg, z in (("A", 0.0), ("B", -0.3)):
    lines.append("  VynSeg %s = {" % seg)
    lines.append("    Mass = 1.0;")
    lines.append("    Jii = {0.1, 0.1, 0.1};")
    for n in range(NODES):
        lines.append("    VynRefNode N%d = { sRel = {%.3f, %.3f, %.3f}; };" % (n, 0.01 * n, 0.02 - 0.004 * n, z + 0.01 * n))
    lines.append("  };")
lines.append("  VynMetabModelB MB = {};")
for m in range(MUSCLES):
    lines.append("  VynMuscleViaPoint M%d = { VynRefFrame &O = Main.A.N%d; VynRefFrame &I = Main.B.N%d; "
                 "VynMuscleModel Model = { F0 = %d; Lf0 = 0.1; Vol0 = 0.0002; }; MetabModel = &Main.MB; };"
                 % (m, m % NODES, (m // NODES) % NODES, 200 + m))
lines.append("};")
with open("muscle_bench.vyn", "w") as f:
    f.write("\n".join(lines) + "\n")
