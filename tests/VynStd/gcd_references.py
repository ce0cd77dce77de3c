"""The resampled columns of the gait-cycle test run, by numpy.interp.

The test study records t = i * 0.1 for i = 0..11 and the columns
t, Knee = 2 t^2 - t, HipAngle = (t, t^2, 1 - t^3) and Ankle = t^3. The left
cycle runs from 0.1 to 1.1, the right from 0.3 to 1.1, at 51 points each.
Writes GcdReferences.inc: per section its name and the 51 samples, row after
row. Run once: /usr/bin/python3 gcd_references.py > GcdReferences.inc
"""
import numpy as np

t = np.array([i * 0.1 for i in range(12)])
columns = {
    "MainStudyt": [t],
    "MainStudyGaitHipAngle-3": [t, t * t, 1 - t * t * t],
    "MainStudyGaitAnkle": [t * t * t],
    "MainStudyKnee": [2 * t * t - t],
}
sides = {"Left": (0.1, 1.1), "Right": (0.3, 1.1)}

# Adding the step 50 times overshoots the last recorded time: the reason the
# sample times are computed from their index.
drift = 0.1
for _ in range(50):
    drift += 0.02
assert drift > t[-1], (drift, t[-1])

print("// Written by gcd_references.py: section name, element count, samples.")
for name, series in columns.items():
    for side, (start, end) in sides.items():
        if name == "MainStudyGaitHipAngle-3" and side == "Right":
            continue
        if name == "MainStudyGaitAnkle" and side == "Left":
            continue
        times = np.linspace(start, end, 51)
        samples = np.column_stack([np.interp(times, t, s) for s in series])
        values = ", ".join(repr(float(v)) for v in samples.ravel())
        print('{"%s%s", %d, {%s}},' % (side, name, len(series), values))
