#!/usr/bin/python3
"""Writes MuscleForceReferences.inc: expected path lengths, muscle outputs,
metabolic powers and ligament forces.

Run once from this folder: ./muscle_force_references.py.

The arm of models/muscle/muscle_arm.vyn is rebuilt here from its node
positions: the forearm turns about the elbow (scipy Rotation), the paths are
summed with numpy norms and their rates come from the node velocities
omega x arm. The muscle outputs follow the muscles' laws written again from
their definitions over a sequence of steps (time, recruited force). The
metabolic powers of the B and U models are tabulated over hand-picked
inputs. The polynomial ligament law comes from a linear solve for its three
coefficients (not from the closed form of the library).
"""
import math

import numpy as np
from scipy.spatial.transform import Rotation

NAN = float("nan")

UPPER = {"O1": [0.02, 0.0, -0.05], "O2": [-0.03, 0.0, -0.05], "Via": [-0.03, 0.0, -0.28], "O3": [0.01, 0.01, -0.15]}
FORE = {"I1": [0.03, 0.0, -0.04], "I2": [-0.025, 0.0, 0.02], "I3": [0.02, -0.01, -0.03], "Tip": [0.0, 0.0, -0.25]}
ELBOW = np.array([0.0, 0.0, -0.3])
THETA_RATE = math.pi / 2.0
PATHS = {
    "Biceps": ["O1", "I1"],
    "Triceps": ["O2", "Via", "I2"],
    "Brachialis": ["O3", "I3"],
    "Weak": ["O1", "I3"],
    "Limp": ["O2", "I1"],
    "Collateral": ["O3", "I2"],
    "LigVia": ["O1", "I3"],
    "LigVia2": ["Via", "Tip"],
}


def theta(t):
    return 0.2 + THETA_RATE * t


def nodes(t):
    """Global position and velocity of every node at time t."""
    rot = Rotation.from_rotvec([0.0, theta(t), 0.0])
    omega = np.array([0.0, THETA_RATE, 0.0])
    out = {name: (np.array(p), np.zeros(3)) for name, p in UPPER.items()}
    for name, p in FORE.items():
        arm = rot.apply(p)
        out[name] = (ELBOW + arm, np.cross(omega, arm))
    return out


def path(t, names):
    """Length and rate of the polyline through the named nodes."""
    at = nodes(t)
    length = rate = 0.0
    for a, b in zip(names, names[1:]):
        d = at[b][0] - at[a][0]
        dv = at[b][1] - at[a][1]
        n = np.linalg.norm(d)
        length += n
        rate += d @ dv / n
    return length, rate


# ---- Muscle laws ----

PLAIN = dict(F0=400.0, Lf0=0.1, Vol0=0.0002)
TRICEPS = dict(F0=600.0, Lf0=0.1, Lt0=0.2, eps=0.05, V0=-1.0, Vol0=0.0003)
GENERAL = dict(F0=200.0, Lf0=0.08, Vol0=0.0)
B_COEF = dict(basal=0.0225, slConIso=0.16, slCon=0.18, slEcc=0.157, phi0=0.06, actSlow=40.0, actFast=133.0,
              maintSlow=74.0, maintFast=111.0, density=1059.7, add=True, addCoef=1.0)
U_COEF = dict(amSlow=25.0, amFast=128.0, slEcc=0.3, aer=1.5, heatMin=1.0, density=1059.7, add=False, addCoef=1.0)


def metab_b(pm, a, f0, nominal, length_strength, fl, v, ff, vol0, lf0, fc):
    c = B_COEF
    m = max(0.0, vol0 * c["density"])
    fiso = length_strength if length_strength > 0 else f0
    basal = m * c["basal"]
    s = ff * c["slEcc"] * v if v > 0 else -((fiso * a * c["slConIso"] + ff * c["slCon"]) * v)
    if s < 0:
        s = 0.0
    ar = 0.0 if math.isnan(a) else a
    if ar > 1:
        slow = fast = ar
    elif ar >= 0:
        slow, fast = math.sin(ar * math.pi / 2), 1 - math.cos(ar * math.pi / 2)
    else:
        slow = fast = 0.0
    act = m * c["phi0"] * ((1 - fc) * c["actSlow"] * slow + fc * c["actFast"] * fast)
    r = fl / lf0 if lf0 != 0 else (NAN if fl == 0 else math.copysign(math.inf, fl))
    if math.isnan(r):
        g = 1.0
    elif r <= 0.5:
        g = 0.5
    elif r <= 1.0:
        g = r
    elif r <= 1.5:
        g = 3 - 2 * r
    else:
        g = 0.0
    maint = ((1 - fc) * c["maintSlow"] * slow + fc * c["maintFast"] * fast) * (g * m)
    h = max(basal + act + maint + s, basal)
    return power(h, pm, v, c)


def metab_u(pm, a, nominal, length_strength, fl, v, vol0, lf0, fc, vs, vf):
    c = U_COEF
    m = max(0.0, vol0 * c["density"])
    flr = length_strength / nominal if nominal != 0 else NAN
    af = (c["amFast"] + c["amSlow"]) / vf if vf > 0 else 0.0
    asl = c["amSlow"] * 4.0 / vs if vs > 0 else 0.0
    al = asl * c["slEcc"]
    ham0 = fc * c["amFast"] + c["amSlow"]
    act = 0.0 if math.isnan(a) else max(0.0, a)
    if fl <= lf0:
        ham, scale = act**0.6 * ham0 * c["aer"], 1.0
    else:
        ham, scale = act**0.6 * ham0 * c["aer"] * (0.6 * flr + 0.4), flr
    s = act * al if v > 0 else -(act * act * ((1 - fc) * asl + fc * af))
    if math.isnan(s):
        s = 0.0
    hsl = v * c["aer"] * scale * s
    h = max(c["heatMin"], hsl + ham) * m
    return power(h, pm, v, c)


def power(h, pm, v, c):
    if math.isnan(pm):
        pm = 0.0
    if not v > 0:
        return h + pm
    return pm * c["addCoef"] + h if c["add"] else h


def plain_outputs(model, lmt, lmt_dot, fm):
    strength = model["F0"]
    ft = fm
    return dict(strength=strength, ft=ft, fp=0.0, activity=fm / strength, lm=lmt, lm_dot=lmt_dot, lt=0.0,
                epot=0.0, fiber=(model["F0"], strength, strength, model["Lf0"], lmt_dot, ft))


def triceps_outputs(lmt, lmt_dot, fm):
    p = TRICEPS
    strength = p["F0"] * (2 * lmt - 2 * p["Lt0"] - p["Lf0"]) * (lmt_dot - p["V0"]) / (
        3 * p["Lt0"] * (lmt_dot - p["V0"]) / 25 - p["V0"] * p["Lf0"])
    ft = fm if strength > 0 else 0.0
    k = p["F0"] / (p["Lt0"] * p["eps"])
    lt = ft / k + p["Lt0"]
    lm = lmt - lt
    ls = (2 * lm / p["Lf0"] - 1) * p["F0"]
    return dict(strength=strength, ft=ft, fp=0.0, activity=fm / strength if strength > 0 else 0.0, lm=lm,
                lm_dot=lmt_dot, lt=lt, epot=(ft / k) ** 2 * k / 2,
                fiber=(p["F0"], ls, (1 - lmt_dot / p["V0"]) * ls, lm, lmt_dot, ft))


def user_outputs(strength, lmt, lmt_dot, fm):
    ft = fm if strength > 0 else 0.0
    return dict(strength=strength, ft=ft, fp=0.0, activity=fm / strength if strength > 0 else 0.0, lm=lmt,
                lm_dot=lmt_dot, lt=0.0, epot=0.0, fiber=(100.0, strength, strength, 0.0, lmt_dot, ft))


def fixed_efficiency(pm, concentric, eccentric):
    return pm / concentric if pm >= 0 else pm / eccentric


# (time, recruited force): the first step at t > 0, a repeated time, a
# negative force, time going back, and a zero force.
STEPS = [(0.5, 120.0), (0.5, 300.0), (1.0, -50.0), (0.25, 0.0), (0.75, 250.0)]
MUSCLES = ["Biceps", "Triceps", "Brachialis", "Weak", "Limp", "General"]


def general_path(t):
    at = nodes(t)
    return -at["Tip"][0][0], -at["Tip"][1][0]


def muscle_rows():
    rows = []
    previous = {name: (0.0, 0.0) for name in MUSCLES}
    for step, (t, given) in enumerate(STEPS):
        fm = max(given, 0.0)
        for name in MUSCLES:
            lmt, lmt_dot = general_path(t) if name == "General" else path(t, PATHS[name])
            if name == "Triceps":
                o = triceps_outputs(lmt, lmt_dot, fm)
            elif name == "Weak":
                o = user_outputs(-5.0, lmt, lmt_dot, fm)
            elif name == "Limp":
                o = user_outputs(0.0, lmt, lmt_dot, fm)
            elif name == "General":
                o = plain_outputs(GENERAL, lmt, lmt_dot, fm)
            else:
                o = plain_outputs(PLAIN, lmt, lmt_dot, fm)
            direction = 1 if name == "General" else -1
            pm = -(fm * o["lm_dot"])
            pmt = -(lmt_dot * o["ft"])
            t0, e0 = previous[name]
            pt = (o["epot"] - e0) / (t - t0) if t - t0 > 0 else 0.0
            previous[name] = (t, o["epot"])
            f = o["fiber"]
            if name == "Biceps":
                pmet = metab_b(pm, o["activity"], PLAIN["F0"], f[0], f[1], f[3], f[4], f[5], PLAIN["Vol0"],
                               PLAIN["Lf0"], 0.5)
            elif name == "Triceps":
                p = TRICEPS
                pmet = metab_u(pm, o["activity"], f[0], f[1], f[3], f[4], p["Vol0"], p["Lf0"], 0.5, -p["V0"],
                               -5 * p["V0"])
            elif name == "General":
                pmet = fixed_efficiency(pm, 0.25, -1.2)
            else:
                pmet = fixed_efficiency(pm, 0.25, -1.25)
            fout = -o["ft"] if direction < 0 else o["ft"]
            rows.append((step, name, lmt, lmt_dot, o["strength"], o["ft"], o["activity"], fout, pm, pmt, pt, pmet))
    return rows


# pm, activity, f0, NominalStrength, LengthStrength, FiberLength, FiberVelocity, FiberForce, Vol0, Lf0, Vs, Vf
METAB_INPUTS = [
    (10.0, 0.0, 400.0, 400.0, 400.0, 0.1, 0.0, 0.0, 0.0002, 0.1, 0.2, 1.0),
    (-10.0, 0.5, 400.0, 400.0, 380.0, 0.04, -0.2, 200.0, 0.0002, 0.1, 0.2, 1.0),
    (5.0, 0.5, 400.0, 400.0, 380.0, 0.08, 0.3, 200.0, 0.0002, 0.1, 0.2, 1.0),
    (-20.0, 1.2, 400.0, 400.0, 0.0, 0.125, 0.3, 480.0, 0.0002, 0.1, 0.2, 1.0),
    (20.0, 1.2, 400.0, 400.0, 350.0, 0.2, -0.1, 480.0, 0.0002, 0.1, 0.2, 1.0),
    (3.0, NAN, 400.0, 400.0, 350.0, 0.09, -0.1, 10.0, 0.0002, 0.1, 0.2, 1.0),
    (NAN, 0.3, 400.0, 400.0, 350.0, 0.11, 0.2, 120.0, 0.0002, 0.1, 0.2, 1.0),
    (8.0, 0.7, 400.0, 400.0, 300.0, 0.1, -0.4, 280.0, 0.0, 0.1, 0.2, 1.0),
    (8.0, 0.7, 400.0, 400.0, 300.0, 0.1, -0.4, 280.0, -0.0001, 0.1, 0.2, 1.0),
    (4.0, 0.4, 400.0, 400.0, 300.0, 0.0, -0.1, 160.0, 0.0002, 0.0, 0.0, 0.0),
    (0.001, 0.01, 400.0, 400.0, 400.0, 0.1, 1e-9, 4.0, 0.0002, 0.1, 0.2, 1.0),
    (-6.0, -0.2, 400.0, 400.0, 400.0, 0.15, 0.1, 0.0, 0.0002, 0.1, 0.2, 1.0),
]


def metab_rows():
    rows = []
    for (pm, a, f0, nominal, ls, fl, v, ff, vol0, lf0, vs, vf) in METAB_INPUTS:
        b = metab_b(pm, a, f0, nominal, ls, fl, v, ff, vol0, lf0, 0.5)
        u = metab_u(pm, a, nominal, ls, fl, v, vol0, lf0, 0.5, vs, vf)
        rows.append((pm, a, f0, nominal, ls, fl, v, ff, vol0, lf0, vs, vf, b, u))
    return rows


def polynomial_force(length, l0, eps1, f1, a0, a1, linear):
    """The force law from its four conditions: F(0) = 0, F'(0) = k0,
    F(d) = F1 and F'(d) = k1 over c1 x + c2 x^2 + c4 x^4."""
    d = eps1 * l0
    k0, k1 = f1 / d * a0, f1 / d * a1
    m = np.array([[d, d**2, d**4], [1.0, 2 * d, 4 * d**3], [1.0, 0.0, 0.0]])
    c1, c2, c4 = np.linalg.solve(m, [f1, k1, k0])
    x = length - l0
    if x <= 0:
        return 0.0
    if length >= l0 + d and linear:
        return f1 + (length - l0 - d) * k1
    return c1 * x + c2 * x**2 + c4 * x**4


LIGAMENT_MODELS = {"Lin": (1.0, 0.1, 100.0, 1.0, 1.0, True), "NoLinear": (1.0, 0.1, 100.0, 1.0, 1.0, False),
                   "Stiff": (1.0, 0.1, 100.0, 0.5, 2.0, True)}
LIGAMENT_LENGTHS = [0.9, 1.0, 1.04, 1.1, 1.15, 1.2]
ARM_LIGAMENTS = {"Lig": ("Collateral", (0.12, 0.05, 100.0, 1.0, 1.0, True)),
                 "LigVia": ("LigVia", (0.27, 0.05, 50.0, 0.5, 2.0, True)),
                 "LigVia2": ("LigVia2", (0.2, 0.1, 80.0, 1.0, 1.0, False))}


def fmt(x):
    if isinstance(x, str):
        return '"%s"' % x
    if isinstance(x, int):
        return str(x)
    if math.isnan(x):
        return "kNaN"
    return repr(float(x))


def main():
    out = ["// Written by muscle_force_references.py.", ""]
    out.append("// Elbow sweep: time, then Lmt of Biceps, Triceps, Brachialis, General")
    out.append("// and the lengths of the ligaments Lig, LigVia, LigVia2 with their forces.")
    out.append("const ASweepRow kSweep[] = {")
    for k in range(7):
        t = k / 6.0
        row = [t] + [path(t, PATHS[n])[0] for n in ("Biceps", "Triceps", "Brachialis")] + [general_path(t)[0]]
        for name, (p, model) in ARM_LIGAMENTS.items():
            length = path(t, PATHS[p])[0]
            row += [length, polynomial_force(length, *model)]
        out.append("    {" + ", ".join(fmt(x) for x in row) + "},")
    out.append("};")
    out.append("")
    out.append("// Steps (time, recruited force) and per muscle: step, name, Lmt, LmtDot,")
    out.append("// Strength, Ft, Activity, Fout, Pm, Pmt, Pt, Pmet.")
    out.append("const AStep kSteps[] = {" + ", ".join("{%s, %s}" % (fmt(t), fmt(f)) for t, f in STEPS) + "};")
    out.append("const AMuscleRow kMuscleRows[] = {")
    for row in muscle_rows():
        out.append("    {" + ", ".join(fmt(x) for x in row) + "},")
    out.append("};")
    out.append("")
    out.append("// Metabolism inputs (Pm, activity, F0, NominalStrength, LengthStrength,")
    out.append("// FiberLength, FiberVelocity, FiberForce, Vol0, Lf0, Vs, Vf), Pmet of B and U.")
    out.append("const AMetabRow kMetabRows[] = {")
    for row in metab_rows():
        out.append("    {" + ", ".join(fmt(x) for x in row) + "},")
    out.append("};")
    out.append("")
    out.append("// Ligament models of models/muscle/ligament_models.vyn: model, length, force.")
    out.append("const ALigamentRow kLigamentRows[] = {")
    for name, model in LIGAMENT_MODELS.items():
        for length in LIGAMENT_LENGTHS:
            out.append("    {%s, %s, %s}," % (fmt(name), fmt(length), fmt(polynomial_force(length, *model))))
    out.append("};")
    with open("MuscleForceReferences.inc", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
