#!/usr/bin/python3
"""h5py doing what the object-tree benchmark measures, for comparison.

  objtree_peers.py flat-write|flat-read|tree-write|tree-read DIR

Prints the seconds the operation took (interpreter start-up excluded):
flat-* write or read one 1,000 x 10,000 float64 array in one call; tree-*
write or read 10,000 datasets of 1,000 float64 each, each with three
fixed-length string attributes.
"""
import os
import sys
import time

import h5py
import numpy as np

STEPS, OUTPUTS = 1000, 10000


def text(obj, name, value):
    data = value.encode()
    tid = h5py.h5t.C_S1.copy()
    tid.set_size(len(data))
    attr = h5py.h5a.create(obj.id, name.encode(), tid, h5py.h5s.create(h5py.h5s.SCALAR))
    attr.write(np.array(data, dtype="S%d" % len(data)), mtype=tid)


def main(mode, folder):
    path = os.path.join(folder, "peer_" + mode.split("-")[0] + ".h5")
    values = np.arange(STEPS * OUTPUTS, dtype="<f8").reshape(STEPS, OUTPUTS)
    start = time.perf_counter()
    if mode == "flat-write":
        with h5py.File(path, "w") as f:
            f.create_dataset("a", data=values)
    elif mode == "flat-read":
        with h5py.File(path, "r") as f:
            f["a"][()]
    elif mode == "tree-write":
        with h5py.File(path, "w") as f:
            group = f.create_group("Output")
            for i in range(OUTPUTS):
                name = "v%d" % i
                d = group.create_dataset(name, data=values[:, i])
                text(d, "Name", name)
                text(d, "CompleteName", "Main.Output." + name)
                text(d, "ClassName", "VynFloatVar")
    elif mode == "tree-read":
        with h5py.File(path, "r") as f:
            group = f["Output"]
            for name in group:
                d = group[name]
                d[()]
                for a in ("Name", "CompleteName", "ClassName"):
                    d.attrs[a]
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
