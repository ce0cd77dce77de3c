#!/usr/bin/python3
"""Object-tree file fixtures and the h5py view of written files.

  make_objtree_fixtures.py            writes the foreign and crafted files here
  make_objtree_fixtures.py dump FILE  prints FILE as h5py reads it

Run once; the files and the dumps (expected_*.txt, from files the tests
wrote with OSMIRA_OBJTREE_KEEP set) are committed beside the tests, which
run without Python.
"""
import os
import sys

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
VSTR = h5py.string_dtype(encoding="ascii")
RECORD = np.dtype({
    "names": ["name", "className", "refTarget", "floatLink", "dataType", "puid", "dims", "startIndex", "length"],
    "formats": [VSTR, VSTR, VSTR, VSTR, VSTR, "<i4", "<i4", "<i4", "<i4"],
    "offsets": [0, 8, 16, 24, 32, 40, 44, 48, 52],
    "itemsize": 56,
})


def text_attr(obj, name, value):
    """A scalar fixed-length string attribute without terminator."""
    data = value.encode()
    tid = h5py.h5t.C_S1.copy()
    tid.set_size(max(len(data), 1))
    space = h5py.h5s.create(h5py.h5s.SCALAR)
    attr = h5py.h5a.create(obj.id, name.encode(), tid, space)
    attr.write(np.array(data, dtype="S%d" % max(len(data), 1)), mtype=tid)


def flat_file(name, records, floats=None, ints=None, root="Main.S.Output", floats_dtype="<f8", records_dtype=None):
    """A Flat file: records are tuples (name, class, ref, dataType, puid, dims, start, length)."""
    with h5py.File(os.path.join(HERE, name), "w") as f:
        group = f.create_group("Output")
        text_attr(group, "FileType", "Flat")
        text_attr(group, "RootName", root)
        if records is not None:
            rows = np.zeros(len(records), dtype=RECORD)
            for i, (n, c, r, t, p, d, s, l) in enumerate(records):
                rows[i] = (n, c, r or "", "", t or "", p, d, s, l)
            group.create_dataset("TreeStructure", data=rows if records_dtype is None else records_dtype)
        if floats is not None:
            group.create_dataset("VynFloats", data=np.array(floats, dtype=floats_dtype), maxshape=(None,), chunks=True)
        if ints is not None:
            group.create_dataset("VynInts", data=np.array(ints, dtype="<i4"), maxshape=(None,), chunks=True)


ROOT = ("Output", "VynOutputFolder", None, "Folder", -1, -1, -1, -1)


def make_flat():
    # A foreign file: two root members, the data group first; a scalar, a
    # 2 x 2 float, an integer vector and a reference.
    with h5py.File(os.path.join(HERE, "flat_foreign.vyndata.h5"), "w") as f:
        pass
    flat_file("flat_foreign.vyndata.h5", [
        ROOT,
        ("x", "VynFloatVar", None, "FloatValue", 0, 1, 0, 2),
        ("m", "VynFloatVar", None, "FloatValue", 0, 2, 2, 6),
        ("n", "VynIntVar", None, "IntValue", 0, 1, 0, 4),
        ("s", "VynStringVar", None, None, 0, -1, -1, -1),
        ("r", "VynRefObject", "Main.S.Output", "RefTarget", 0, -1, -1, -1),
    ], floats=[1.0, 2.5, 2.0, 2.0, 1.0, 2.0, 3.0, 4.0], ints=[3, 7, 8, 9])
    with h5py.File(os.path.join(HERE, "flat_foreign.vyndata.h5"), "a") as f:
        f.create_group("Zother")

    good = [ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, 0, 2), ("y", "VynFloatVar", None, "FloatValue", 0, 1, 2, 2)]
    cases = {
        "flat_bad_puid.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 5, 1, 0, 2), good[2]], [1, 2.5, 1, 7]),
        "flat_bad_dims.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 3, 0, 2), good[2]], [1, 2.5, 1, 7]),
        "flat_bad_range.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, 3, 2), good[2]], [1, 2.5, 1, 7]),
        "flat_bad_product.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, 0, 2), good[2]], [5, 2.5, 1, 7]),
        "flat_bad_extent.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, 0, 2), good[2]], [-1, 2.5, 1, 7]),
        "flat_nan_extent.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, 0, 2), good[2]], [float("nan"), 2.5, 1, 7]),
        "flat_negative_start.vyndata.h5": ([ROOT, ("x", "VynFloatVar", None, "FloatValue", 0, 1, -2, 2), good[2]], [1, 2.5, 1, 7]),
    }
    for name, (records, floats) in cases.items():
        flat_file(name, records, floats)
    # Missing or unreadable parts.
    flat_file("flat_no_tree.vyndata.h5", None, [1, 2.5])
    flat_file("flat_no_floats.vyndata.h5", good)
    flat_file("flat_text_floats.vyndata.h5", good, ["a", "b", "c", "d"], floats_dtype="S4")
    flat_file("flat_int_tree.vyndata.h5", None, [1, 2.5, 1, 7])
    with h5py.File(os.path.join(HERE, "flat_int_tree.vyndata.h5"), "a") as f:
        f["Output"].create_dataset("TreeStructure", data=np.arange(3, dtype="<i4"))
    # A value array that claims 2^31 elements (never written, so the file stays small).
    flat_file("flat_huge_floats.vyndata.h5", good)
    with h5py.File(os.path.join(HERE, "flat_huge_floats.vyndata.h5"), "a") as f:
        f["Output"].create_dataset("VynFloats", shape=(2 ** 31,), maxshape=(None,), chunks=(1024,), dtype="<f8")


def tree_group(parent, name, complete, cls):
    group = parent.create_group(name)
    for attr, value in (("Name", name), ("CompleteName", complete), ("ClassName", cls)):
        text_attr(group, attr, value)
    return group


def tree_file(name, libver=None):
    f = h5py.File(os.path.join(HERE, name), "w", libver=libver)
    group = f.create_group("Output")
    text_attr(group, "FileType", "Tree")
    for attr, value in (("Name", "Output"), ("CompleteName", "Main.S.Output"), ("ClassName", "VynOutputFolder")):
        text_attr(group, attr, value)
    return f, group


def tree_value(parent, name, complete, data, dtype="<f8"):
    dataset = parent.create_dataset(name, data=np.array(data, dtype=dtype))
    for attr, value in (("Name", name), ("CompleteName", complete), ("ClassName", "VynFloatVar")):
        text_attr(dataset, attr, value)


def make_tree():
    f, top = tree_file("tree_deep.vyndata.h5", libver="latest")
    group = top
    for level in range(1002):
        group = group.create_group("g")
    f.close()

    f, top = tree_file("tree_cycle.vyndata.h5")
    loop = tree_group(top, "Loop", "Main.S.Output.Loop", "VynFolder")
    tree_value(loop, "x", "Main.S.Output.Loop.x", 2.5)
    loop["Back"] = top  # a hard link to the data group
    f.close()

    # Three attributes mark the older tree layout, whatever they are called.
    with h5py.File(os.path.join(HERE, "tree_three_attributes.vyndata.h5"), "w") as f:
        group = f.create_group("Output")
        for attr, value in (("FileType", "Flat"), ("Name", "Output"), ("ClassName", "VynOutputFolder")):
            text_attr(group, attr, value)

    # Two datasets naming the same value with different sizes: the second
    # meets a value that already has a shape.
    f, top = tree_file("tree_sizes.vyndata.h5")
    folder = tree_group(top, "A", "Main.S.Output.A", "VynFolder")
    tree_value(folder, "x", "Main.S.Output.A.x", [1.0, 2.0, 3.0, 4.0])
    tree_value(folder, "y", "Main.S.Output.A.x", [5.0, 6.0, 7.0])
    tree_value(folder, "z", "Main.S.Output.A.z", 2.5)
    f.close()

    # A link to a group of another file and a soft link: neither is a
    # member, so loading this file never opens another.
    f, top = tree_file("tree_links.vyndata.h5")
    tree_value(top, "z", "Main.S.Output.z", 1.5)
    top["Elsewhere"] = h5py.ExternalLink("tree_sizes.vyndata.h5", "/Output/A")
    top["Alias"] = h5py.SoftLink("/Output/z")
    f.close()

    f, top = tree_file("tree_huge.vyndata.h5")
    top.create_dataset("big", shape=(65536, 65536), chunks=(16, 16), dtype="<f8")
    for attr, value in (("Name", "big"), ("CompleteName", "Main.S.Output.big"), ("ClassName", "VynFloatVar")):
        text_attr(top["big"], attr, value)
    f.close()


def describe_type(tid):
    cls = tid.get_class()
    if cls == h5py.h5t.COMPOUND:
        parts = ["%s@%d:%s" % (tid.get_member_name(i).decode(), tid.get_member_offset(i),
                               describe_type(tid.get_member_type(i))) for i in range(tid.get_nmembers())]
        return "compound%d{%s}" % (tid.get_size(), ",".join(parts))
    if cls == h5py.h5t.STRING:
        return "vstring" if tid.is_variable_str() else "string%d" % tid.get_size()
    if cls == h5py.h5t.FLOAT:
        return "float%d" % (tid.get_size() * 8)
    if cls == h5py.h5t.INTEGER:
        return "int%d" % (tid.get_size() * 8)
    return "other"


def attribute_lines(obj, indent):
    names = []
    h5py.h5a.iterate(obj.id, lambda name, *rest: names.append(name) and None,
                     index_type=h5py.h5.INDEX_NAME, order=h5py.h5.ITER_NATIVE)
    lines = []
    for name in names:
        attr = h5py.h5a.open(obj.id, name)
        value = obj.attrs[name.decode()]
        if isinstance(value, bytes):
            value = value.decode()
        scalar = attr.get_space().get_simple_extent_type() == h5py.h5s.SCALAR
        lines.append("%s@%s %s %s = %s" % (indent, name.decode(), describe_type(attr.get_type()),
                                          "scalar" if scalar else "array", value))
    return lines


def element(value):
    if isinstance(value, bytes):
        return value.decode()
    if isinstance(value, (float, np.floating)):
        return "%.17g" % value
    return str(value)


def dataset_lines(dataset, indent):
    tid = dataset.id.get_type()
    space = dataset.id.get_space()
    shape = "scalar" if space.get_simple_extent_type() == h5py.h5s.SCALAR else str(list(dataset.shape))
    maxshape = str([-1 if m is None else m for m in dataset.maxshape]) if dataset.maxshape else "-"
    chunks = str(list(dataset.chunks)) if dataset.chunks else "contiguous"
    lines = ["%sD %s %s shape %s max %s %s" % (indent, dataset.name, describe_type(tid), shape, maxshape, chunks)]
    lines += attribute_lines(dataset, indent + "  ")
    data = dataset[()]
    if tid.get_class() == h5py.h5t.COMPOUND:
        for row in data:
            lines.append(indent + "  | " + " ".join(element(row[field]) for field in data.dtype.names))
    else:
        flat = np.array(data).reshape(-1)
        lines.append(indent + "  = " + " ".join(element(v) for v in flat))
    return lines


def group_lines(group, indent):
    lines = ["%sG %s" % (indent, group.name)] + attribute_lines(group, indent + "  ")
    for name in group:
        link = group.get(name, getlink=True)
        item = group[name]
        if isinstance(item, h5py.Group):
            lines += group_lines(item, indent + "  ")
        else:
            lines += dataset_lines(item, indent + "  ")
    return lines


def dump(path):
    with h5py.File(path, "r") as f:
        print("root " + ",".join(f.keys()))
        print("\n".join(group_lines(f[list(f.keys())[0]], "")))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        make_flat()
        make_tree()
