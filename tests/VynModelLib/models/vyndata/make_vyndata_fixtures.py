#!/usr/bin/python3
"""Writes the object-tree files the model-input tests read (run once; the
files are committed): a study output saved in the tree layout, one whose two
datasets name the same value with different sizes, one whose dataset the
library cannot open (its datatype message patched to an unknown class), the
same output in the Flat layout, and one in the older tree layout.

The Flat and older-layout writers are those of the standard library's
fixture scripts."""
import os
import sys

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
STD_MODELS = os.path.join(HERE, "..", "..", "..", "VynStd", "models")
sys.path.insert(0, os.path.join(STD_MODELS, "objtree"))
sys.path.insert(0, os.path.join(STD_MODELS, "outdata"))
import make_objtree_fixtures as objtree  # noqa: E402
import make_outdata_fixtures as outdata  # noqa: E402

# The datatype message of a little-endian IEEE double (HDF5 file format,
# version 1, class 1), as the library writes it for "<f8".
DOUBLE_TYPE = bytes([0x11, 0x20, 0x3F, 0x00, 0x08, 0x00, 0x00, 0x00])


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

    # Pos is the file's only double dataset: its type class becomes 15,
    # which no library version knows, so the dataset is listed but does not
    # open.
    f, top = output_file("unopenable.vyndata.h5")
    value(top, "Pos", "Main.Study.Output.Pos", [1.0, 2.0, 3.0, 4.0])
    value(top, "Count", "Main.Study.Output.Count", [7, 8], dtype="<i4", cls="VynIntVar")
    f.close()
    path = os.path.join(HERE, "unopenable.vyndata.h5")
    data = bytearray(open(path, "rb").read())
    at = data.find(DOUBLE_TYPE)
    assert at >= 0 and data.find(DOUBLE_TYPE, at + 1) < 0
    data[at] = 0x1F
    open(path, "wb").write(bytes(data))

    # Records: name, class, reference target, data type, parent, extents,
    # start, length; a value's block is its extents, then its elements.
    objtree.flat_file(os.path.join(HERE, "saved_flat.vyndata.h5"), [
        ("Output", "VynOutputFolder", None, "Folder", -1, -1, -1, -1),
        ("Pos", "VynFloatVar", None, "FloatValue", 0, 1, 0, 5),
        ("Inner", "VynFolder", None, "Folder", 0, -1, -1, -1),
        ("Sq", "VynFloatVar", None, "FloatValue", 2, 1, 5, 5),
        ("Count", "VynIntVar", None, "IntValue", 0, 1, 0, 3),
    ], floats=[4, 1, 2, 3, 4, 4, 1, 4, 9, 16], ints=[2, 7, 8], root="Main.Study.Output")

    # The older layout: a value group of its own class for Pos, a folder F
    # with x of 10 elements, a folder carrying "FloatLink" (skipped as a new
    # tree), the abscissa matched to the new output folder's own, an integer
    # value, and a reference to F created at the end.
    outdata.deprecated_file(os.path.join(HERE, "deprecated.vyndata.h5"), "Main.Study.Output", [
        ("Members", "value", "Pos", outdata.floats(10, 20, 30, 40)),
        ("Members", "folder", "F", [("Members", "value", "x", np.arange(10, dtype="<f8") / 4)]),
        ("Members", "linked", "Inner", [("Members", "value", "Sq", outdata.floats(1, 4))]),
        ("More", "other", "Abscissa", ("VynAbscissaFolder", [("Members", "value", "t", outdata.floats(0, 1, 2, 3))])),
        ("More", "value", "Count", np.array([7, 8], dtype="<i4")),
        ("More", "ref", "R", "Main.Study.Output.F"),
    ])


if __name__ == "__main__":
    make()
