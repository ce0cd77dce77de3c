#!/usr/bin/env python3
"""Expected lengths of the calibration tests (CalibrationReferences.inc).

The arm of models/calibration/sweep.vyn turns about the z axis of the ground
pivot by theta = 0.2 + 1.2 t, t from 0 to 1 in 21 steps. Each straight
muscle or ligament runs from a ground point a to an arm point p, so its
length at step k is |R(theta_k) p - a|. From that series the script forms
the shortest and longest length and the calibrated lengths:

- fibre and tendon: with s = sin(Gamma0) for a three-element muscle,
  R'max = sqrt(Rmax^2 - s^2), R'min = sqrt(Rmin^2 - s^2) when Rmin > s,
  else 0; Lf = (lmax - lmin) / (R'max - R'min), Lt = lmax - Lf R'max; when
  Lt < 0.0005 then Lf = lmax / R'max and Lt = 0.0005; the tendon length is
  Lt / (1 + Epsilon0) when the tendon stretch at maximum force is allowed
  for, else Lt;
- tendon: w = (lmin + lmax) / 2, c = cos(Gamma0) Lf0; Lt0 = (w - c) /
  (1 + Epsilon0) when w - c > 0.0005, else Lt0 = 0.0005 and
  Lf0 = (w - 0.0005) / cos(Gamma0);
- ligament: L0 = (lmin + lmax) / 2.

Each row is {case, object, Lf0, Lt0 (or L0)}; NaN marks a value the case
leaves as loaded. Run once from this folder:
    /usr/bin/python3 calibration_references.py > CalibrationReferences.inc
"""

import math

import numpy as np

T = np.linspace(0.0, 1.0, 21)
THETA = 0.2 + 1.2 * T
MIN_TENDON = 0.0005

# name: (ground point, arm point, model kind, Gamma0, Epsilon0, loaded Lf0, loaded Lt0)
MUSCLES = {
    "TwoE": ((-0.3, 0.5), (0.3, 0.0), "2E", 0.0, 0.05, 0.1, 0.45),
    "ThreeE": ((0.7, -0.2), (0.25, 0.05), "3E", 0.0, 0.04, 0.2, 0.45),
    "Pennate": ((-0.2, -0.25), (0.35, -0.03), "3E", 0.2, 0.06, 0.08, 0.56),
}
LIGAMENT = ((-0.2, -0.25), (0.3, 0.0))


def lengths(a, p, theta):
    x = np.cos(theta) * p[0] - np.sin(theta) * p[1]
    y = np.sin(theta) * p[0] + np.cos(theta) * p[1]
    return np.hypot(x - a[0], y - a[1])


def fibre_and_tendon(series, kind, gamma, eps, rmin, rmax, at_max_force):
    lmin, lmax = float(np.min(series)), float(np.max(series))
    if kind == "3E":
        s = math.sin(gamma)
        rmax = math.sqrt(rmax * rmax - s * s) if rmax * rmax >= s * s else math.nan
        rmin = math.sqrt(rmin * rmin - s * s) if rmin > s else 0.0
    with np.errstate(divide="ignore", invalid="ignore"):
        lf = float(np.float64(lmax - lmin) / np.float64(rmax - rmin))
    lt = lmax - lf * rmax
    if lt < MIN_TENDON:
        lf, lt = lmax / rmax, MIN_TENDON
    tendon = lt / (eps + 1.0) if at_max_force else lt
    if not (math.isfinite(lf) and math.isfinite(tendon)):
        return math.nan, math.nan  # not calibrated: the loaded values stay
    return lf, tendon


def tendon_only(series, kind, gamma, eps, lf0):
    w = (float(np.min(series)) + float(np.max(series))) * 0.5
    cosine = math.cos(gamma) if kind == "3E" else 1.0
    c = cosine * lf0
    if w - c > MIN_TENDON:
        return math.nan, (w - c) / (eps + 1.0)
    return (w - MIN_TENDON) / cosine, MIN_TENDON


def rows():
    out = []
    series = {name: lengths(m[0], m[1], THETA) for name, m in MUSCLES.items()}
    first = {name: lengths(m[0], m[1], THETA[:1]) for name, m in MUSCLES.items()}

    def add_fibre(case, rmins, rmaxs, at_max=True, gammas=None, source=series):
        for i, (name, m) in enumerate(MUSCLES.items()):
            gamma = (gammas or {}).get(name, m[3])
            lf, lt = fibre_and_tendon(source[name], m[2], gamma, m[4], rmins[i], rmaxs[i], at_max)
            out.append((case, name, lf, lt))

    add_fibre("on", [0.5] * 3, [1.2] * 3)
    add_fibre("off", [0.5] * 3, [1.2] * 3, at_max=False)
    add_fibre("one_step", [0.5] * 3, [1.2] * 3, at_max=False, source=first)
    add_fibre("equal_ratios", [0.8] * 3, [0.8] * 3, at_max=False)
    add_fibre("equal_ratios_one_step", [0.8] * 3, [0.8] * 3, at_max=False, source=first)
    add_fibre("wide_pennation", [0.5] * 3, [1.2] * 3, at_max=False, gammas={"Pennate": 0.6})
    add_fibre("short_rmax", [0.5] * 3, [1.2, 1.2, 0.15], at_max=False)
    # Rmin = {0.4}, Rmax = {1.3, 1.1}: later muscles take the last value.
    add_fibre("few_ratios", [0.4] * 3, [1.3, 1.1, 1.1], at_max=False)
    for name, m in MUSCLES.items():
        lf, lt = tendon_only(series[name], m[2], m[3], m[4], m[5])
        out.append(("tendon", name, lf, lt))
    # The fibre lengths longer than half the muscle leave no room.
    no_room_lf0 = {"TwoE": 0.8, "ThreeE": 0.2, "Pennate": 0.9}
    for name, m in MUSCLES.items():
        lf, lt = tendon_only(series[name], m[2], m[3], m[4], no_room_lf0[name])
        out.append(("no_room", name, lf, lt))
    for name in MUSCLES:
        out.append(("unchanged", name, math.nan, math.nan))
    lig = lengths(LIGAMENT[0], LIGAMENT[1], THETA)
    out.append(("ligament", "Lig", math.nan, (float(np.min(lig)) + float(np.max(lig))) * 0.5))
    return out


def number(x):
    return "kNaN" if math.isnan(x) else repr(x)


def main():
    print("// Written by calibration_references.py: {case, object, Lf0, Lt0 or L0};")
    print("// kNaN: the value is left as loaded.")
    for case, name, a, b in rows():
        print('{"%s", "%s", %s, %s},' % (case, name, number(a), number(b)))


if __name__ == "__main__":
    main()
