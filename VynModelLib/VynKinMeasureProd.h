#pragma once
/// Deprecated: the first sub-measure component times an interpolated
/// function of time, in every output component. VynKinMeasureLinComb with a
/// coefficient function does the same.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"

class AInterpolFunction;
class VynInterPolType;
class VynIntVar;
class VynMatrix;
class VynVector;

class VynKinMeasureProd : public VynKinMeasureCombBase {
  VYN_RUNTIME_CLASS(VynKinMeasureProd)

  VynKinMeasureProd(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureProd() override;

  /// Then the deprecation notice, with the load's deprecation report.
  void DoLoad_LookUpDependencies() override;
  /// At Const the BsplineOrder default, at DesignVar the Const default.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// At DesignVar: the sizes, then the interpolation object; throws.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  /// Throws when the time lies outside the interpolation's parameters.
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// nDim = OutDim, 1 with a notice when the model does not set it.
  void ComputeDimension() override;
  void SetApproxPos(double value, int32_t index) override;
  const char* ApproxPosNotSetText() const override { return "this is not possible in VynKinMeasureProd"; }

 private:
  /// Coef must have a column for each sub-measure component and nDim rows;
  /// throws.
  void CheckCoef() const;
  void BuildInterpolation(int32_t points);

  VynIntVar* outDim_;
  VynMatrix* coef_;
  VynVector* const_;
  VynInterPolType* type_;
  VynIntVar* bsplineOrder_;
  VynVector* T_;
  VynMatrix* data_;
  std::unique_ptr<AInterpolFunction> interpolation_;
  /// Value, first and second derivative of every output the interpolation
  /// gives; the measure uses the first of each.
  std::vector<double> f_, f1_, f2_;
};
