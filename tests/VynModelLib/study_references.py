#!/usr/bin/env python3
"""Writes StudyTimeReferences.inc: numpy.linspace(0, 1, 101), the default
time array of a mechanical study, as exact hexadecimal doubles."""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

with open(os.path.join(HERE, "StudyTimeReferences.inc"), "w") as out:
    out.write("// Written by study_references.py: numpy.linspace(0, 1, 101).\n")
    for value in np.linspace(0.0, 1.0, 101):
        out.write(float(value).hex() + ",\n")
