#pragma once
/// How far points lie from an analytic surface: for each reference frame
/// the signed distance from its closest surface point along the surface
/// normal there, or, with NormedMeasureOnOff, one smooth minimum of them.
/// The work is done in the axes of the surface's frame, so the surface may
/// move and turn; rates follow exactly from the relative motion, the normal
/// and its derivative with respect to the point.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"

class VynParamSurfAnalytical;
class VynSwitchVar;
class VynVar;

class VynKinPointSurface : public VynKinMeasureReal {
  VYN_RUNTIME_CLASS(VynKinPointSurface)

  VynKinPointSurface(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinPointSurface() override;

  /// DesignVar: with the normed measure on, an Exponent of 1 or not above 0
  /// (no finite smooth minimum) stops the load.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void ComputeDimension() override;

 private:
  VynParamSurfAnalytical* CurrentSurface();
  bool IsNormed() const;

  VynVar* base_;
  VynVar* exponent_;
  VynSwitchVar* normed_;
  VynPick<VynParamSurfAnalytical, VynPick_PickPolicy<VynParamSurfAnalytical>>* surfacePick_;

  size_t n_ = 0;
  std::vector<VynRefFrame*> frames_;
  std::vector<const double*> r_, v_, a_;
  const double* rs_ = nullptr;
  const double* vs_ = nullptr;
  const double* as_ = nullptr;
  const double* A_ = nullptr;
  const double* omega_ = nullptr;
  const double* alpha_ = nullptr;
  VynParamSurfAnalytical* surface_ = nullptr;
  // Per point, three numbers each unless said otherwise.
  std::vector<double> rel_, q_, params_ /* 4 */, p_, nrm_, relvel_, w_, lv_;
  std::vector<int32_t> queried_;
  std::vector<double> d_, d1_, d2_ /* 1 */, weight_ /* 1 */;
  const double* aValue_ = nullptr;
  const double* eValue_ = nullptr;
  // The normed sum, scaled by exp(-shift) so that it neither overflows nor
  // vanishes, and S1/S.
  double sum_ = 0.0, rate_ = 0.0;
};
