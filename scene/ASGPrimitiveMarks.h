#pragma once
/// Small drawn marks: point markers of five shapes, alone or many in one
/// geometry, triangle surfaces built one triangle at a time, and the corner
/// marks of a box around another scene node.

#include <array>
#include <cstdint>
#include <vector>

#include "scene/ASGPrimitive.h"

namespace asg {

/// Marker kinds: 0 none, 1 box, 2 sphere, 3 asterisk, 4 axis cross, 5
/// diagonal cross; unit size before scaling, centred on the origin.
class ASGPrimitiveMarker : public ASGPrimitive {
 public:
  ASGPrimitiveMarker(ASGContainer* container, ASGCompositeObject* parent, int32_t kind, bool groupFlag);
  osg::Node* BuildNode() override;
  /// Any of the three flags places the marker: scale, then position.
  void Update(bool full, bool flag2, bool flag3) override;
  void ComputeBound() override;
  void SetScale(double x, double y, double z) { scale_ = {x, y, z}; }
  int32_t GetKind() const { return kind_; }

 private:
  int32_t kind_;
  std::array<double, 3> scale_{1, 1, 1};
};

/// Markers of one kind and size at many points, drawn as one geometry
/// that looks as one asg::ASGPrimitiveMarker per point would: a chart puts a
/// marker on every recorded point, and a node per marker made a rebuild
/// cost thousands of allocations.
class ASGPrimitiveMarkerSet : public ASGPrimitive {
 public:
  using Point = std::array<double, 3>;
  ASGPrimitiveMarkerSet(ASGContainer* container, ASGCompositeObject* parent, int32_t kind, double size, bool groupFlag);
  ~ASGPrimitiveMarkerSet() override;
  osg::Node* BuildNode() override;
  /// Any of the three flags builds the geometry of points added since.
  void Update(bool full, bool flag2, bool flag3) override;
  /// One bound entry per marker, as each marker's own.
  void ComputeBound() override;
  void AddPoint(const Point& point);
  const std::vector<Point>& GetPoints() const { return points_; }
  int32_t GetKind() const { return kind_; }
  double GetSize() const { return size_; }

 private:
  void Build();

  int32_t kind_;
  double size_;
  std::vector<Point> points_;
  bool pending_ = true;
};

/// Triangles collected for a chart surface, drawn as one triangle list.
class ASGPrimitiveSurface : public ASGPrimitive {
 public:
  ASGPrimitiveSurface(ASGContainer* container, ASGCompositeObject* parent, bool groupFlag);
  ~ASGPrimitiveSurface() override;
  osg::Node* BuildNode() override;
  /// Rebuilds when the container's second update flag is set.
  void Update(bool full, bool flag2, bool flag3) override;
  /// A degenerate triangle gets the zero normal.
  void AddTriangle(const double p1[3], const double p2[3], const double p3[3]);
  size_t GetVertexCount() const;

 private:
  void Build();
  struct Arrays;
  Arrays* arrays_;
};

/// Corner marks, a quarter of each edge long, of the box of a source node,
/// centred on the primitive's own position.
class ASGPrimitiveBoundingBox : public ASGPrimitive {
 public:
  ASGPrimitiveBoundingBox(ASGContainer* container, ASGCompositeObject* parent, const double colour[3],
                          ASGCompositeObject* source, bool groupFlag);
  osg::Node* BuildNode() override;
  /// On a full update takes the size of the source's box.
  void Update(bool full, bool flag2, bool flag3) override;
  void ComputeBound() override { ComputeCubeCornerBound(); }
  const std::array<double, 3>& GetSize() const { return size_; }

 private:
  std::array<double, 3> size_{1, 1, 1};
  ASGCompositeObject* source_;
};

}  // namespace asg
