#pragma once
/// Parametric functions a model declares: a quantity as a function of one
/// float parameter (usually time), called as f(t) in expressions and asked
/// for its first and second derivatives by drivers and measures. The base
/// keeps the evaluator up to date with the members that define it; the
/// constant, the polynomial and the exponential series are here, the square
/// waves in FnParamSquareWave.h and the interpolation in FnInterpol.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynScript/VynFunction.h"
#include "VynStd/FnParamSupport.h"
#include "math/ParamFunSetup.h"

class ADimensions;
class AFunction;
class VynFloat;
class VynIntVar;

/// What the defining members of a parametric function held when it was last
/// configured, kept small: numbers as a 64-bit fingerprint of their bits,
/// other data (states, texts, files) as a copy, each with its shape. A copy
/// of a large point set would double its memory only to notice a change.
class AParamFunDataStamp {
 public:
  void Take(const std::vector<VynValue*>& members);
  /// True when every member holds data of the same type and shape as then,
  /// with the same elements (numbers compared by their bits).
  bool Matches(const std::vector<VynValue*>& members) const;

 private:
  struct Entry {
    bool present = false;
    int32_t type = -1;
    const ADimensions* shape = nullptr;
    uint64_t bits = 0;
    std::unique_ptr<AData> copy;
  };
  static Entry Of(const VynValue& member);
  static bool Same(const Entry& entry, const AData* data);

  std::vector<Entry> entries_;
};

/// The interface of a function of one parameter: the value at t into out
/// (as many doubles as the output shape holds).
class AParFun {
 public:
  virtual ~AParFun() = default;
  virtual void Evaluate(double* out, double t) = 0;
};

/// Base of the parametric functions. A call with a one-element argument
/// gives the output shape; with an array, one output block per element.
class VynParamFun : public VynFunction, public AParFun {
  VYN_RUNTIME_CLASS(VynParamFun)

  /// The signature "Function" and the update counter "UpdFunData".
  VynParamFun(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynParamFun() override;

  /// The update callback of UpdFunData: counts, and configures when the
  /// defining members' data changed since the last configuration.
  virtual void UpdateFunctionData();
  /// The value (order 0) or the first or second derivative at t into out.
  virtual void EvaluateDerivative(double* out, double t, int order);
  /// The evaluator of the numerical core; none by default.
  virtual AFunction* GetNumericalFunction() { return nullptr; }
  /// Checks the members and builds the evaluator; sets the output shape.
  virtual void Configure() {}

  void Evaluate(double* out, double t) override { EvaluateDerivative(out, t, 0); }

  /// Configures now unless the configuration is current: calls may come
  /// before UpdFunData was updated in this moment.
  void EnsureConfigured();
  /// The extents of one output block (empty: a scalar).
  const std::vector<int32_t>& GetOutputShape() const { return outputShape_; }
  int32_t GetOutputCount() const;
  bool IsConfigured() const { return configured_; }

  void BeginEvaluationMoment(TEvaluationMoment moment) override;
  /// Before the DesignVar values (at the start of the moment in a load, as
  /// the pre-hook of a later update): the configuration is due again when a
  /// defining member is evaluated at DesignVar or later.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;

 protected:
  /// A member whose data defines the evaluator (UpdFunData depends on it).
  void AddDefiningMember(VynValue* member);
  void SetOutputShape(std::vector<int32_t> extents) { outputShape_ = std::move(extents); }
  /// Clears the configured flag before the DesignVar values.
  virtual void BeforeDesignVar();
  /// The latest evaluation moment of the values.
  static TEvaluationMoment LatestMoment(const std::vector<VynValue*>& values);
  /// Reports "Interpolation failed !"-style errors on the function.
  void ReportError(const char* text) const;
  /// Configures now, whatever the flag says: Configure, Return in the output
  /// shape and a new stamp.
  void Reconfigure();
  /// Whether a configuration ran and the defining members still hold what it
  /// saw.
  bool DefiningDataUnchanged() const { return everConfigured_ && stamp_.Matches(definingMembers_); }
  bool WasEverConfigured() const { return everConfigured_; }

  std::vector<VynValue*> definingMembers_;
  TEvaluationMoment configMoment_ = AMemberAttributes::NotDefined;

 private:
  VynMonoFunction* function_;
  VynIntVar* updFunData_;
  std::vector<int32_t> outputShape_;
  bool configured_ = false;
  bool everConfigured_ = false;
  AParamFunDataStamp stamp_;
};

/// f(t) = Value; every derivative is zero.
class VynFunConst : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunConst)
  VynFunConst(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunConst() override;

  void EvaluateDerivative(double* out, double t, int order) override;
  void Configure() override;

 private:
  VynFloat* value_;
};

/// Output i = sum_j PolyCoef[i][j] t^j (ascending powers).
class VynFunPolynomial : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunPolynomial)
  VynFunPolynomial(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunPolynomial() override;

  void EvaluateDerivative(double* out, double t, int order) override;
  AFunction* GetNumericalFunction() override;
  void Configure() override;

 private:
  VynFloat* polyCoef_;
  std::vector<double> coefficients_;  // the evaluator borrows them
  std::unique_ptr<APolynomialFunction> polynomial_;
};

/// Output j = C0[j] + sum_i C1(i, j) Base^(C2(i, j) t).
class VynFunExponentialSerie : public VynParamFun {
  VYN_RUNTIME_CLASS(VynFunExponentialSerie)
  VynFunExponentialSerie(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunExponentialSerie() override;

  void EvaluateDerivative(double* out, double t, int order) override;
  void Configure() override;

 private:
  VynValue* base_;
  VynFloat* c0_;
  VynFloat* c1_;
  VynFloat* c2_;
  AMath::CExponentialSerie serie_;
};
