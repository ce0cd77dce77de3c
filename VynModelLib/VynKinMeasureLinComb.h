#pragma once
/// Affine and quadratic functions of the sub-measures' values: Pos = d +
/// C·x (+ the quadratic terms of VynKinMeasureQuadComb), where C and d may
/// carry a time-dependent part from parametric functions. Velocities and
/// accelerations are the exact time derivatives; the frame Jacobians come
/// from the chain rule through the velocity update.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"

class VynFloat;
class VynIntArray2;
class VynIntVar;
class VynMatrix;
class VynObjectPtrVar;
class VynParamFun;
class VynVector;

class VynKinMeasureLinComb : public VynKinMeasureCombBase {
  VYN_RUNTIME_CLASS(VynKinMeasureLinComb)

  VynKinMeasureLinComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureLinComb() override;

  /// At DesignVar: the dimension checks, then the work vectors are sized.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// nDim = OutDim (at least 1); resolves the time functions.
  void ComputeDimension() override;
  /// Warns: the inputs cannot be told from the output.
  void SetApproxPos(double value, int32_t index) override;
  const char* ApproxPosNotSetText() const override { return "this is not possible in VynKinMeasureLinComb"; }

  /// C, d and their first and second time derivatives at the measure's time.
  virtual void EvaluateCoef();
  virtual void EvaluateConst();
  virtual void EvaluateCoefRate();
  virtual void EvaluateConstRate();
  virtual void EvaluateCoefAcc();
  virtual void EvaluateConstAcc();
  /// A coefficient-shaped matrix must have n columns and nDim rows; throws.
  virtual void CheckCoefDimensions(const VynObject* member, int32_t rows, int32_t columns);
  /// A constant-shaped vector must have nDim elements; throws.
  virtual void CheckConstDimension(const VynObject* member, int32_t count);
  /// At configuration, before anything is sized by nDim: the checks of the
  /// coefficients whose values are known by then; throws.
  virtual void CheckShapesKnownAtLoad();
  /// Zero defaults of nDim rows for the coefficients the model leaves out.
  virtual void SetDefaults();

 protected:
  /// The sub-measures' components: the entries of KinMeasureArr.
  int32_t GetInputCount() const;
  double GetTime() const;
  void ComputeOutputDimension();
  VynIntVar* GetOutDimMember() const { return outDim_; }

  VynMatrix* coef_;
  VynVector* const_;
  std::vector<double> C_, d_, C1_, d1_, C2_, d2_;
  bool coefRate_ = false;
  bool coefAcc_ = false;
  bool constRate_ = false;
  bool constAcc_ = false;

 private:
  void EvaluateCoefDerivative(std::vector<double>& out, int order, bool& flag);
  void EvaluateConstDerivative(std::vector<double>& out, int order, bool& flag);

  VynIntVar* outDim_;
  VynObjectPtrVar* coefTimeFun_;
  VynObjectPtrVar* constTimeFun_;
  VynParamFun* coefFun_ = nullptr;
  VynParamFun* constFun_ = nullptr;
  std::vector<double> zeroC_, zeroD_;
};

/// Adds to every output component k the quadratic form xᵀ·Q_k·x, with Q
/// the m × n × n CoefQuadTensor (and the older organised form through
/// CoefMeasureOrg and CoefMeasureScaleFactors).
class VynKinMeasureQuadComb : public VynKinMeasureLinComb {
  VYN_RUNTIME_CLASS(VynKinMeasureQuadComb)

  VynKinMeasureQuadComb(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureQuadComb() override;

  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void CheckShapesKnownAtLoad() override;
  void SetDefaults() override;
  const char* ApproxPosNotSetText() const override { return "This is not possible in VynKinMeasureQuadComb objects"; }
  void EvaluateCoef() override;
  void EvaluateCoefRate() override;
  void EvaluateCoefAcc() override;

 private:
  /// C += W(y) + S(y) over the elements of C.
  void AddQuadratic(std::vector<double>& C, const std::vector<double>& y) const;

  VynFloat* quadTensor_;
  VynIntArray2* measureOrg_;
  VynMatrix* scaleFactors_;
};
