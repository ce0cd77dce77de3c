#pragma once
/// A measure whose components are components of other measures, its
/// sources: the entries its owner class fills in, else its member measures,
/// else the measure it is declared inside. Forces, reactions and muscles act
/// along such a measure and see the same frame Jacobian rows as their
/// sources.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasure.h"

class VynKinMeasureUsr : public VynKinMeasureBase {
  VYN_RUNTIME_CLASS(VynKinMeasureUsr)

  VynKinMeasureUsr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureUsr() override;

  // ---- Owners that fill the entries themselves ----

  /// Marks the entries as set by the owner class; with a measure, makes
  /// the entries depend on it. The measure is not stored.
  void AddKinMeasure(VynKinMeasureBase* measure);
  void SetKinMeasureCount(int32_t count);
  void SetKinMeasure(VynKinMeasureBase* measure, int32_t component, int32_t index);

  void DoLoad_LookUpDependencies() override;
  /// Entry tables, sources, dependent frames and the Jacobian layout.
  void AfterLoad() override;
  void UpdatePos() override;
  void UpdateVel() override;
  void UpdateAcc() override;
  void CollectKinMeasures() override;
  void ComputeDimension() override;
  /// Copies the sources' frame rows entry by entry.
  void EvaluateFrameJacobians() override;
  bool HasVel() const override;
  bool HasAcc() const override;
  int32_t GetSourceCount() const override { return static_cast<int32_t>(sources_.size()); }
  VynKinMeasureBase* GetSource(int32_t i) const override { return sources_[static_cast<size_t>(i)]; }

  virtual void CopyPos(double* out) const { GetPos(out); }
  virtual void CopyVel(double* out) const { GetVel(out); }
  virtual void CopyAcc(double* out) const { GetAcc(out); }

  bool AreEntriesSetByOwner() const { return entriesSetByOwner_; }
  /// The member measures, picked again.
  std::vector<VynKinMeasure*> GetMemberMeasures() const;
  /// Entry i's measure and component.
  VynKinMeasureBase* GetEntryMeasure(int32_t i) const { return entryMeasures_[static_cast<size_t>(i)]; }
  int32_t GetEntryComponent(int32_t i) const { return entryComponents_[static_cast<size_t>(i)]; }

 private:
  enum class Level { Pos, Vel, Acc };
  void CopyLevel(Level level);
  void BindGatherRows();
  bool AskSources(bool (VynKinMeasureBase::*question)() const) const;

  VynPick<VynKinMeasure, VynPick_PickPolicy<VynKinMeasure>>* memberMeasures_;
  VynKinMeasureBase* ownerSource_ = nullptr;
  std::vector<VynKinMeasureBase*> sources_;
  std::vector<VynKinMeasureBase*> entryMeasures_;
  /// The first of gatherRows_ when they follow each other in one block, as
  /// a muscle's rows follow in its path's: copied in one go, without
  /// reading the list. Beside gatherRows_'s header, on the same cache line.
  const double* gatherBlock_ = nullptr;
  size_t gatherCount_ = 0;
  std::vector<int32_t> entryComponents_;
  /// Per dependent frame and entry, the source's six numbers or none.
  std::vector<const double*> gatherRows_;
  bool entriesSetByOwner_ = false;
  mutable bool forwarding_ = false;
  std::vector<double> values_[3];
};
