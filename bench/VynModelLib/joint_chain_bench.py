#!/usr/bin/env python3
"""Writes joint_chain_bench.vyn: chains of 50 and 100 segments, each joined
to the one before (the first to a fixed frame) by a revolute joint about x,
y, z in turn, and 50 more joints whose constraints have a weight function.

Run once; the output is committed:
    python3 bench/VynModelLib/joint_chain_bench.py
"""
import os

AXES = "xyz"


def chain(name, count, weighted):
    lines = [f"  {name} = {{", "    VynFixedRefFrame Ground = {};"]
    for k in range(count):
        lines.append(f"    VynSeg S{k} = {{ Mass = 1.0; Jii = {{0.1, 0.1, 0.1}}; "
                     "VynRefNode Tip = { sRel = {0.0, 0.0, 0.3}; }; };")
    for k in range(count):
        base = f"Main.{name}.Ground" if k == 0 else f"Main.{name}.S{k - 1}.Tip"
        weight = " Constraints.WeightFun = {&Main.W5};" if weighted else ""
        lines.append(f"    VynRevoluteJoint J{k} = {{ VynRefFrame &F0 = {base}; VynRefFrame &F1 = Main.{name}.S{k};"
                     f" Axis = {AXES[k % 3]};{weight} }};")
    lines.append("  };")
    return lines


def main():
    lines = ["// Written by joint_chain_bench.py: revolute chains of 50 and 100 segments,", "// and a weighted one.",
             "Main = {",
             "  VynFunPolynomial W5 = { PolyCoef = {{1.0, 0.1, 0.01}, {2.0, 0.2, 0.02}, {3.0, 0.3, 0.03}, "
             "{4.0, 0.4, 0.04}, {5.0, 0.5, 0.05}}; };"]
    for name, count, weighted in (("Chain50", 50, False), ("Chain100", 100, False), ("Weighted", 50, True)):
        block = chain(name, count, weighted)
        block[0] = f"  VynFolder {name} = {{"
        lines += block
    lines.append("};")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "joint_chain_bench.vyn"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
