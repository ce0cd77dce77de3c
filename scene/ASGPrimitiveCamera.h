#pragma once
/// The symbol that shows a camera in the scene: a box for the body and the
/// pyramid it looks through, drawn in lines.

#include <array>

#include "scene/ASGPrimitive.h"

namespace asg {

/// Lies along its own x axis, the body behind the origin and the pyramid
/// ahead; the pose turns that axis onto the camera's viewing direction.
class ASGPrimitiveCamera : public ASGPrimitive {
 public:
  /// aspect: the camera's focal height over its focal distance; sets the
  /// pyramid's height.
  ASGPrimitiveCamera(ASGContainer* container, ASGCompositeObject* parent, double aspect, bool groupFlag);
  osg::Node* BuildNode() override;
  osg::Node* GetNode() override;
  /// Places the symbol on forced updates only.
  void Update(bool forced, bool flag2, bool flag3) override;
  /// The body's far corners, the apex face and the pyramid's base corners.
  void ComputeBound() override;
  void SetScale(double x, double y, double z) { scale_ = {x, y, z}; }
  double GetOpening() const { return opening_; }
  double GetWidthFactor() const { return widthFactor_; }

 private:
  std::array<double, 3> scale_{1, 1, 1};
  double opening_;
  double widthFactor_ = 1.34;
};

}  // namespace asg
