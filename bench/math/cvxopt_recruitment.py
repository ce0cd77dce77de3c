#!/usr/bin/python3
"""The yardstick of math_cvx_bench: CVXOPT's cvxopt.solvers.qp (Debian
python3-cvxopt) on the benchmark's muscle-recruitment problem (300 muscles
in [0, 1], sum of squares, 50 equilibrium rows), built by the same 64-bit
LCG as bench/math/CvxBench.cpp through tests/math/ref/make_cvxopt_refs.py.
Default solver options, one BLAS thread; prints the median of the process
time of one solve. Run it in the same session as the benchmark, on the
same core:

    taskset -c 3 /usr/bin/python3 bench/math/cvxopt_recruitment.py
"""
import os
import statistics
import sys
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "math", "ref"))

from cvxopt import solvers  # noqa: E402
from make_cvxopt_refs import recruitment  # noqa: E402

RUNS = 31


def main():
    P, q, G, h, A, b = recruitment(300, 50, 12345)
    options = {"show_progress": False}
    result = solvers.qp(P, q, G, h, A, b, options=options)
    times = []
    for _ in range(RUNS):
        start = time.process_time()
        solvers.qp(P, q, G, h, A, b, options=options)
        times.append(time.process_time() - start)
    print("cvxopt.solvers.qp, 300 muscles, 50 rows: median %.2f ms of process time over %d solves "
          "(min %.2f ms), %d iterations, status %s"
          % (1e3 * statistics.median(times), RUNS, 1e3 * min(times), result["iterations"], result["status"]))


if __name__ == "__main__":
    main()
