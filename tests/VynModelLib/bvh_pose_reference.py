#!/usr/bin/python3
"""Writes BVHPoseReferences.inc: global positions of every joint and end site
of the real BVH files at their first, middle and last frame, by a BVH parser
of its own and SciPy's intrinsic Euler rotations.

Angles are in degrees in the files and taken in radians (scale pi/180),
lengths unscaled. The root is placed by its position channels alone; every
other joint sits at its OFFSET in its parent (three channels), as does every
end site. Run once from this folder with OSMIRA_REALDATA set; the output is
committed.
"""
import os
import sys

import numpy as np
from scipy.spatial.transform import Rotation

FILES = ["example.bvh", "jumping_jacks.bvh", "test_freebvh.bvh", "test_mocapbank.bvh", "zombie.bvh"]


def parse(path):
    tokens = open(path).read().split()
    nodes = []  # (name, parent index, offset, channels)
    stack = []
    i = 0
    while tokens[i] != "MOTION":
        t = tokens[i]
        if t in ("ROOT", "JOINT"):
            nodes.append([tokens[i + 1], stack[-1] if stack else -1, None, []])
            i += 2
        elif t == "End":
            nodes.append(["End Site", stack[-1], None, []])
            i += 2
        elif t == "{":
            stack.append(len(nodes) - 1)
            i += 1
        elif t == "}":
            stack.pop()
            i += 1
        elif t == "OFFSET":
            nodes[-1][2] = np.array([float(v) for v in tokens[i + 1:i + 4]])
            i += 4
        elif t == "CHANNELS":
            n = int(tokens[i + 1])
            nodes[-1][3] = tokens[i + 2:i + 2 + n]
            i += 2 + n
        else:
            i += 1
    frames = int(tokens[i + 2])
    i += 6  # MOTION Frames: n Frame Time: t
    width = sum(len(n[3]) for n in nodes)
    data = np.array([float(v) for v in tokens[i:i + frames * width]]).reshape(frames, width)
    return nodes, data


def positions(nodes, row):
    world = []
    column = 0
    for name, parent, offset, channels in nodes:
        values = row[column:column + len(channels)]
        column += len(channels)
        rotations = [(c[0].upper(), v) for c, v in zip(channels, values) if c.upper().endswith("ROTATION")]
        translation = np.zeros(3)
        for c, v in zip(channels, values):
            if c.upper().endswith("POSITION"):
                translation["XYZ".index(c[0].upper())] = v
        R = Rotation.from_euler("".join(a for a, _ in rotations), [v for _, v in rotations],
                                degrees=True).as_matrix() if rotations else np.eye(3)
        if parent < 0:
            world.append((translation, R))
            continue
        p, A = world[parent]
        local = translation if len(channels) > 3 else offset
        world.append((p + A @ local, A @ R))
    return [w[0] for w in world]


def main():
    root = os.environ["OSMIRA_REALDATA"]
    out = ["// Written by bvh_pose_reference.py; do not edit.", "// {file, frame, node index, x, y, z}"]
    out.append("const BVHPoseReference kBVHPoseReferences[] = {")
    for name in FILES:
        nodes, data = parse(os.path.join(root, "bvh", name))
        n = data.shape[0]
        for frame in sorted({0, n // 2, n - 1}):
            for k, p in enumerate(positions(nodes, data[frame])):
                out.append('    {"%s", %d, %d, %r, %r, %r},' % (name, frame, k, p[0], p[1], p[2]))
    out.append("};")
    with open(os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "BVHPoseReferences.inc"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
