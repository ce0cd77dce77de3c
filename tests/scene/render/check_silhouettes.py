#!/usr/bin/python3
"""Checks the reference pictures of the rendering tests (ref/*.png) before
they are committed: the box around each object's silhouette must lie within
2 pixels of the box of the object's analytic projection.

The scenes are described here on their own, from what the test builds
(OffscreenRenderTest.cpp): the eye 5 units from the origin on +z, looking
down -z with y up; 2 units of height in the focal plane through the origin
over 120 rows of a 160 x 120 picture. Perspective: a point at depth D from
the eye lies 300 / D pixels per unit from the middle; orthographic: 60.

Usage: check_silhouettes.py [REFERENCE_FOLDER]   (default: ref beside this file)
"""
import math
import pathlib
import sys

import numpy as np
from PIL import Image, ImageFont

WIDTH, HEIGHT = 160, 120
TOLERANCE = 2.0
GREY = (229, 229, 229)  # 0.9 of 255, as OpenGL rounds it
NAVY = (51, 76, 204)


def project(points, perspective):
    """Picture coordinates (column, row from the top, continuous) of world points."""
    p = np.asarray(points, dtype=float).reshape(-1, 3)
    scale = 300.0 / (5.0 - p[:, 2]) if perspective else np.full(len(p), 60.0)
    return np.column_stack((80.0 + p[:, 0] * scale, 60.0 - p[:, 1] * scale))


def box_of(uv):
    return (uv[:, 0].min(), uv[:, 0].max(), uv[:, 1].min(), uv[:, 1].max())


def sphere_points(centre, radius, n=240):
    t, f = np.meshgrid(np.linspace(0, math.pi, n), np.linspace(0, 2 * math.pi, 2 * n))
    s = np.stack((np.sin(t) * np.cos(f), np.sin(t) * np.sin(f), np.cos(t)), axis=-1).reshape(-1, 3)
    return np.asarray(centre) + radius * s


def circle(centre, axis, radius, n=360):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    helper = np.array([1.0, 0, 0]) if abs(axis[0]) < 0.9 else np.array([0, 1.0, 0])
    e1 = np.cross(axis, helper)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(axis, e1)
    a = np.linspace(0, 2 * math.pi, n, endpoint=False)[:, None]
    return np.asarray(centre) + radius * (np.cos(a) * e1 + np.sin(a) * e2)


def rotation_y(degrees):
    a = math.radians(degrees)
    return np.array([[math.cos(a), 0, math.sin(a)], [0, 1, 0], [-math.sin(a), 0, math.cos(a)]])


def box_corners(edges, rotation, position):
    half = np.asarray(edges) / 2.0
    signs = np.array([[sx, sy, sz] for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)])
    return (signs * half) @ rotation.T + np.asarray(position)


def arrow_points():
    # One head: a shaft of radius T/2 up to H - 3T, a cone of radius T from
    # there to the tip.
    origin = np.array([-0.8, -0.4, 0.0])
    d = np.array([1.0, 0.5, 0.0]) / math.sqrt(1.25)
    H, T = 1.6, 0.1
    return np.vstack((circle(origin, d, T / 2), circle(origin + (H - 3 * T) * d, d, T),
                      (origin + H * d)[None, :]))


def tube_points():
    # The tube's body is the hull of its rings; the end rings stand across
    # their segments and decide the box.
    p = np.array([[-1, -0.3, 0], [0, 0, 0.8], [1, 0.3, 0]], float)
    r = 0.06
    d0, d1 = p[1] - p[0], p[2] - p[1]
    u0, u1 = d0 / np.linalg.norm(d0), d1 / np.linalg.norm(d1)
    bisector = u0 + u1
    half_turn = math.acos(np.clip(np.dot(u0, u1), -1, 1)) / 2
    return np.vstack((circle(p[0], d0, r), circle(p[2], d1, r), circle(p[1], bisector, r / math.cos(half_turn))))


def text_points():
    # Liberation Sans at one em = 0.5 units, left end of the base line at
    # (-0.8, -0.2, 0): FreeType's ink box of "Osm" through Pillow.
    em_pixels = 600
    font = ImageFont.truetype("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", em_pixels)
    left, top, right, bottom = font.getbbox("Osm", anchor="ls")
    k = 0.5 / em_pixels
    x0, y0 = -0.8, -0.2
    return np.array([[x0 + left * k, y0 - top * k, 0], [x0 + right * k, y0 - bottom * k, 0]])


def marker_points():
    return box_corners([0.3, 0.3, 0.3], np.eye(3), [0.5, 0.4, 0])


SPHERE = ("sphere", lambda: sphere_points([0.3, 0.1, 0], 0.5))
BOX = ("box", lambda: box_corners([0.9, 0.6, 0.5], rotation_y(30), [-0.2, -0.1, 0]))
FAR_BOX = ("far box", lambda: box_corners([0.4, 0.4, 0.4], np.eye(3), [-0.8, -0.4, -3]))

# Each picture: background, perspective, and its objects with the colour
# that tells them apart (None: the only object, any pixel off the background).
PICTURES = {
    "sphere": (GREY, True, [(SPHERE, None)]),
    "box": (GREY, True, [(BOX, None)]),
    "arrow": (GREY, True, [(("arrow", arrow_points), None)]),
    "bent_tube": (GREY, True, [(("tube", tube_points), None)]),
    "text": (GREY, True, [(("text", text_points), None)]),
    "marker": (GREY, True, [(("marker", marker_points), None)]),
    "overlay_picture": (NAVY, True, [(("overlay", "pixels", (20, 100, 70, 110)), None)]),
    "perspective_sphere_and_box": (GREY, True, [(SPHERE, "red"), (FAR_BOX, "blue")]),
    "orthographic_sphere_and_box": (GREY, False, [(SPHERE, "red"), (FAR_BOX, "blue")]),
    "hidden_in_camera_view": (GREY, True, [(("right sphere", lambda: sphere_points([0.6, 0, 0], 0.4)), "blue"),
                                           (("left sphere", None), "red")]),
    "both_in_main_view": (GREY, True, [(("left sphere", lambda: sphere_points([-0.6, 0, 0], 0.4)), "red"),
                                       (("right sphere", lambda: sphere_points([0.6, 0, 0], 0.4)), "blue")]),
}


def silhouette(pixels, background, colour):
    diff = np.abs(pixels.astype(int) - np.array(background)).max(axis=2)
    mask = diff > 40
    r, b = pixels[:, :, 0].astype(int), pixels[:, :, 2].astype(int)
    if colour == "red":
        mask &= r - b > 30
    elif colour == "blue":
        mask &= b - r > 30
    rows, cols = np.nonzero(mask)
    if len(rows) == 0:
        return None
    # Pixel c covers [c, c + 1).
    return (cols.min(), cols.max() + 1.0, rows.min(), rows.max() + 1.0)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("ref")
    failures = 0
    for name, (background, perspective, objects) in PICTURES.items():
        path = folder / (name + ".png")
        with Image.open(path) as picture:
            pixels = np.asarray(picture.convert("RGB"))
        assert pixels.shape == (HEIGHT, WIDTH, 3), path
        for (label, *shape), colour in objects:
            seen = silhouette(pixels, background, colour)
            if shape[0] is None:
                ok = seen is None
                print(f"{name:30s} {label:12s} absent: {'ok' if ok else 'SEEN ' + str(seen)}")
                failures += not ok
                continue
            expected = shape[1] if shape[0] == "pixels" else box_of(project(shape[0](), perspective))
            ok = seen is not None and all(abs(a - b) <= TOLERANCE for a, b in zip(seen, expected))
            failures += not ok
            shown = "none" if seen is None else " ".join(f"{v:6.1f}" for v in seen)
            print(f"{name:30s} {label:12s} seen {shown}  analytic " + " ".join(f"{v:6.1f}" for v in expected)
                  + ("  ok" if ok else "  FAILED"))
    print("all silhouettes within %.0f px" % TOLERANCE if failures == 0 else "%d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
