#pragma once
/// Linear filters a model declares as function objects: f(x), f(x, m),
/// f(x, z0) and f(x, m, z0) filter a float array along its last dimension
/// (forward, or forward and backward for zero phase), keeping every
/// (m + 1)-th sample and starting from the initial conditions z0 when given.
/// The numerical filter is built when the DesignVar values are known and
/// reused by every call.

#include <iosfwd>
#include <memory>

#include "VynScript/VynFunction.h"
#include "VynStd/StdClassTable.h"
#include "math/FilterDirectFormIITransposed.h"

class VynSwitchVar;
class VynVector;

/// Base of the declarable linear filters: the initial conditions, the two
/// switches, the four signatures and the filter object they share.
class VynFunLinFilterBase : public VynFunction {
  VYN_RUNTIME_CLASS(VynFunLinFilterBase)
  VynFunLinFilterBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunLinFilterBase() override;

  /// Checks the members and builds the filter object; here only the check
  /// that z0 and automatic initial conditions exclude each other.
  virtual void SetupFilter();

  /// Filters x along dimension (the last when none) with the filter of
  /// function into the signature's Return, keeping samples 0, m + 1, ...,
  /// from the initial state z0 when given. Errors are reported on the
  /// function. dimension and m are integer scalars, z0 a float vector.
  static VynValue* FilterAlongDimension(VynMonoFunction* signature, const AData& x, const AData* dimension,
                                        const AData* m, const AData* z0, VynFunction* function);

  /// The filter object, built first when there is none.
  AMath::DataIO::CFilterDirectFormIITransposed& UpdFilter();
  /// The filter object; null until it is built.
  const AMath::DataIO::CFilterDirectFormIITransposed* GetFilter() const { return filter_.get(); }

  /// The coefficients and initial state of a built filter.
  bool HasSystemDescription() const override { return true; }
  void WriteSystemDescription(std::ostream& os) const override;

  /// Before the DesignVar values (at the start of the moment in a load, as
  /// the pre-hook of a later update): the filter is dropped.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;
  /// After the DesignVar values: the filter is built.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;

 protected:
  bool IsAutomatic() const;
  bool IsForwardBackward() const;

  VynVector* z0_;
  VynSwitchVar* automatic_;
  VynSwitchVar* forwardBackward_;
  std::unique_ptr<AMath::DataIO::CFilterDirectFormIITransposed> filter_;
};

/// The filter of user coefficients: denominator A and numerator B in
/// ascending powers of the delay.
class VynFunLinFilter : public VynFunLinFilterBase {
  VYN_RUNTIME_CLASS(VynFunLinFilter)
  VynFunLinFilter(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunLinFilter() override;

  void SetupFilter() override;

 private:
  VynVector* a_;
  VynVector* b_;
};
