#pragma once
/// Designed linear filters: the order, the type and the cut-off
/// frequency or frequencies, normalised (W) or in physical units (Fc with
/// the sampling frequency Fs), from which the Butterworth filter computes
/// its coefficients. Filtering is that of VynFunLinFilterBase.

#include <vector>

#include "VynScript/EnumValue.h"
#include "VynStd/FnFilter.h"
#include "math/LinFilterSetup.h"

class VynIntVar;
class VynVar;

/// The filter types LowPass, HighPass, BandPass and BandStop; the states
/// are global constants.
class VynFilterType : public VynEnum {
  VYN_RUNTIME_CLASS(VynFilterType)
  /// A scalar that holds the first state.
  VynFilterType(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFilterType() override;
  VynEnumState* const* GetStates() const override;
};

/// Holds and checks the design specification.
class VynFunLinFilterDesignBase : public VynFunLinFilterBase {
  VYN_RUNTIME_CLASS(VynFunLinFilterDesignBase)
  VynFunLinFilterDesignBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunLinFilterDesignBase() override;

  /// The checks of the specification; stores a W computed from Fc and Fs.
  void SetupFilter() override;

 protected:
  /// The specification as the members hold it now.
  AMath::FilterDesignSpec GetDesignSpec() const;
  /// Stores the cut-off(s) computed from Fc and Fs in W (none when W was
  /// set or nothing was computed).
  void StoreComputedW(const AMath::FilterDesignSpec& spec, const std::vector<double>& w);

  VynIntVar* n_;
  VynVector* w_;
  VynVar* fs_;
  VynVector* fc_;
  VynFilterType* type_;
};

/// The Butterworth filter; by default it filters forward and backward with
/// automatic initial conditions.
class VynFunButterworthFilter : public VynFunLinFilterDesignBase {
  VYN_RUNTIME_CLASS(VynFunButterworthFilter)
  VynFunButterworthFilter(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunButterworthFilter() override;

  /// The checks, then the design; a failed status of the design is an
  /// error, badly scaled coefficients are warnings.
  void SetupFilter() override;
};
