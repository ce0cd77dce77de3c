#!/usr/bin/env python3
"""Closed-form rocker angle, rate and acceleration of the crank-rocker
four-bar in models/kinstudy/fourbar.vyn (crank a = 1 about A = (0, 0), coupler
b = 3, rocker c = 2 about D = (3, 0), crank angle pi/4 + t), C above the ground line.
Writes KinStudyReferences.inc: rows {t, phi, phi', phi''} for 101 steps."""
import numpy as np

a, b, c, d = 1.0, 3.0, 2.0, 3.0
t = np.linspace(0.0, 1.0, 101)
theta = np.pi / 4 + t
dtheta, ddtheta = 1.0, 0.0

bx, by = a * np.cos(theta), a * np.sin(theta)
# C on the circle of radius c about D and of radius b about B, the branch above the ground line.
dx, dy = bx - d, by
r2 = dx ** 2 + dy ** 2
r = np.sqrt(r2)
along = (c ** 2 - b ** 2 + r2) / (2 * r)
h = np.sqrt(c ** 2 - along ** 2)
ux, uy = dx / r, dy / r
cx = d + along * ux + h * uy
cy = along * uy - h * ux
phi = np.arctan2(cy, cx - d)

# u = Bx - D - c cos(phi), v = By - c sin(phi); u u' + v v' = 0 and its
# derivative u'^2 + u u'' + v'^2 + v v'' = 0 give phi' and phi''.
u = a * np.cos(theta) - d - c * np.cos(phi)
v = a * np.sin(theta) - c * np.sin(phi)
du_dphi, dv_dphi = c * np.sin(phi), -c * np.cos(phi)
du_t = -a * np.sin(theta) * dtheta
dv_t = a * np.cos(theta) * dtheta
dphi = -(u * du_t + v * dv_t) / (u * du_dphi + v * dv_dphi)
du = du_t + du_dphi * dphi
dv = dv_t + dv_dphi * dphi
ddu_rest = -a * np.cos(theta) * dtheta ** 2 - a * np.sin(theta) * ddtheta + c * np.cos(phi) * dphi ** 2
ddv_rest = -a * np.sin(theta) * dtheta ** 2 + a * np.cos(theta) * ddtheta + c * np.sin(phi) * dphi ** 2
ddphi = -(du ** 2 + dv ** 2 + u * ddu_rest + v * ddv_rest) / (u * du_dphi + v * dv_dphi)

assert np.allclose(np.hypot(cx - bx, cy - by), b) and np.allclose(np.hypot(cx - d, cy), c)
with open("KinStudyReferences.inc", "w") as out:
    out.write("// Written by kin_study_references.py: {t, phi, phi', phi''}.\n")
    for row in zip(t, phi, dphi, ddphi):
        out.write("{" + ", ".join(repr(float(x)) for x in row) + "},\n")
