#!/usr/bin/python3
"""Checks the reference pictures of the surface, measure, line, force and
contact drawings (ref/*.png) before they are committed: the box around each
object's silhouette must lie within 2 pixels of the box of the object's
analytic projection; a label's ink must lie where its label place puts it,
to 4 pixels.

The scenes are described here on their own, from the fixture models
(../models/render_*.vyn) and the cameras of SurfaceMeasureForcePictureTest.cpp:
orthographic, the view's rotation q (w, x, y, z) turning view axes into the
world, the eye looking down the view's -z axis at the centre, HEIGHT world
units over the picture's 120 rows. The geometry comes from what the
drawings are meant to show (the STL files read with NumPy, the torus's
equation, the arrow and cap layouts), not from the program.

The helpers shared with the scene's own pictures come from
tests/scene/render/check_silhouettes.py.

Usage: check_picture_silhouettes.py [REFERENCE_FOLDER]   (default: ref beside this file)
"""
import math
import pathlib
import sys

import numpy as np
from PIL import Image, ImageFont

HERE = pathlib.Path(__file__).resolve().parent
MODELS = HERE.parent / "models"
sys.path.insert(0, str(HERE.parents[2] / "scene" / "render"))
from check_silhouettes import box_corners, box_of, circle, sphere_points  # noqa: E402

WIDTH, HEIGHT = 160, 120
TOLERANCE = 2.0
LABEL_TOLERANCE = 4.0
GREY = (229, 229, 229)
SLATE = (115, 128, 140)  # 0.45, 0.5, 0.55 of 255
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"

FRONT_RIGHT = (0.838667, 0.474746, 0.131497, 0.232297)
CORNER = (0.384416, 0.199693, 0.415486, 0.799824)
FRONT = (1.0, 0.0, 0.0, 0.0)


def rotation(q):
    w, x, y, z = np.asarray(q, float) / np.linalg.norm(q)
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


class Camera:
    def __init__(self, centre, q, height):
        self.centre = np.asarray(centre, float)
        self.turn = rotation(q)
        self.pixels = HEIGHT / height  # per world unit

    def view(self, points):
        """View coordinates (x right, y up) of world points."""
        return (np.asarray(points, float).reshape(-1, 3) - self.centre) @ self.turn

    def project(self, points):
        """Picture coordinates (column, row from the top, continuous)."""
        v = self.view(points)
        return np.column_stack((WIDTH / 2 + v[:, 0] * self.pixels, HEIGHT / 2 - v[:, 1] * self.pixels))

    def box(self, points):
        return box_of(self.project(points))


def stl_vertices(name):
    rows = [line.split()[1:4] for line in (MODELS / name).read_text().splitlines() if line.strip().startswith("vertex")]
    return np.array(rows, float)


def tube(a, b, radius):
    a, b = np.asarray(a, float), np.asarray(b, float)
    return np.vstack((circle(a, b - a, radius), circle(b, b - a, radius)))


def cone(base, apex, radius):
    base, apex = np.asarray(base, float), np.asarray(apex, float)
    return np.vstack((circle(base, apex - base, radius), apex[None, :]))


def torus(major, minor, n=400):
    phi, theta = np.meshgrid(np.linspace(-math.pi, math.pi, n), np.linspace(-math.pi, math.pi, n))
    w = major + minor * np.cos(theta)
    return np.stack((w * np.cos(phi), w * np.sin(phi), minor * np.sin(theta)), axis=-1).reshape(-1, 3)


def text_ink(text, em):
    """FreeType's ink box of a text's lines in em units through Pillow:
    (left, right, top above the first base line, bottom below it), the
    lines em apart."""
    size = 600
    font = ImageFont.truetype(FONT, size)
    boxes = [font.getbbox(line, anchor="ls") for line in text.split("\n")]
    lines = len(boxes)
    left = min(b[0] for b in boxes)
    right = max(b[2] for b in boxes)
    top = -boxes[0][1]
    bottom = boxes[-1][3] + (lines - 1) * size
    return np.array([left, right, top, bottom]) * em / size


# ---- The scenes ----

def mirrored_tetra():
    v = stl_vertices("surf_tetra.stl")
    return v * [0.4, 0.4, 0.4] + [0.25, 0, 0], v * [-0.4, 0.4, 0.4] - [0.25, 0, 0]


def stl_file_cube():
    # Scaled in the frame, the frame turned a quarter about x, RelPos along
    # the frame's z axis.
    turn = np.array([[1.0, 0, 0], [0, 0, -1.0], [0, 1.0, 0]])
    local = stl_vertices("surf_cube.stl") * [0.6, 0.4, 0.2] + [0, 0, 0.5]
    return local @ turn.T


def linear_measure(camera):
    a, b = np.array([-0.6, -0.3, 0]), np.array([0.2, 0.1, 0])
    place = b + [0.15, 0.25, 0]
    size = 0.04
    # The shaft, the cone and the spheres at the ends, and the label lines
    # from the label place to each end.
    arrow = np.vstack((sphere_points(a, size), sphere_points(b, size), place[None, :]))
    # Screen units: 0.7 pixels per unit of TextSize 12, from the left end of
    # the first base line at the label place.
    text = "KL\n%f\n%f\n%f" % tuple(b - a)
    left, right, top, bottom = text_ink(text, 0.7 * 12.0)
    col, row = camera.project(place)[0]
    label = (col + left, col + right, row - top, row + bottom)
    return arrow, label


def rotation_wedges():
    # Three wedges of size L at the ground's origin: the fan of radius 0.8 L
    # up to the angle, the two edges of length L; the X wedge turned from z
    # onto x, the Y wedge onto -y.
    size = 0.5
    angles = {"z": 0.9, "y": 0.6, "x": 1.2}
    turns = {"x": (0.5, 0.5, 0.5, 0.5), "y": (-0.5, -0.5, -0.5, 0.5), "z": (1.0, 0, 0, 0)}
    points = []
    for axis, angle in angles.items():
        t = np.linspace(0, angle, 200)
        local = np.vstack(([0, 0, 0], [1, 0, 0], [math.cos(angle), math.sin(angle), 0],
                           np.column_stack((0.8 * np.cos(t), 0.8 * np.sin(t), np.zeros_like(t)))))
        points.append(size * local @ rotation(turns[axis]).T)
    return np.vstack(points)


def rotation_labels(camera):
    # "x", "y" and "z" in world units of L / 5, facing the eye, the left end
    # of their base line at their places.
    size = 0.5
    places = {"x": (0, 0, -1.1 * size), "y": (0, 1.1 * size, 0), "z": (1.1 * size, 0, 0)}
    boxes = []
    for text, place in places.items():
        left, right, top, bottom = text_ink(text, size / 5) * camera.pixels
        col, row = camera.project(place)[0]
        boxes.append((col + left, col + right, row - top, row + bottom))
    return boxes


def line_with_arrows():
    a, b = np.array([-0.8, -0.3, 0]), np.array([0.6, -0.3, 0])
    u = (b - a) / np.linalg.norm(b - a)
    # The start cone's base on the start point, the end cone's apex on the
    # end point; the shaft between the insets.
    return np.vstack((cone(a, a + 0.2 * u, 0.05), cone(b - 0.2 * u, b, 0.05), tube(a + 0.05 * u, b - 0.15 * u, 0.015)))


def vector_with_caps():
    a = np.array([0.3, -0.1, 0])
    b = a + [-0.4, 0.7, 0]
    u = (b - a) / np.linalg.norm(b - a)
    length = 0.15
    # An ellipsoid of radii (0.04, 0.04, 0.04) an eighth of its cap length
    # (0.16) ahead of the tail; two cones of the head spaced by their length,
    # the first one's apex on the head.
    return np.vstack((sphere_points(a + 0.02 * u, 0.04), cone(b - length * u, b, 0.05),
                      cone(b - 2 * length * u, b - length * u, 0.05), tube(a + 0.02 * u, b - 0.75 * length * u, 0.015)))


def pendulum_rods():
    top = np.zeros(3)
    elbow = 0.6 * np.array([0.5, -math.sqrt(3) / 2, 0])
    hand = elbow + 0.5 * np.array([math.cos(math.radians(-20)), math.sin(math.radians(-20)), 0])
    return np.vstack((tube(top, elbow, 0.02), tube(elbow, hand, 0.02))), elbow


def pendulum_arrows():
    # Static: each joint carries the weight below it, 9.81 N/kg; ForceScale
    # 0.01, within the clamp of the view (scale 1.6: 0.08 to 0.4). Arrows up
    # and down at both frames of a joint; shaft radius T / 2 and cone radius
    # T, T = 0.03 of the largest length, 0.012.
    _, elbow = pendulum_rods()
    points = []
    for place, mass in ((np.zeros(3), 3.5), (elbow, 1.5)):
        length = 0.01 * 9.81 * mass
        for sign in (1, -1):
            tip = place + sign * length * np.array([0, 1.0, 0])
            points.append(cone(tip - sign * 0.036 * np.array([0, 1.0, 0]), tip, 0.012))
            points.append(circle(place, [0, 1, 0], 0.006))
    return np.vstack(points)


def balls():
    v = stl_vertices("surf_sphere.stl")
    return v, v + [1.5, 0.3, 0]


def lens():
    # Where the two unit balls overlap: each sphere's points inside the
    # other. The STL balls lie inside their spheres, so their connectors,
    # which run between points of one surface inside the other and that
    # other surface, lie inside this lens.
    a, b = np.zeros(3), np.array([1.5, 0.3, 0])
    on_a, on_b = sphere_points(a, 1.0, 400), sphere_points(b, 1.0, 400)
    return np.vstack((on_a[np.linalg.norm(on_a - b, axis=1) <= 1.0], on_b[np.linalg.norm(on_b - a, axis=1) <= 1.0]))


# Each picture: background, camera, objects. An object: a label, its colour
# class and its expected box in pixels (or a function of the camera giving
# one), or "label" with the ink box.
def pictures():
    front_right = lambda centre, height: Camera(centre, FRONT_RIGHT, height)  # noqa: E731
    scenes = {}

    cam = front_right((0, 0.5, 0.6), 1.8)
    original, mirrored = mirrored_tetra()
    scenes["surf_mirrored_stl"] = (GREY, [("original", "blue", cam.box(original)),
                                          ("mirrored", "red", cam.box(mirrored))])
    cam = front_right((0, 0, 0), 2.2)
    scenes["surf_creased_cube"] = (GREY, [("cube", None, cam.box(stl_vertices("surf_cube.stl")))])
    cam = Camera((0, 0, 0), CORNER, 1.6)
    scenes["surf_torus"] = (GREY, [("torus", None, cam.box(torus(0.5, 0.15)))])
    cam = front_right((0, -0.3, 0), 1.6)
    scenes["surf_stl_file"] = (GREY, [("cube", None, cam.box(stl_file_cube()))])

    cam = Camera((0, 0, 0), FRONT, 1.6)
    arrow, label = linear_measure(cam)
    scenes["measure_linear"] = (GREY, [("arrow", "green", cam.box(arrow)), ("label", "neutral", label)])
    cam = Camera((0, 0, 0), CORNER, 1.6)
    wedges = cam.box(rotation_wedges())
    labels = rotation_labels(cam)
    union = (min([wedges[0]] + [b[0] for b in labels]), max([wedges[1]] + [b[1] for b in labels]),
             min([wedges[2]] + [b[2] for b in labels]), max([wedges[3]] + [b[3] for b in labels]))
    scenes["measure_rotational"] = (GREY, [("wedges", "green", union)])

    cam = Camera((0, 0, 0), FRONT, 1.6)
    scenes["line_and_vector"] = (GREY, [("line", "red", cam.box(line_with_arrows())),
                                        ("vector", "blue", cam.box(vector_with_caps()))])
    cam = Camera((0.3, -0.3, 0), FRONT, 1.6)
    rods, _ = pendulum_rods()
    scenes["force_pendulum"] = (GREY, [("arms", "blue", cam.box(rods)), ("arrows", "arrow", cam.box(pendulum_arrows()))])
    cam = Camera((0.75, 0.15, 0), FRONT, 2.8)
    a, b = balls()
    inside = cam.box(lens())
    scenes["contact_pair"] = (SLATE, [("balls", None, cam.box(np.vstack((a, b)))),
                                      ("connectors", "green", inside), ("connectors", "magenta", inside)])
    return scenes


def mask_of(pixels, background, colour):
    p = pixels.astype(int)
    r, g, b = p[:, :, 0], p[:, :, 1], p[:, :, 2]
    mask = np.abs(p - np.array(background)).max(axis=2) > 40
    if colour == "red":
        mask &= (r - b > 30) & (r - g > 30)
    elif colour == "blue":
        mask &= b - r > 30
    elif colour == "green":
        mask &= (g - r > 30) & (g - b > 30)
    elif colour == "orange":
        mask &= (r - b > 30) & (g - b > 15)
    elif colour == "magenta":
        mask &= (r - g > 30) & (b - g > 30)
    elif colour == "neutral":
        # Grey or black ink.
        mask &= (np.abs(r - g) < 25) & (np.abs(g - b) < 25)
    elif colour == "arrow":
        # The arrows' dark shafts and their red tips.
        mask &= ((p.max(axis=2) < 90) & (np.abs(b - r) < 20)) | ((r - b > 30) & (r - g > 30))
    return mask


def box_of_mask(mask):
    rows, cols = np.nonzero(mask)
    if len(rows) == 0:
        return None
    # Pixel c covers [c, c + 1).
    return (cols.min(), cols.max() + 1.0, rows.min(), rows.max() + 1.0)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "ref"
    failures = 0
    for name, (background, objects) in pictures().items():
        path = folder / (name + ".png")
        with Image.open(path) as picture:
            pixels = np.asarray(picture.convert("RGB"))
        assert pixels.shape == (HEIGHT, WIDTH, 3), path
        for label, colour, expected in objects:
            mask = mask_of(pixels, background, colour)
            if label == "label":
                # The ink near the label's place: the lines and spheres
                # around it are not judged.
                window = np.zeros_like(mask)
                c0, c1, r0, r1 = (int(round(v)) for v in expected)
                m = int(LABEL_TOLERANCE)
                window[max(r0 - m, 0):r1 + m, max(c0 - m, 0):c1 + m] = True
                mask &= window
            seen = box_of_mask(mask)
            if label == "connectors":
                # Inside the lens, not spanning it.
                ok = seen is not None and seen[0] >= expected[0] - TOLERANCE and seen[1] <= expected[1] + TOLERANCE \
                    and seen[2] >= expected[2] - TOLERANCE and seen[3] <= expected[3] + TOLERANCE
            else:
                tolerance = LABEL_TOLERANCE if label == "label" else TOLERANCE
                ok = seen is not None and all(abs(a - b) <= tolerance for a, b in zip(seen, expected))
            failures += not ok
            shown = "none" if seen is None else " ".join(f"{v:6.1f}" for v in seen)
            print(f"{name:20s} {label:10s} seen {shown}  analytic " + " ".join(f"{v:6.1f}" for v in expected)
                  + ("  ok" if ok else "  FAILED"))
    print("all silhouettes in place" if failures == 0 else "%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
