#pragma once
/// Component-wise parametric functions of the sub-measure components.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"

class VynObjectPtrArray;
class VynParamFun;

/// Pos_i = f_i(x_i) with the parametric function of entry i of Functions,
/// or x_i where the entry holds none.
class VynKinMeasureFunComb1 : public VynKinMeasureCombBase {
  VYN_RUNTIME_CLASS(VynKinMeasureFunComb1)

  VynKinMeasureFunComb1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureFunComb1() override;

  /// At DesignVar: every function gives exactly one value; throws.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// nDim = the entries of Functions; resolves the functions.
  void ComputeDimension() override;
  void SetApproxPos(double value, int32_t index) override;
  const char* ApproxPosNotSetText() const override { return "this is not possible in VynKinMeasureFunComb1"; }

 protected:
  /// One function per input component; throws.
  void CheckSetUp() override;

 private:
  /// Checks that function i gives one value; throws.
  void CheckScalar(size_t i) const;

  VynObjectPtrArray* functions_;
  std::vector<VynParamFun*> f_;
  std::vector<double> slope_;
};
