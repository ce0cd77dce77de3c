#pragma once
/// Measures built from the components of other measures, their sub-measures
/// (normally their members): the combination base lays the sub-measures'
/// components out one after another, and the organiser selects some of
/// them in a given order. Joints, constraints and drivers are organisers.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"

class VynIntArray;

class VynKinMeasureCombBase : public VynKinMeasure {
  VYN_RUNTIME_CLASS(VynKinMeasureCombBase)

  VynKinMeasureCombBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureCombBase() override;

  /// Sources and the dependencies of KinMeasureArr; throws when the model
  /// assigns KinMeasureIndexArr while KinMeasureArr is collected.
  void DoLoad_LookUpDependencies() override;
  /// Every component of every sub-measure, unless the model or the owner
  /// gives the entries.
  void CollectKinMeasures() override;
  /// nDim = the number of entries.
  void ComputeDimension() override;
  /// The sub-measures' dependent frames, then the base layout.
  void SetUpJacobianLayout() override;
  int32_t GetSourceCount() const override;
  VynKinMeasureBase* GetSource(int32_t index) const override;
  /// The sub-measures' records carried through this measure's velocity;
  /// records at one frame are merged. Every velocity is restored.
  void CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out, const VynRefFrame* base) override;

  /// Configures the sub-measures, records their component offsets and
  /// sizes the input vectors.
  void SetUpSubMeasures();
  size_t GetSubMeasureCount() const { return subCount_; }
  /// The sum of the sub-measures' nDim.
  int32_t GetTotalComponents() const { return total_; }
  const std::vector<int32_t>& GetComponentOffsets() const { return offsets_; }
  /// The additional text of the warning a combination sends when asked to
  /// push an approximate position back to its sub-measures.
  virtual const char* ApproxPosNotSetText() const { return ""; }

 protected:
  /// The after-load set-up of the combinations proper: sub-measures,
  /// buffers, CheckSetUp, the gather destinations at the input vectors and
  /// the class's zero sentinel, the layout.
  void SetUpCombination(const double* sentinel);
  /// Between the buffers and the gather destinations; nothing here.
  virtual void CheckSetUp() {}
  /// The sub-measures' positions (0), velocities (1) or accelerations (2)
  /// into the input vector of that level.
  void GatherInputs(int level);
  /// Sends AWarningMechSystem_ApproxPositionsNotSet with ApproxPosNotSetText.
  void WarnApproxPosNotSet() const;
  /// The sub-measures KinMeasureArr is collected from, in member order.
  const std::vector<VynKinMeasure*>& GetSources() const { return sources_; }

  std::vector<double> x_;
  std::vector<double> v_;
  std::vector<double> a_;

 private:
  VynPick<VynKinMeasure, VynPick_PickPolicy<VynKinMeasure>>* pick_;
  std::vector<VynKinMeasure*> sources_;
  /// The pick's sub-measures as configured, for the per-step gathering.
  std::vector<VynKinMeasure*> subs_;
  size_t subCount_ = 0;
  int32_t total_ = 0;
  std::vector<int32_t> offsets_;
};

/// Selected components of the sub-measures, in the order MeasureOrganizer
/// gives (every component when it is not set).
class VynKinMeasureOrg : public VynKinMeasureCombBase {
  VYN_RUNTIME_CLASS(VynKinMeasureOrg)

  VynKinMeasureOrg(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureOrg() override;

  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  /// Then the entries MeasureOrganizer selects; throws at a value outside
  /// the components.
  void CollectKinMeasures() override;
  bool HasVel() const override;
  bool HasAcc() const override;
  /// Forwards the value to the selected component of entry i's measure.
  void SetApproxPos(double value, int32_t index) override;

  VynIntArray* GetMeasureOrganizer() const { return measureOrganizer_; }

 private:
  VynIntArray* measureOrganizer_;
};
