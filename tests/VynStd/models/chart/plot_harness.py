"""Runs a chart's plotting script without a screen and reports what it drew.

Usage: plot_harness.py SCRIPT PNG

The script's plt.show() saves the figure to PNG instead, then prints one
JSON object on standard output: for each axes of the figure its limits, its
lines (x, y and, in 3-D axes, z data as floats, and the RGB colour) and the
points of its wireframes. The chart output tests compare these with the
recorded values the chart was given.
"""

import json
import runpy
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.colors import to_rgb  # noqa: E402


def floats(values):
    return [float(v) for v in values]


def line_report(line):
    if hasattr(line, "get_data_3d"):
        x, y, z = line.get_data_3d()
        data = {"x": floats(x), "y": floats(y), "z": floats(z)}
    else:
        x, y = line.get_data()
        data = {"x": floats(x), "y": floats(y)}
    data["color"] = floats(to_rgb(line.get_color()))
    return data


def axes_report(ax):
    report = {"xlim": floats(ax.get_xlim()), "ylim": floats(ax.get_ylim())}
    if hasattr(ax, "get_zlim"):
        report["zlim"] = floats(ax.get_zlim())
    report["lines"] = [line_report(line) for line in ax.get_lines()]
    points = []
    for collection in ax.collections:
        for segment in getattr(collection, "_segments3d", []):
            points.extend(floats(point) for point in segment)
    report["wireframe"] = points
    return report


def show(*args, **kwargs):
    figure = plt.gcf()
    figure.savefig(sys.argv[2])
    print(json.dumps({"axes": [axes_report(ax) for ax in figure.axes]}))


def main():
    plt.show = show
    runpy.run_path(sys.argv[1], run_name="__main__")


if __name__ == "__main__":
    main()
