#!/usr/bin/python3
"""Writes the object-tree files the model-input tests read (run once; the
files are committed): a study output saved in the tree layout, and one whose
two datasets name the same value with different sizes."""
import os

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def text_attr(obj, name, value):
    """A scalar fixed-length string attribute without terminator."""
    data = value.encode()
    tid = h5py.h5t.C_S1.copy()
    tid.set_size(max(len(data), 1))
    space = h5py.h5s.create(h5py.h5s.SCALAR)
    attr = h5py.h5a.create(obj.id, name.encode(), tid, space)
    attr.write(np.array(data, dtype="S%d" % max(len(data), 1)), mtype=tid)


def named(obj, name, complete, cls):
    for attr, value in (("Name", name), ("CompleteName", complete), ("ClassName", cls)):
        text_attr(obj, attr, value)
    return obj


def value(parent, name, complete, data, dtype="<f8", cls="VynFloatVar"):
    named(parent.create_dataset(name, data=np.array(data, dtype=dtype)), name, complete, cls)


def output_file(name):
    f = h5py.File(os.path.join(HERE, name), "w", track_order=True)
    top = f.create_group("Output", track_order=True)
    text_attr(top, "FileType", "Tree")
    named(top, "Output", "Main.Study.Output", "VynOutputFolder")
    return f, top


def make():
    f, top = output_file("saved_tree.vyndata.h5")
    value(top, "Pos", "Main.Study.Output.Pos", [1.0, 2.0, 3.0, 4.0])
    inner = named(top.create_group("Inner", track_order=True), "Inner", "Main.Study.Output.Inner", "VynFolder")
    value(inner, "Sq", "Main.Study.Output.Inner.Sq", [1.0, 4.0, 9.0, 16.0])
    value(top, "Count", "Main.Study.Output.Count", [7, 8], dtype="<i4", cls="VynIntVar")
    f.close()

    f, top = output_file("sizes.vyndata.h5")
    value(top, "x", "Main.Study.Output.x", [1.0, 2.0, 3.0, 4.0])
    value(top, "y", "Main.Study.Output.x", [5.0, 6.0, 7.0])
    f.close()


if __name__ == "__main__":
    make()
