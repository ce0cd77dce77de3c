#pragma once
// Runs a chart's plotting script under Debian's python3 with matplotlib
// through models/chart/plot_harness.py and reads back what it drew.

#include <array>
#include <string>
#include <vector>

namespace plotharness {

/// One line of an axes: its data (z empty in 2-D axes) and RGB colour.
struct PlotLine {
  std::vector<double> x, y, z;
  std::array<double, 3> color{};
};

/// One axes of the figure; zlim stays empty in 2-D axes.
struct PlotAxes {
  std::vector<double> xlim, ylim, zlim;
  std::vector<PlotLine> lines;
  /// The points of the wireframes, three numbers each.
  std::vector<std::array<double, 3>> wireframe;
};

struct PlotReport {
  std::vector<PlotAxes> axes;
  /// Empty when the script ran and its report was read; else why not.
  std::string error;
};

/// Why plotting scripts cannot run here ("" when they can): the interpreter
/// or its matplotlib is missing.
std::string Unavailable();

/// Runs script with the figure saved to png; folder holds matplotlib's
/// cache and the interpreter's error output.
PlotReport RunScript(const std::string& script, const std::string& png, const std::string& folder);

}  // namespace plotharness
