#!/usr/bin/python3
"""Writes the muscle-model fixtures and their expected strengths and states.

Run once from this folder: ./muscle_model_references.py. It writes
models/muscle_3e.vyn, models/muscle_3e_legacy.vyn (the same models with the
older pennation formulas switched on), MuscleModelReferences.inc and, for the
two-element linear model of models/muscle_models.vyn,
MuscleModelLinearReferences.inc.

The three-element laws are written again here from their definitions; the
tendon length of the internal equilibrium at zero and full activation comes
from scipy.optimize.brentq on the residual (not from the library's Newton
search), and the stored energies from scipy.integrate.quad of the
exponential spring laws (not from their closed form).
"""
import math

from scipy.integrate import quad
from scipy.optimize import brentq

# name: parameters; Epsilon0 is always given (its default is never used
# alone) and so is Fcfast (obligatory).
MODELS = {
    "A": dict(F0=1000.0, Lf0=0.1, Lt0=0.2, Gamma0=0.0, Epsilon0=0.05, Fcfast=0.5),
    "B": dict(F0=800.0, Lf0=0.08, Lt0=0.3, Gamma0=0.3, Epsilon0=0.05, Jt=2.5, Jpe=4.0, PEFactor=3.0, Fcfast=0.3),
    "C": dict(F0=1500.0, Lf0=0.12, Lt0=0.15, Gamma0=0.3, Epsilon0=0.08, Jt=4.0, Jpe=2.0, PEFactor=6.0,
              Fcfast=0.7, K1=1.5, K2=6.0),
    "D": dict(F0=500.0, Lf0=0.05, Lt0=0.35, Gamma0=0.0, Epsilon0=0.03, Jt=3.5, Jpe=5.0, PEFactor=4.0,
              Fcfast=0.4),
}
DEFAULTS = dict(Gamma0=0.0, Epsilon0=0.05, Fcfast=0.5, Jt=3.0, Jpe=3.0, K1=2.0, K2=8.0, PEFactor=5.0)
# Muscle-tendon length as Lt0 + s * Lf0; velocity as a fraction of Vmax
# (0.6 is beyond the cap at 0.3 Vmax).
LENGTHS = [0.6, 0.95, 1.2, 1.5]
SPEEDS = [0.0, -0.4, 0.1, 0.6]
# The activity the state update's tendon force stands for.
ACTIVITY = 0.6


class Laws:
    def __init__(self, params, legacy):
        p = dict(DEFAULTS)
        p.update(params)
        self.p = p
        self.legacy = legacy
        self.h = math.sin(p["Gamma0"]) * p["Lf0"]
        self.ltf = (p["Epsilon0"] + 1.0) * p["Lt0"]
        self.d = self.ltf - p["Lt0"]
        self.E = math.exp(p["Jt"])
        self.vmax = (p["Fcfast"] * p["K2"] + p["K1"]) * p["Lf0"]
        self.a = p["Fcfast"] * 0.4 + 0.1
        self.vcap = 0.3 * self.vmax

    def fl(self, length, beta):
        if not length > 0.0:
            return 0.0
        lf0 = self.p["Lf0"]
        if self.legacy:
            if beta == 0.0:
                beta = math.radians(0.25)
            c = 1.0 / math.cos(beta)
            b = ((length / lf0) ** ((1.0 - 1.0 / c) * 0.96343) - 1.0) / ((1.0 - c) * 0.35327)
        else:
            b = 2.7271775129504348 * math.log(length / lf0)
        return math.exp(-b * b)

    def fv(self, v):
        x = min(v, self.vcap)
        a, vmax = self.a, self.vmax
        if x < 0.0:
            return -((vmax + x) * a / (x - vmax * a))
        # 1 at rest rising to 1.3 at the cap.
        return (self.vcap * a + 1.3 * x + 1.3 * x * a - a * x) / (self.vcap * a + x)

    def tendon(self, lt):
        p, d, E = self.p, self.d, self.E
        if lt < p["Lt0"]:
            return (lt - p["Lt0"]) * p["Jt"] * p["F0"] / ((E - 1.0) * d)
        if lt > self.ltf:
            return p["Jt"] / d * E / (E - 1.0) * p["F0"] * (lt - self.ltf) + p["F0"]
        return (math.exp((lt - p["Lt0"]) / d * p["Jt"]) - 1.0) / (E - 1.0) * p["F0"]

    def tendon_length(self, f):
        p, d, E = self.p, self.d, self.E
        if f <= 0.0:
            return p["Lt0"]
        if f >= p["F0"]:
            return (f - p["F0"]) / (p["Jt"] / d * E / (E - 1.0) * p["F0"]) + self.ltf
        return math.log((E * f - f + p["F0"]) / p["F0"]) * d / p["Jt"] + p["Lt0"]

    def parallel(self, lf):
        p = self.p
        if lf < p["Lf0"]:
            return 0.0
        return (math.exp((lf - p["Lf0"]) / (p["Lf0"] * p["PEFactor"] - p["Lf0"]) * p["Jpe"]) - 1.0) / (
            math.exp(p["Jpe"]) - 1.0) * p["F0"]

    def residual(self, act, lmt, lmtdot, lt):
        """R and the clamped tendon and parallel forces with the angle."""
        lp = lmt - lt
        alpha = math.atan(self.h / lp)
        c = math.cos(alpha)
        lf = lp / c
        ft = self.tendon(lt)
        fpe = self.parallel(lf)
        fce = self.fl(lf, self.p["Gamma0"]) * self.p["F0"] * self.fv(c * lmtdot) * act
        return c * (fce + fpe) - ft, max(ft, 0.0), max(fpe, 0.0), alpha

    def strength(self, lmt, lmtdot):
        p = self.p
        lo = p["Lt0"] - p["Lt0"] * p["Epsilon0"] * 0.5
        hi = p["Lt0"] * p["Epsilon0"] * 10.0 + p["Lt0"]
        roots = []
        for act in (0.0, 1.0):
            f = lambda lt: self.residual(act, lmt, lmtdot, lt)[0]
            assert f(lo) * f(hi) < 0.0, (lmt, lmtdot, act)
            roots.append(brentq(f, lo, hi, xtol=1e-15, rtol=1e-15, maxiter=500))
        ft0 = self.residual(0.0, lmt, lmtdot, roots[0])[1]
        _, f1, fpe1, alpha1 = self.residual(1.0, lmt, lmtdot, roots[1])
        c = math.cos(alpha1)
        if self.legacy:
            strength = (ft0 - fpe1 / c) + (f1 - ft0)
        else:
            strength = (ft0 - c * fpe1) + (f1 - ft0)
        return strength, ft0, f1 - ft0

    def state(self, lmt, lmtdot, ft):
        p = self.p
        lt = self.tendon_length(ft)
        lm = lmt - lt
        lf = math.hypot(lm, self.h)
        fpe = self.parallel(lf)
        if ft == 0.0:
            fpe = 0.0
        alpha = math.asin(self.h / lf) if lf >= self.h else math.pi / 2
        c = math.cos(alpha)
        fp = c * fpe
        fce = ft / c - (c * fpe if self.legacy else fpe)
        assert fce >= 0.0, "the cases keep the contractile force positive"
        v = c * lmtdot
        active = p["F0"] * self.fl(lf, alpha) * self.fv(v)
        activity = fce / active if fce > 0.0 else 0.0
        return dict(Fp=fp, PennationAngle=alpha, Lt=lt, Lm=lm, CorrectedActivity=activity,
                    EPOTt=self.energy(lt, p["Lt0"], self.ltf, p["Jt"]),
                    EPOTp=self.energy(lf, p["Lf0"], p["Lf0"] * p["PEFactor"], p["Jpe"]))

    def energy(self, x, a, b, j):
        law = lambda s: self.p["F0"] * (math.exp((s - a) / (b - a) * j) - 1.0) / (math.exp(j) - 1.0)
        value, _ = quad(law, a, x, epsabs=1e-13, epsrel=1e-13)
        return value


# The two-element linear model of muscle_models.vyn and its cases
# (Lmt, LmtDot, Ft); LmtDot = V0 leaves no strength.
LINEAR = dict(F0=1200.0, Lf0=0.12, Lt0=0.25, Epsilon0=0.04, V0=-1.2)
LINEAR_CASES = [(0.4, 0.0, 500.0), (0.38, -0.6, 300.0), (0.42, 0.5, 800.0), (0.4, -1.2, 100.0)]


def linear_rows():
    p = LINEAR
    k = p["F0"] / (p["Lt0"] * p["Epsilon0"])
    out = []
    for lmt, lmtdot, ft in LINEAR_CASES:
        # The strength law as the model defines it; the tendon energy by
        # quadrature of the linear tendon law.
        v0, lf0, lt0, f0 = p["V0"], p["Lf0"], p["Lt0"], p["F0"]
        strength = f0 * (2 * lmt - 2 * lt0 - lf0) * (lmtdot - v0) / (3 * lt0 * (lmtdot - v0) / 25 - v0 * lf0)
        lt = lt0 + ft / k
        lm = lmt - lt
        length_strength = (2 * lm / lf0 - 1) * f0
        energy, _ = quad(lambda x: k * x, 0.0, lt - lt0)
        # A force over no strength is an infinite activity, not a NaN.
        activity = ft / strength if strength != 0 else math.inf
        values = [lmt, lmtdot, ft, strength, lt, lm, activity, length_strength,
                  (1 - lmtdot / v0) * length_strength, energy]
        out.append("{" + ", ".join("HUGE_VAL" if math.isinf(v) else repr(float(v)) for v in values) + "},")
    return out


def model_file(legacy):
    lines = ["// Three-element muscle models written by muscle_model_references.py."]
    if legacy:
        lines.append("// The older pennation formulas, switched on for the whole model.")
    lines.append("Main = {")
    if legacy:
        lines.append("  System.Compatibility.CompatibilityMode_Osmira5_3 = 1;")
    for name, params in MODELS.items():
        body = " ".join(f"{key} = {value!r};" for key, value in params.items())
        lines.append(f"  VynMuscleModel3E {name} = {{ {body} }};")
    lines.append("};")
    return "\n".join(lines) + "\n"


def rows():
    out = []
    for legacy in (False, True):
        for name, params in MODELS.items():
            laws = Laws(params, legacy)
            for s in LENGTHS:
                for speed in SPEEDS:
                    lmt = laws.p["Lt0"] + s * laws.p["Lf0"]
                    lmtdot = speed * laws.vmax
                    strength, ft0, grad = laws.strength(lmt, lmtdot)
                    ft = ft0 + ACTIVITY * grad
                    st = laws.state(lmt, lmtdot, ft)
                    values = [lmt, lmtdot, ft, strength, ft0, grad, st["Fp"], st["PennationAngle"], st["Lt"],
                              st["Lm"], st["CorrectedActivity"], st["EPOTt"], st["EPOTp"]]
                    text = ", ".join(repr(float(v)) for v in values)
                    out.append(f'{{"{name}", {str(legacy).lower()}, {text}}},')
    return out


def main():
    with open("models/muscle_3e.vyn", "w") as f:
        f.write(model_file(False))
    with open("models/muscle_3e_legacy.vyn", "w") as f:
        f.write(model_file(True))
    with open("MuscleModelReferences.inc", "w") as f:
        f.write("// Written by muscle_model_references.py: model, legacy pennation, Lmt, LmtDot, Ft,\n")
        f.write("// Strength, Ft0, Ft0Grad, Fp, PennationAngle, Lt, Lm, CorrectedActivity, EPOTt, EPOTp.\n")
        f.write("\n".join(rows()) + "\n")
    with open("MuscleModelLinearReferences.inc", "w") as f:
        f.write("// Written by muscle_model_references.py: Lmt, LmtDot, Ft, Strength, Lt, Lm,\n")
        f.write("// CorrectedActivity, LengthStrength, LengthVelocityStrength, EPOTt.\n")
        f.write("\n".join(linear_rows()) + "\n")


if __name__ == "__main__":
    main()
