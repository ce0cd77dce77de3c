#!/usr/bin/python3
"""Writes numeric_refs.txt: calls of the numeric built-in functions on
random arguments with the results NumPy/SciPy give. Run once with Debian's
python3-numpy and python3-scipy; the tests read the committed text and need
no Python. Another NumPy build may give a Float result a different last
digit; such rows are kept as first written when records are added or changed.

Records, one per line, blank-separated:
  C <function> <mode> <argument count>     a call; mode exact, geev or eigh
  C RotMat rot3 <sequence> <three angles>  three axis rotations multiplied in
                                           the order of a SciPy Euler sequence
  A <type> <rank> <extents...> <elements>  an argument (type F, I or S)
  R <type> <rank> <extents...> <elements>  the expected result
  X <lower> <upper>                         instead of R: the call is refused,
                                           its Int result being outside the
                                           Int range [lower..upper]
Modes: exact compares element by element; geev: the eigenvalues sorted by
real then imaginary part (2n numbers); eigh: the eigenvalues, then the
eigenvectors one per row, each up to its sign.
"""
import math
import os

import numpy as np
from scipy.spatial.transform import Rotation

rng = np.random.default_rng(20261214)
INT_MIN = -2147483648
lines = []


def fmt(x):
    if isinstance(x, str):
        return x
    if isinstance(x, (int, np.integer)):
        return str(int(x))
    x = float(x)
    if math.isnan(x):
        return "nan"
    if math.isinf(x):
        return "inf" if x > 0 else "-inf"
    return repr(x)


def arr(tag, kind, a):
    a = np.asarray(a)
    items = [tag, kind, str(a.ndim)] + [str(e) for e in a.shape] + [fmt(v) for v in a.reshape(-1).tolist()]
    return " ".join(items)


INT_MAX = 2**31 - 1
REFUSED = ("X", None)


def call(name, mode, args, result):
    lines.append(f"C {name} {mode} {len(args)}")
    for kind, a in args:
        lines.append(arr("A", kind, a))
    kind, r = result
    lines.append(f"X {INT_MIN} {INT_MAX}" if kind == "X" else arr("R", kind, r))


def int_result(exact):
    """An Int result from exact integers: refused when one lies outside the
    Int range, as the built-ins refuse it instead of wrapping."""
    exact = np.asarray(exact, dtype=object)
    if any(not INT_MIN <= int(v) <= INT_MAX for v in exact.reshape(-1)):
        return REFUSED
    return ("I", exact.astype(np.int64))


def fits_int(x):
    x = float(x)
    return not (math.isnan(x) or math.isinf(x)) and INT_MIN <= math.trunc(x) <= INT_MAX


def int_of(x):
    x = float(x)
    if math.isnan(x) or math.isinf(x):
        return INT_MIN
    t = math.trunc(x)
    return t if -2**31 <= t < 2**31 else INT_MIN


vint_of = np.vectorize(int_of, otypes=[np.int64])

SHAPES = [(), (5,), (2, 3), (2, 2, 3)]


def floats(shape, lo=-3.0, hi=3.0):
    return rng.uniform(lo, hi, size=shape)


def ints(shape, lo=-20, hi=20):
    return rng.integers(lo, hi + 1, size=shape)


def one_arg():
    funcs = {"sin": np.sin, "cos": np.cos, "tan": np.tan, "asin": np.arcsin, "acos": np.arccos,
             "atan": np.arctan, "sinh": np.sinh, "cosh": np.cosh, "tanh": np.tanh, "exp": np.exp,
             "log": np.log, "log10": np.log10, "sqrt": np.sqrt}
    for name, f in funcs.items():
        for shape in SHAPES:
            x = floats(shape, -1.5, 1.5) if name in ("asin", "acos") else floats(shape)
            call(name, "exact", [("F", x)], ("F", f(x)))
            i = ints(shape, -3, 3) if name in ("sinh", "cosh", "exp") else ints(shape)
            call(name, "exact", [("I", i)], ("F", f(i.astype(float))))
    for shape in SHAPES:
        x = floats(shape, -1e3, 1e3)
        call("abs", "exact", [("F", x)], ("F", np.abs(x)))
        i = ints(shape, -1000, 1000)
        call("abs", "exact", [("I", i)], ("I", np.abs(i)))
        call("ceil", "exact", [("F", x)], ("I", vint_of(np.ceil(x))))
        call("floor", "exact", [("F", x)], ("I", vint_of(np.floor(x))))
        rounded = np.where(x < 0, np.ceil(x - 0.5), np.floor(x + 0.5))
        call("round", "exact", [("F", x)], ("I", vint_of(rounded)))
        for name in ("ceil", "floor", "round"):
            call(name, "exact", [("I", i)], ("I", i))


def int_div(a, b):
    q = abs(int(a)) // abs(int(b))
    return q if (a >= 0) == (b > 0) else -q


def two_arg():
    pairs = [((4,), (4,)), ((2, 3), (2, 3)), ((2, 3), ()), ((), (2, 3)), ((3,), (1,)), ((1,), (3,)), ((), ())]
    for s1, s2 in pairs:
        shape = s2 if int(np.prod(s1)) < 2 else s1
        fa, fb = floats(s1), floats(s2)
        ia, ib = ints(s1), ints(s2)
        ib_nz = np.where(ib == 0, 7, ib)
        pa, pb = ints(s1, 0, 9), ints(s2, -2, 12)
        fpa = rng.uniform(0.1, 4.0, size=s1)
        for name, f in (("atan2", np.arctan2), ("div", np.divide), ("mult", np.multiply), ("pow", np.power)):
            a = fpa if name == "pow" else fa
            call(name, "exact", [("F", a), ("F", fb)], ("F", np.broadcast_to(f(a, fb), shape)))
            call(name, "exact", [("F", a), ("I", ib_nz)], ("F", np.broadcast_to(f(a, ib_nz.astype(float)), shape)))
            call(name, "exact", [("I", ia), ("F", fb)], ("F", np.broadcast_to(f(ia.astype(float), fb), shape)))
        both = np.broadcast_arrays(ia, ib_nz)
        call("div", "exact", [("I", ia), ("I", ib_nz)],
             ("I", np.vectorize(int_div, otypes=[np.int64])(*both).reshape(shape)))
        big_a, big_b = ints(s1, -2**31, 2**31 - 1), ints(s2, -2**31, 2**31 - 1)
        prod = np.vectorize(lambda a, b: int(a) * int(b), otypes=[object])(*np.broadcast_arrays(big_a, big_b))
        call("mult", "exact", [("I", big_a), ("I", big_b)], int_result(prod.reshape(shape)))
        power = np.power(pa.astype(float), pb.astype(float)).reshape(shape)
        call("pow", "exact", [("I", pa), ("I", pb)],
             ("I", vint_of(power)) if all(fits_int(v) for v in power.reshape(-1)) else REFUSED)
        call("atan2", "exact", [("I", ia), ("I", ib)],
             ("I", vint_of(np.arctan2(ia.astype(float), ib.astype(float))).reshape(shape)))


def reductions():
    for shape in [(), (6,), (3, 4), (2, 3, 5)]:
        x = floats(shape, -5, 5)
        i = ints(shape, -50, 50)
        last = -1 if x.ndim else None
        red = (lambda f, a: f(a, axis=-1)) if x.ndim else (lambda f, a: f(a))
        call("sum", "exact", [("F", x)], ("F", red(np.sum, x)))
        call("sum", "exact", [("I", i)], ("I", red(np.sum, i)))
        call("prod", "exact", [("F", x)], ("F", red(np.prod, x)))
        call("max", "exact", [("F", x)], ("F", red(np.max, x)))
        call("max", "exact", [("I", i)], ("I", red(np.max, i)))
        call("min", "exact", [("F", x)], ("F", red(np.min, x)))
        call("min", "exact", [("I", i)], ("I", red(np.min, i)))
        call("mean", "exact", [("F", x)], ("F", red(np.mean, x)))
        call("mean", "exact", [("I", i)], ("F", red(np.mean, i.astype(float))))
        call("argmax", "exact", [("F", x)], ("I", red(np.argmax, x)))
        call("argmin", "exact", [("I", i)], ("I", red(np.argmin, i)))
        call("vnorm", "exact", [("F", x)], ("F", np.linalg.norm(x, axis=last) if x.ndim else abs(x)))
        call("vnorm", "exact", [("I", i)], ("F", np.sqrt(red(np.sum, i.astype(float) ** 2))))
        for p in (1.0, 3.0, 0.5):
            call("vnorm", "exact", [("F", x), ("F", np.float64(p))],
                 ("F", red(np.sum, np.abs(x) ** p) ** (1.0 / p)))
        call("vnorm", "exact", [("I", i), ("I", np.int64(3))],
             ("F", red(np.sum, np.abs(i.astype(float)) ** 3) ** (1.0 / 3)))
        small = ints(shape, 0, 4)
        flat = small.reshape(-1, small.shape[-1] if small.ndim else 1)
        found = [next((j for j, v in enumerate(row) if v == 2), -1) for row in flat]
        call("argfind", "exact", [("I", small), ("I", np.int64(2))],
             ("I", np.array(found).reshape(small.shape[:-1] if small.ndim else ())))
        if x.ndim:
            n = x.shape[-1]
            abscissae = np.cumsum(rng.uniform(0.1, 1.0, size=n + 2))
            call("secint", "exact", [("F", x), ("F", abscissae)], ("F", np.trapz(x, abscissae[:n], axis=-1)))
            own = np.cumsum(rng.uniform(0.1, 1.0, size=x.shape), axis=-1)
            call("secint", "exact", [("F", x), ("F", own)], ("F", np.trapz(x, own, axis=-1)))
            iabs = np.cumsum(ints((n,), 1, 4))
            call("secint", "exact", [("I", i), ("I", iabs)], ("F", np.trapz(i.astype(float), iabs.astype(float), axis=-1)))
    big = np.array([2147483647, 1, 5])
    call("sum", "exact", [("I", big)], int_result(int(big.sum())))


def rotations():
    # Products of three axis rotations against SciPy for every sequence:
    # upper case intrinsic (R = R1 R2 R3), lower case extrinsic (R = R3 R2 R1).
    for seq in ["XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "XYX", "XZX", "YXY", "YZY", "ZXZ", "ZYZ"]:
        for s in (seq, seq.lower()):
            angles = rng.uniform(-math.pi, math.pi, size=3)
            lines.append(f"C RotMat rot3 {s} " + " ".join(fmt(a) for a in angles))
            lines.append(arr("R", "F", Rotation.from_euler(s, angles).as_matrix()))
    for kinds in ["FFF", "IIF", "FIF", "III"]:
        pts = [ints((3,), -9, 9) if k == "I" else floats((3,), -9, 9) for k in kinds]
        basis = np.column_stack([pts[1] - pts[0], pts[2] - pts[0]]).astype(float)
        q, r = np.linalg.qr(basis)
        q = q * np.sign(np.diag(r))
        frame = np.column_stack([q[:, 0], q[:, 1], np.cross(q[:, 0], q[:, 1])])
        call("RotMat", "exact", [(k, p) for k, p in zip(kinds, pts)], ("F", frame))
    for _ in range(3):
        a, b = floats((3,)), floats((3,))
        call("cross", "exact", [("F", a), ("F", b)], ("F", np.cross(a, b)))


def linalg():
    for n in (1, 3, 5, 8):
        a = rng.normal(size=(n, n))
        b = rng.normal(size=n)
        call("LAPACK_getrs", "exact", [("F", a), ("F", b)], ("F", np.linalg.solve(a, b)))
        s = a + a.T
        call("LAPACK_sysv", "exact", [("F", s), ("F", b)], ("F", np.linalg.solve(s, b)))
        w = np.linalg.eigvals(a)
        order = np.lexsort((w.imag, w.real))
        call("LAPACK_geev", "geev", [("F", a), ("S", "V"), ("S", "V"), ("S", "V")],
             ("F", np.concatenate([w.real[order], w.imag[order]])))
        vals, vecs = np.linalg.eigh(s)
        call("LAPACK_syevd", "eigh", [("F", s), ("S", "V"), ("S", "V")],
             ("F", np.concatenate([vals, vecs.T.reshape(-1)])))


def int_limits():
    # Int results at and beyond the ends of the Int range, exact in Python's
    # integers: kept when an Int holds them, refused when none does, partial
    # sums and products past the range included. Last, so that the random
    # arguments of the records before stay as they were.
    for a, b in [(46340, 46340), (-65536, 32768), (65536, 32768), (46341, -46341), (-1, INT_MIN), (1, INT_MIN)]:
        call("mult", "exact", [("I", np.int64(a)), ("I", np.int64(b))], int_result(a * b))
    for base, exponent in [(2, 30), (-2, 31), (2, 31), (-2, 32), (0, -1), (46341, 2)]:
        value = float(base) ** exponent if base or exponent >= 0 else math.inf
        call("pow", "exact", [("I", np.int64(base)), ("I", np.int64(exponent))],
             ("I", np.int64(int_of(value))) if fits_int(value) else REFUSED)
    for row in ([INT_MAX, 1, -5], [INT_MIN, -1], [INT_MIN, INT_MAX, INT_MAX, INT_MIN], [[INT_MAX, 0], [INT_MAX, 1]]):
        a = np.array(row, dtype=np.int64)
        call("sum", "exact", [("I", a)], int_result(np.array(a.astype(object).sum(axis=-1))))
    for row in ([65536, 32768, -1], [65536, 65536, 0], [-2, 65536, 16384], [[46341, 46341], [46340, 46340]]):
        a = np.array(row, dtype=np.int64)
        call("prod", "exact", [("I", a)], int_result(np.array(a.astype(object).prod(axis=-1))))


np.seterr(all="ignore")
one_arg()
two_arg()
reductions()
rotations()
linalg()
int_limits()
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "numeric_refs.txt")
with open(out, "w") as f:
    f.write("# Generated by make_numeric_refs.py (NumPy %s, SciPy); do not edit.\n" % np.__version__)
    f.write("\n".join(lines) + "\n")
print(out, len(lines))
