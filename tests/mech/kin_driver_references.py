#!/usr/bin/python3
"""Writes KinDriverReferences.inc: values and first and second time
derivatives of the closed-form drivers, by NumPy polynomials and the Fourier
series written out term by term. Run once; the table is committed."""
import numpy as np

rng = np.random.default_rng(55)
TIMES = [-0.75, 0.0, 0.5, 1.3, 2.9]

simple_p = np.array([1.0, -2.0, 0.5])
simple_v = np.array([2.0, 0.25, -3.0])
simple_a = np.array([4.0, -1.5, 0.0])
poly = np.round(rng.uniform(-2, 2, size=(2, 6)), 3)  # degree 5, column k is t^k
fourier_a = np.round(rng.uniform(-1, 1, size=(2, 4)), 3)
fourier_b = np.round(rng.uniform(-1.5, 1.5, size=(2, 4)), 3)
fourier_freq = 0.7


def simple(t):
    p, v, a = simple_p, simple_v, simple_a
    return [p + v * t + 0.5 * a * t * t, v + a * t, a]


def polynomial(t):
    out = []
    for order in range(3):
        out.append(np.array([np.polyval(np.polyder(row[::-1], order), t) for row in poly]))
    return out


def fourier(kind, t):
    w = 2.0 * np.pi * fourier_freq
    j = np.arange(fourier_a.shape[1])
    x = j * w * t
    a, b = fourier_a, fourier_b
    if kind == 0:
        d = (a * np.cos(x) + b * np.sin(x)).sum(axis=1)
        d1 = (j * w * (b * np.cos(x) - a * np.sin(x))).sum(axis=1)
        d2 = -((j * w) ** 2 * (a * np.cos(x) + b * np.sin(x))).sum(axis=1)
    elif kind == 1:
        d = (a * np.cos(x + b)).sum(axis=1)
        d1 = -(j * w * a * np.sin(x + b)).sum(axis=1)
        d2 = -((j * w) ** 2 * a * np.cos(x + b)).sum(axis=1)
    else:
        d = (a * np.sin(x + b)).sum(axis=1)
        d1 = (j * w * a * np.cos(x + b)).sum(axis=1)
        d2 = -((j * w) ** 2 * a * np.sin(x + b)).sum(axis=1)
    return [d, d1, d2]


def arr(name, values):
    body = ", ".join(repr(float(v)) for v in np.ravel(values))
    return f"constexpr double {name}[] = {{{body}}};\n"


lines = ["// Written by kin_driver_references.py; do not edit.\n"]
lines += [arr("kSimpleP", simple_p), arr("kSimpleV", simple_v), arr("kSimpleA", simple_a)]
lines += [arr("kPolyCoef", poly), f"constexpr int kPolyRows = {poly.shape[0]}, kPolyColumns = {poly.shape[1]};\n"]
lines += [arr("kFourierA", fourier_a), arr("kFourierB", fourier_b)]
lines += [f"constexpr int kFourierRows = {fourier_a.shape[0]}, kFourierTerms = {fourier_a.shape[1]};\n"]
lines += [f"constexpr double kFourierFreq = {fourier_freq!r};\n\n"]
lines += ["// kind (0 simple, 1 polynomial, 2-4 Fourier CosSin, Cos, Sin), t, order, values\n"]
lines += ["const std::vector<DriverReference> kDriverReferences = {\n"]
for t in TIMES:
    kinds = [simple(t), polynomial(t)] + [fourier(k, t) for k in range(3)]
    for kind, orders in enumerate(kinds):
        for order, values in enumerate(orders):
            vals = ", ".join(repr(float(v)) for v in values)
            lines.append(f"    {{{kind}, {t!r}, {order}, {{{vals}}}}},\n")
lines.append("};\n")
with open(__file__.replace("kin_driver_references.py", "KinDriverReferences.inc"), "w") as f:
    f.writelines(lines)
