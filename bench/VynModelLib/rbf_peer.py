#!/usr/bin/python3
"""SciPy's side of RBFTransformBench.cpp: fits RBFInterpolator (kernel
thin_plate_spline, degree 1) through the landmarks the benchmark wrote, or
evaluates the fitted interpolant on its points, and prints the best of three
timings of that operation alone, in seconds.

Usage: rbf_peer.py fit|evaluate FOLDER
"""
import os
import sys
import time

import numpy as np
from scipy.interpolate import RBFInterpolator


def main():
    what, folder = sys.argv[1], sys.argv[2]
    load = lambda name: np.fromfile(os.path.join(folder, name), dtype=np.float64).reshape(-1, 3)
    sources, targets, points = load("sources.bin"), load("targets.bin"), load("points.bin")
    best = float("inf")
    fitted = RBFInterpolator(sources, targets, kernel="thin_plate_spline", degree=1)
    for _ in range(3):
        start = time.perf_counter()
        if what == "fit":
            RBFInterpolator(sources, targets, kernel="thin_plate_spline", degree=1)
        else:
            fitted(points)
        best = min(best, time.perf_counter() - start)
    print("%.9f" % best)


if __name__ == "__main__":
    main()
