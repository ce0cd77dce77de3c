#pragma once
/// Point sets and normal lines drawn from lists their owner keeps and may
/// change in place; both rebuild from the lists on every full update.
/// Lists are flat, x y z per entry; malformed lists draw nothing.

#include <array>
#include <vector>

#include "scene/ASGPrimitive.h"

namespace osg {
class Geometry;
}

namespace asg {

class ASGPrimitivePointGeometryBase : public ASGPrimitive {
 public:
  osg::Node* BuildNode() override;
  /// Rebuilds in full-update mode; places on the full flag.
  void Update(bool full, bool flag2, bool flag3) override;
  /// Points the primitive at other lists (not owned; null: none); the next
  /// rebuild draws them.
  void SetPointLists(const std::vector<double>* points, const std::vector<double>* normals) {
    points_ = points;
    normals_ = normals;
  }
  const std::vector<double>* GetPoints() const { return points_; }
  const std::vector<double>* GetNormals() const { return normals_; }

 protected:
  ASGPrimitivePointGeometryBase(ASGContainer* container, ASGCompositeObject* parent, const std::vector<double>* points,
                                const std::vector<double>* normals, const double scale[3], const double colour[3],
                                bool groupFlag);
  /// Called by the subclass constructor once its lists are stored.
  void FirstBuild();
  /// The geometry of the current lists; null when they are malformed.
  virtual osg::Geometry* MakeGeometry() const = 0;

  const std::vector<double>* points_;
  const std::vector<double>* normals_;

 private:
  void Rebuild();
  std::array<double, 3> scale_;
  std::array<double, 3> colour_;
};

/// Points drawn 3 pixels wide, unlit.
class ASGPrimitivePointCloudGeometry : public ASGPrimitivePointGeometryBase {
 public:
  /// normals may be null.
  ASGPrimitivePointCloudGeometry(ASGContainer* container, ASGCompositeObject* parent, const std::vector<double>* points,
                                 const std::vector<double>* normals, const double scale[3], const double colour[3],
                                 bool groupFlag);

 protected:
  osg::Geometry* MakeGeometry() const override;
};

/// A line per point along its normal, as long as the point's length.
class ASGPrimitiveNormalGeometry : public ASGPrimitivePointGeometryBase {
 public:
  ASGPrimitiveNormalGeometry(ASGContainer* container, ASGCompositeObject* parent, const std::vector<double>* points,
                             const std::vector<double>* normals, const std::vector<double>* lengths,
                             const double scale[3], const double colour[3], bool groupFlag);
  void SetLineLists(const std::vector<double>* points, const std::vector<double>* normals,
                    const std::vector<double>* lengths) {
    SetPointLists(points, normals);
    lengths_ = lengths;
  }
  const std::vector<double>* GetLengths() const { return lengths_; }

 protected:
  osg::Geometry* MakeGeometry() const override;

 private:
  const std::vector<double>* lengths_;
};

}  // namespace asg
