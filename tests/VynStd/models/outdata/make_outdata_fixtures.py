#!/usr/bin/python3
"""Writes the HDF5 fixtures of the output-data operation tests (run once; the
files are committed):

- foreign.vyndata.h5: a file another program wrote, whose first group has
  neither a "FileType" attribute nor exactly three attributes;
- deprecated.vyndata.h5: the output of the test time study of
  study/replay.vyn in the older tree layout, as its writer left it: every
  object a group with "Name", "CompleteName" and "ClassName", a folder's
  members in container groups, a value's elements in its "Data" dataset.

The older layout's writer lives on in deprecated_file(), which the model
library's fixture script uses too.
"""
import os

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def make_foreign():
    with h5py.File(os.path.join(HERE, "foreign.vyndata.h5"), "w", track_order=True) as f:
        group = f.create_group("measurements")
        group.attrs["Creator"] = np.bytes_("another program")
        group.create_dataset("x", data=np.arange(4, dtype="<f8"))


def text_attr(obj, name, value):
    """A scalar fixed-length string attribute without terminator."""
    data = value.encode()
    tid = h5py.h5t.C_S1.copy()
    tid.set_size(max(len(data), 1))
    space = h5py.h5s.create(h5py.h5s.SCALAR)
    attr = h5py.h5a.create(obj.id, name.encode(), tid, space)
    attr.write(np.array(data, dtype="S%d" % max(len(data), 1)), mtype=tid)


def object_group(parent, name, complete, cls, extra=()):
    group = parent.create_group(name, track_order=True)
    for attr, value in (("Name", name), ("CompleteName", complete), ("ClassName", cls)) + tuple(extra):
        text_attr(group, attr, value)
    return group


def deprecated_file(path, root, members):
    """The data group "Output" of the saved folder root (its complete name),
    with three attributes and the members below it.

    members: (container, kind, name, content) in order, where kind is
    "value" (content: numpy array), "folder" (content: members), "linked"
    (a folder carrying "FloatLink"), "ref" (content: target complete name),
    or "other" (content: (class name, members))."""
    with h5py.File(path, "w", track_order=True) as f:
        top = f.create_group("Output", track_order=True)
        for attr, value in (("Name", "Output"), ("CompleteName", root), ("ClassName", "VynOutputFolder")):
            text_attr(top, attr, value)
        write_members(top, root, members)


def write_members(group, complete, members):
    containers = {}
    for container, kind, name, content in members:
        if container not in containers:
            containers[container] = group.create_group(container, track_order=True)
        parent = containers[container]
        path = complete + "." + name
        if kind == "value":
            cls = "VynIntVar" if content.dtype.kind == "i" else "VynOutputFloat"
            object_group(parent, name, path, cls).create_dataset("Data", data=content)
        elif kind == "ref":
            object_group(parent, name, path, "VynRefObject", (("RefTarget", content),))
        elif kind == "folder":
            write_members(object_group(parent, name, path, "VynFolder"), path, content)
        elif kind == "linked":
            write_members(object_group(parent, name, path, "VynFolder", (("FloatLink", "VynOutputFloatLink"),)),
                          path, content)
        elif kind == "other":
            cls, inner = content
            write_members(object_group(parent, name, path, cls), path, inner)


def floats(*values):
    return np.array(values, dtype="<f8")


def make_deprecated():
    # Pos also holds a dataset "data", which is not the values; Inner carries
    # "FloatLink" (loaded into an existing tree all the same); the abscissa
    # lies in a second container group.
    pos = ("Members", "value", "Pos", floats(10, 20, 30, 40))
    deprecated_file(os.path.join(HERE, "deprecated.vyndata.h5"), "Main.Study.Output", [
        pos,
        ("Members", "linked", "Inner", [("Members", "value", "Sq", floats(100, 400, 900, 1600))]),
        ("More", "other", "Abscissa", ("VynAbscissaFolder", [("Members", "value", "t", floats(0, 1, 2, 3))])),
    ])
    with h5py.File(os.path.join(HERE, "deprecated.vyndata.h5"), "a") as f:
        f["Output/Members/Pos"].create_dataset("data", data=floats(-1, -1, -1, -1))


if __name__ == "__main__":
    make_foreign()
    make_deprecated()
