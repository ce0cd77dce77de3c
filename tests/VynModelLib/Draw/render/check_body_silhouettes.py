#!/usr/bin/python3
"""Checks the reference pictures of draw_segment_muscle_render_tests
(ref/seg_*, joint_*, muscle_*.png) before they are committed: the box around
each object's silhouette must lie within 2 pixels of the box of the object's
analytic projection. Extends tests/scene/render/check_silhouettes.py (its
shapes, silhouette boxes and tolerance) with look-at cameras and the model
drawings.

The objects are described here on their own, from the numbers of the
models (models/render_seg.vyn, models/render_muscle.vyn) and the poses and
activities the test sets, with the geometry the drawings are specified to
build:

- frame drawings: shafts of radius T = 0.015 F and length F, cones of radius
  3T and height 5T from F - T/4 to F + 4.75 T (OpenSceneGraph's cone stands
  a quarter of its height below its centre), a ball of radius T, and the
  letters x, y, z in Liberation Serif, 8T high, facing the viewer, their
  base line starting at F + 6T;
- segment drawings: the solid ellipsoid of the segment's global inertia
  tensor about its centre of mass, a frame drawing of F = 1.25 times the
  longest semi-axis, node balls of radius 0.09 F and links of radius 0.03 F;
- joints: the pieces of the standard joint illustration, laid along the
  joint axis at the base frame;
- muscles: a tube of diameter max(0.0025, A sin(pi s / S)) along the path,
  A = 2 sqrt(F0 / (pi MaxStress)); the wrapping muscle's path is the
  shortest way over its sphere (tangent, arc, tangent); parts of a tube
  thinner than half a pixel leave no pixel on the picture and are left out;
- point clouds: sphere markers of diameter Size at the points.

A camera (EyePoint e, LookAtPoint c, UpPoint u, FocalDist d, FocalHeight h)
looks along c - e with up along u - c; a point at depth z before the eye
lies 120 d / (h z) pixels per unit from the picture's middle.

Usage: check_body_silhouettes.py [REFERENCE_FOLDER]   (default: ref beside this file)
"""
import math
import pathlib
import sys

import numpy as np
from PIL import Image, ImageFont

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "scene" / "render"))
import check_silhouettes as base  # noqa: E402

WIDTH, HEIGHT = base.WIDTH, base.HEIGHT
TOLERANCE = base.TOLERANCE
BACKGROUND = (229, 229, 240)  # the cameras' default (0.9, 0.9, 0.94)
MARGIN = 8  # pixels around the analytic box in which an object is looked for


class Camera:
    def __init__(self, eye, centre, up_point, focal_distance, focal_height):
        self.eye = np.asarray(eye, float)
        z = self.eye - np.asarray(centre, float)
        z /= np.linalg.norm(z)
        w = np.asarray(up_point, float) - np.asarray(centre, float)
        x = np.cross(w, z)
        x /= np.linalg.norm(x)
        self.x, self.y, self.z = x, np.cross(z, x), z
        self.pixels = HEIGHT * focal_distance / focal_height  # per unit at depth 1

    def depth(self, points):
        return -(np.asarray(points, float).reshape(-1, 3) - self.eye) @ self.z

    def scale(self, points):
        """Pixels per unit at the points' depths."""
        return self.pixels / self.depth(points)

    def project(self, points):
        v = np.asarray(points, float).reshape(-1, 3) - self.eye
        s = self.pixels / (-(v @ self.z))
        return np.column_stack((WIDTH / 2 + (v @ self.x) * s, HEIGHT / 2 - (v @ self.y) * s))


# ---- Rotations ----


def quat_matrix(q):
    w, x, y, z = np.asarray(q, float) / np.linalg.norm(q)
    return np.array([[2 * (w * w + x * x) - 1, 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 2 * (w * w + y * y) - 1, 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 2 * (w * w + z * z) - 1]])


def quat_mul(a, b):
    w1, x1, y1, z1 = a
    w2, x2, y2, z2 = b
    return np.array([w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2, w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
                     w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2, w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2])


def conj(q):
    return np.array([q[0], -q[1], -q[2], -q[3]])


def turn(degrees, axis):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    h = math.radians(degrees) / 2
    return np.concatenate(([math.cos(h)], math.sin(h) * axis))


# ---- Solids ----


def cylinder(centre, axis, radius, height):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    c = np.asarray(centre, float)
    return np.vstack((base.circle(c - axis * height / 2, axis, radius), base.circle(c + axis * height / 2, axis, radius)))


def cone(base_centre, axis, radius, height):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    return np.vstack((base.circle(base_centre, axis, radius), (np.asarray(base_centre) + axis * height)[None, :]))


def ellipsoid(centre, axes_matrix, semi):
    """Columns of axes_matrix are the semi-axes' directions."""
    unit = base.sphere_points([0, 0, 0], 1.0, n=120)
    return np.asarray(centre) + (unit * np.asarray(semi)) @ np.asarray(axes_matrix).T


def serif_font():
    for folder in ("liberation2", "liberation"):
        path = pathlib.Path("/usr/share/fonts/truetype") / folder / "LiberationSerif-Regular.ttf"
        if path.exists():
            return str(path)
    return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"


FONT = ImageFont.truetype(serif_font(), 600)


def letter(camera, text, position, height):
    """The ink box corners of a text facing the viewer, base line from position."""
    left, top, right, bottom = FONT.getbbox(text, anchor="ls")
    k = height / 600.0
    p = np.asarray(position, float)
    return np.array([p + camera.x * a * k - camera.y * b * k for a in (left, right) for b in (top, bottom)])


def frame_drawing(camera, F, position, rotation, scale=1.0):
    """Shafts, heads, ball and letters of a frame drawing with the same
    ScaleXYZ on every axis: F and T grow with it."""
    F, T = F * scale, 0.015 * F * scale
    R = np.asarray(rotation)
    p = np.asarray(position, float)
    parts = [base.sphere_points(p, T, n=40)]
    for i, text in enumerate("xyz"):
        a = R[:, i]
        parts.append(cylinder(p + a * F / 2, a, T, F))
        parts.append(cone(p + a * (F - 0.25 * T), a, 3 * T, 5 * T))
        parts.append(letter(camera, text, p + a * (F + 6 * T), 8 * T))
    return np.vstack(parts)


# ---- render_seg.vyn ----

SEG_CAMERA = Camera([0.4, 1.1, 6.0], [-0.2, 0.1, 0.0], [-0.2, 1.1, 0.0], 6.0, 3.8)
JOINT_CAMERA = Camera([10.7, 0.9, 4.5], [9.9, 0.0, 0.0], [9.9, 1.0, 0.0], 4.5, 2.2)

POSES = {
    "pose1": dict(body=[0.4, 0.0, 0.0], turn=[1.0, 0.0, 0.0, 0.0], slide=0.15, spin=0.0),
    "pose2": dict(body=[0.6, 0.15, -0.1], turn=turn(40.0, [0.2, 0.3, 1.0]), slide=0.4, spin=60.0),
}


def segment(camera, pose):
    m = 2.0
    jii, jij = [0.2, 0.32, 0.44], [0.04, -0.024, 0.016]  # xy, yz, xz
    J = np.array([[jii[0], jij[0], jij[2]], [jij[0], jii[1], jij[1]], [jij[2], jij[1], jii[2]]])
    r = np.asarray(pose["body"], float)
    R = quat_matrix(pose["turn"])
    lam, V = np.linalg.eigh(R @ J @ R.T)
    semi = np.sqrt(5 / (2 * m) * (lam.sum() - 2 * lam))
    F = 1.25 * semi.max()
    parts = [ellipsoid(r + R @ np.array([0.1, -0.05, 0.0]), V, semi), frame_drawing(camera, F, r, R)]
    for node in ([1.3, 0.2, 0.0], [-0.2, -0.95, 0.0]):
        n = r + R @ np.asarray(node)
        parts.append(base.sphere_points(n, 0.09 * F, n=40))
        parts.append(cylinder((r + n) / 2, n - r, 0.03 * F, np.linalg.norm(n - r)))
    return np.vstack(parts)


def joint(base_position, axis_index, moving_position, moving_turn, prismatic):
    """The illustration's pieces for the sizes of the model: D 0.12, L, L1
    and L2 0.3, G1 and G2 0.01 (a prismatic joint widens its gaps to frame
    A's offset)."""
    D, L, L1, L2, G1, G2 = 0.12, 0.3, 0.3, 0.3, 0.01, 0.01
    r = [np.array([1.0, 0, 0, 0]), np.array([0.707107, 0, 0, 0.707107]), np.array([0.707107, 0, 0.707107, 0])][axis_index]
    Q = r  # the base frames are not turned
    RQ = quat_matrix(Q)
    pB = np.asarray(base_position, float)
    a = RQ.T @ (np.asarray(moving_position, float) - pB)
    if prismatic:
        p, n = (a[0], 0.0001) if a[0] > 0 else (0.0001, abs(a[0]))
        G1, G2 = max(n, G1), max(p, G2)
    centre_turn = quat_mul(quat_mul(conj(Q), moving_turn), r)
    c = np.array([0.707107, 0, 0.707107, 0])
    axle_length = L2 + L1 + L + G1 + G2 + 0.05 * D
    axle_centre = np.array([(L2 - L1 - G1 + G2) / 2, 0, 0])
    first = np.array([-G1 - L1 / 2 - L / 2, 0, 0])
    second = np.array([L / 2 + G2 + L2 / 2, 0, 0])
    if prismatic:  # boxes; the side pieces and the axle unturned
        local = [base.box_corners([axle_length, 0.3 * D, 0.3 * D], np.eye(3), axle_centre),
                 base.box_corners([L1, D, D], np.eye(3), first),
                 base.box_corners([L, D, D], quat_matrix(centre_turn), a),
                 base.box_corners([L2, D, D], np.eye(3), second)]
    else:  # cylinders turned by c onto the local x axis
        along = quat_matrix(c)[:, 2]
        local = [cylinder(axle_centre, along, 0.15 * D, axle_length),
                 cylinder(first, along, 0.5 * D, L1),
                 cylinder(a, quat_matrix(quat_mul(centre_turn, c))[:, 2], 0.5 * D, L),
                 cylinder(second, along, 0.5 * D, L2)]
    return np.vstack(local) @ RQ.T + pB


def seg_objects(pose_name):
    pose = POSES[pose_name]
    corner = np.array([-2.4, 0.0, 0.0])
    return [
        ("frame", frame_drawing(SEG_CAMERA, 1.0, corner, quat_matrix(turn(35.0, [0, 1, 0])), 1.5)),
        ("segment", segment(SEG_CAMERA, pose)),
        ("sphere", ellipsoid([-1.8, -1.0, 0.0], np.eye(3), [0.35, 0.2, 0.2])),
    ]


def joint_objects(pose_name):
    pose = POSES[pose_name]
    return [
        ("prismatic", joint([9.2, 0.3, 0.0], 0, [9.2 + pose["slide"], 0.3, 0.0], np.array([1.0, 0, 0, 0]), True)),
        ("revolute", joint([10.6, -0.3, 0.0], 1, [10.6, -0.3, 0.0], turn(pose["spin"], [0, 1, 0]), False)),
    ]


# ---- render_muscle.vyn ----

MUSCLE_CAMERA = Camera([0.2, 0.55, 5.5], [-0.1, 0.05, 0.0], [-0.1, 1.05, 0.0], 5.5, 2.6)
AMPLITUDE = 2 * math.sqrt(600.0 / 20000.0 / math.pi)


def wrap_path():
    """O, the tangent point, the arc over the top of the sphere, the other
    tangent point, I: the shortest way in the plane through the centre."""
    c, rad = np.array([0.7, 0.0]), 0.35
    ends = [np.array([0.0, 0.1]), np.array([1.4, 0.1])]
    tangents = []
    for e in ends:
        d = e - c
        phi, alpha = math.atan2(d[1], d[0]), math.acos(rad / np.linalg.norm(d))
        angles = [phi - alpha, phi + alpha]
        tangents.append(max(angles, key=lambda t: math.sin(t)))
    arc = np.linspace(tangents[0], tangents[1], 200)
    points = [ends[0]] + [c + rad * np.array([math.cos(t), math.sin(t)]) for t in arc] + [ends[1]]
    return np.column_stack((np.array(points), np.zeros(len(points))))


def tube(camera, path):
    """Rings of the muscle's tube along the path, thinner than half a pixel
    left out; the ring at a bend widened to its mitre."""
    path = np.asarray(path, float)
    lengths = np.linalg.norm(np.diff(path, axis=0), axis=1)
    S = lengths.sum()
    start = np.concatenate(([0.0], np.cumsum(lengths)))
    rings = []

    def width(s):
        return max(0.0025, AMPLITUDE * math.sin(math.pi * s / S))

    def add(centre, axis, radius):
        if 2 * radius * camera.scale(centre)[0] >= 0.5:
            rings.append(base.circle(centre, axis, radius, n=48))

    for k in range(len(path) - 1):
        d = path[k + 1] - path[k]
        for t in np.linspace(0.0, 1.0, max(2, int(lengths[k] / 0.005))):
            add(path[k] + t * d, d, width(start[k] + t * lengths[k]) / 2)
    for k in range(1, len(path) - 1):
        u0 = (path[k] - path[k - 1]) / lengths[k - 1]
        u1 = (path[k + 1] - path[k]) / lengths[k]
        half = math.acos(np.clip(np.dot(u0, u1), -1, 1)) / 2
        add(path[k], u0 + u1, width(start[k]) / 2 / math.cos(half))
    return np.vstack(rings) if rings else np.zeros((0, 3))


def muscle_objects(_):
    via = [[-1.7, 0.5, 0.0], [-1.1, 0.95, 0.0], [-0.5, 0.35, 0.0]]
    cloud = np.array([[-1.6, 0.0, 0.0], [-1.1, 0.12, 0.0], [-0.6, -0.05, 0.0], [-0.1, 0.1, 0.0], [0.4, -0.08, 0.0],
                      [0.9, 0.06, 0.0], [1.4, 0.0, 0.0]]) + [0.0, -0.75, 0.0]
    return [
        ("via muscle", tube(MUSCLE_CAMERA, via)),
        ("wrap muscle", tube(MUSCLE_CAMERA, wrap_path())),
        ("point cloud", np.vstack([base.sphere_points(p, 0.045, n=40) for p in cloud])),
    ]


# name: (camera, objects)
PICTURES = {
    "seg_pose1": (SEG_CAMERA, lambda: seg_objects("pose1")),
    "seg_pose2": (SEG_CAMERA, lambda: seg_objects("pose2")),
    "joint_pose1": (JOINT_CAMERA, lambda: joint_objects("pose1")),
    "joint_pose2": (JOINT_CAMERA, lambda: joint_objects("pose2")),
    "muscle_activity_low": (MUSCLE_CAMERA, lambda: muscle_objects("low")),
    "muscle_activity_high": (MUSCLE_CAMERA, lambda: muscle_objects("high")),
}


def silhouette(pixels, expected):
    """The box of the pixels off the background near the expected box: the
    objects of a picture lie apart, further than the margin."""
    mask = np.abs(pixels.astype(int) - np.array(BACKGROUND)).max(axis=2) > 40
    window = np.zeros_like(mask)
    c0, c1, r0, r1 = expected
    window[max(0, int(r0) - MARGIN):min(HEIGHT, int(r1) + MARGIN + 1),
           max(0, int(c0) - MARGIN):min(WIDTH, int(c1) + MARGIN + 1)] = True
    rows, cols = np.nonzero(mask & window)
    if len(rows) == 0:
        return None
    # Pixel c covers [c, c + 1).
    return (cols.min(), cols.max() + 1.0, rows.min(), rows.max() + 1.0)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("ref")
    failures = 0
    for name, (camera, objects) in PICTURES.items():
        with Image.open(folder / (name + ".png")) as picture:
            pixels = np.asarray(picture.convert("RGB"))
        assert pixels.shape == (HEIGHT, WIDTH, 3), name
        for label, points in objects():
            expected = base.box_of(camera.project(points))
            seen = silhouette(pixels, expected)
            ok = seen is not None and all(abs(a - b) <= TOLERANCE for a, b in zip(seen, expected))
            failures += not ok
            shown = "none" if seen is None else " ".join(f"{v:6.1f}" for v in seen)
            print(f"{name:22s} {label:12s} seen {shown}  analytic " + " ".join(f"{v:6.1f}" for v in expected)
                  + ("  ok" if ok else "  FAILED"))
    print("all silhouettes within %.0f px" % TOLERANCE if failures == 0 else "%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
