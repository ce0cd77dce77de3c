#pragma once
/// The 3-D functions "cross" (the right-handed cross product of two Float
/// 3-vectors) and "RotMat" (a 3x3 rotation matrix from an angle about the
/// axis x, y or z, or from three points: origin, a point on the first axis
/// and a point in the plane of the first two).

#include "VynStd/StdPlaceholders.h"

/// The function "cross"; one signature, FloatFloatFunction.
class VynFunCross : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunCross)
  VynFunCross(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunCross() override;

 private:
  VynMonoFunction* signature_;
};

/// The function "RotMat"; models may declare more objects of the class,
/// each with the same ten signatures.
class VynFunRotMat : public VynFun3D {
  VYN_RUNTIME_CLASS(VynFunRotMat)
  VynFunRotMat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunRotMat() override;

 private:
  VynMonoFunction* signatures_[10];
};

/// Base of the RotMat signatures: Return is a VynMat33.
class VynMonoFunRotMatBase : public VynMonoFunction {
 public:
  VynMonoFunRotMatBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunRotMatBase() override;
  VynValue* GetReturn() const override { return return_; }

 protected:
  VynMat33* return_;
};

/// The message of an axis that is none of the global states x, y, z.
inline constexpr const char* kWrongAxis = "Wrong axis specification.";

namespace fnrot {

/// The rotation of angle [rad] about axis 0 (x), 1 (y) or 2 (z), row-major.
void CalcAxisRotation(double R[9], double angle, int axis);
/// The frame of three points as columns: e1 towards p2, e2 in the plane of
/// p3 (Gram-Schmidt), e3 = e1 x e2. Coincident or collinear points give
/// non-finite elements.
void CalcThreePointRotation(double R[9], const double p1[3], const double p2[3], const double p3[3]);

}  // namespace fnrot
