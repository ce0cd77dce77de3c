#!/usr/bin/python3
"""Writes the HDF5 fixtures of the output-data operation tests (run once; the
files are committed): a file another program wrote, whose first group has
neither a "FileType" attribute nor exactly three attributes."""
import os

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def make_foreign():
    with h5py.File(os.path.join(HERE, "foreign.vyndata.h5"), "w", track_order=True) as f:
        group = f.create_group("measurements")
        group.attrs["Creator"] = np.bytes_("another program")
        group.create_dataset("x", data=np.arange(4, dtype="<f8"))


if __name__ == "__main__":
    make_foreign()
