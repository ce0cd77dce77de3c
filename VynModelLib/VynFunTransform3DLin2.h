#pragma once
/// The landmark-registered linear transform: the least-squares rigid,
/// similarity or affine map of the source landmarks Points0 (after the
/// pre-transforms) onto the target landmarks Points1, computed by VTK's
/// landmark transform and applied as its 4 x 4 matrix.

#include <array>
#include <cstdint>
#include <memory>

#include "VynModelLib/ModelLibEnums.h"
#include "VynStd/FnTransform3D.h"

class VynMatrix;

class VynFunTransform3DLin2 : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DLin2)
  VynFunTransform3DLin2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLin2() override;

  /// The update callback of Points0Pretransformed: Points0 through the
  /// pre-transforms.
  virtual void UpdatePoints0Pretransformed();
  /// The update callback of TransformationMatrix: the registration.
  virtual void UpdateTransformationMatrix();

  /// The registration's matrix applied to (p, 1).
  void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) override;

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// At Const: Points0Pretransformed follows the pre-transforms' counters.
  /// At DesignVar: the landmark counts.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

 private:
  struct ARegistration;

  VynMatrix* points0_;
  VynMatrix* points1_;
  VynEnumVTKLandmarkTransformType* mode_;
  VynMatrix* points0Pretransformed_;
  VynMatrix* transformationMatrix_;
  std::unique_ptr<ARegistration> registration_;
  /// The registration's matrix, row by row, as last computed.
  std::array<double, 16> matrix_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
