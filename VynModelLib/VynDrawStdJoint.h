#pragma once
/// The drawing of a standard joint: axles and side solids on the joint's
/// base frame and a centre solid on the other, sized by six members that
/// each pick an automatic size while the model leaves them open (the joint
/// writes its share of its drawing size into those after each load).

#include <array>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynRGB;
class VynStdJoint;
class VynVar;

class VynDrawStdJoint : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawStdJoint)

  VynDrawStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawStdJoint() override;

  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// A cube about the joint's first frame, half as wide as all the solids
  /// and gaps together, with the members as they are.
  void GetBoundingBox(double min[3], double max[3]) override;

  /// The size members in the order D, L, L1, L2, G1, G2.
  static constexpr int kSizeCount = 6;
  VynVar* GetSize(int index) const { return sizes_[index]; }
  /// The member's value, 0 when it has none.
  double GetSizeValue(int index) const;
  double GetD() const { return GetSizeValue(0); }
  double GetL() const { return GetSizeValue(1); }
  double GetL1() const { return GetSizeValue(2); }
  double GetL2() const { return GetSizeValue(3); }
  double GetG1() const { return GetSizeValue(4); }
  double GetG2() const { return GetSizeValue(5); }
  /// The value when the model gave one, else 0: a size the joint filled in
  /// after the load is still the drawing's own automatic one.
  double GetModelSize(int index) const;
  std::array<double, 3> GetRGBValue() const;
  VynRGB* GetRGB() const { return rgb_; }

  /// The owner joint, none for a drawing declared elsewhere.
  VynStdJoint* GetJoint() const { return joint_; }
  /// Read when asked: the joint's own class is not known yet while it
  /// constructs its default drawing.
  const VynRuntimeClass* GetJointClass() const;

 private:
  VynRGB* rgb_;
  VynVar* sizes_[kSizeCount];
  VynStdJoint* joint_;
};
