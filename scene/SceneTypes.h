#pragma once
/// The plain records every scene node keeps: the material and display state
/// of one view, bounding spheres and the captured display state of a
/// subtree. Free of OpenSceneGraph so that every scene header can use them.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace asg {

/// Ambient, diffuse, specular and emission colours (RGB each), shininess
/// (0 to 1; primitives hand 128 times it to OpenGL) and opacity (0
/// transparent to 1 opaque), in this order.
struct MaterialState {
  std::array<double, 14> values{};

  double* Ambient() { return &values[0]; }
  double* Diffuse() { return &values[3]; }
  double* Specular() { return &values[6]; }
  double* Emission() { return &values[9]; }
  double& Shininess() { return values[12]; }
  double& Opacity() { return values[13]; }
  double GetOpacity() const { return values[13]; }
  bool operator==(const MaterialState& other) const = default;
};

/// The display state of one view in one node.
struct ViewState {
  int32_t view = 1;
  MaterialState material;
  bool sharedMaterial = false;
  bool visible = true;
  bool wireframe = false;
  /// The record still takes every change made for view 1.
  bool followsAllViews = true;

  /// The view-1 record of a new node. Ambient and diffuse are the
  /// single-precision 0.6 that the look was tuned with.
  static ViewState Defaults();
  bool operator==(const ViewState& other) const = default;
};

/// View index 1 stands for all views, 2 is the main view, 3 and above are
/// camera views.
using ViewStateMap = std::unordered_map<int32_t, ViewState>;

/// A sphere in the coordinates of a node's parent; queries keep only those
/// whose size reaches a given minimum.
struct BoundingSphere {
  std::array<double, 3> centre{};
  double radius = 0.0;
  double size = 0.0;
};

/// The display state of a subtree, matched back to the model by the complete
/// names of the linked objects. Composites fill only the name and the
/// children; drawing nodes fill the rest.
struct DisplayState {
  bool visible2 = false;
  bool hasVisible2 = false;
  bool selected = false;
  double opacity2 = 1.0;
  bool hasOpacity2 = false;
  bool visible1 = false;
  bool hasVisible1 = false;
  double opacity1 = 1.0;
  bool hasOpacity1 = false;
  bool rememberedVisible = false;
  bool hasRememberedVisible = false;
  double rememberedOpacity = 1.0;
  bool hasRememberedOpacity = false;
  std::string name;
  std::vector<DisplayState> children;
};

}  // namespace asg
