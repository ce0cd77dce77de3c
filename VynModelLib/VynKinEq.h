#pragma once
/// Kinematic constraints: organised measure components that the kinematic
/// solvers drive to zero. Each component has a constraint type (Hard, Soft or
/// ForceDep), a time-dependent weight, and the constraint owns the reaction
/// that holds it. Drivers and the joints' constraints are built on it.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynKinMeasureOrg.h"

class VynEnumState;
class VynKinEqType;
class VynObjectPtrArray;
class VynReacForce;
class VynVector;

class VynKinEq : public VynKinMeasureOrg {
  VYN_RUNTIME_CLASS(VynKinEq)

  /// The numeric values of the constraint types as the solvers read them.
  enum ECType : int32_t { HardValue = 7, SoftValue = 8 };

  VynKinEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinEq() override;

  /// At DesignVar, the weight functions must give nDim values together.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// The organiser set-up, then CType, weights, flags, offsets and the
  /// reaction's force-dependent flags sized to nDim.
  void AfterLoad() override;
  /// The gathered positions less the offsets of the components held by
  /// force-dependent kinematics.
  void UpdatePos() override;
  /// Also clears the force-dependent offsets.
  void ResetUpdateStamps() override;
  /// Then the three weight vectors at the new time.
  void SetTime(double time) override;

  virtual void EvaluateWeightPos();
  virtual void EvaluateWeightVel();
  virtual void EvaluateWeightAcc();

  /// Position i with its force-dependent offset added back while the
  /// component is held by force-dependent kinematics.
  double GetMeasuredPos(int32_t i) const;

  // ---- For the mechanical study ----

  /// The number of organised components recorded by AfterLoad.
  int32_t GetOrganisedCount() const { return organisedCount_; }
  /// 7 (Hard) or 8 (Soft and ForceDep) for component i.
  int32_t GetCTypeValue(int32_t i) const;
  /// Whether component i's type is ForceDep itself (not only value 8).
  bool IsForceDepType(int32_t i) const;
  const double* GetWeightPos() const;
  const double* GetWeightVel() const;
  const double* GetWeightAcc() const;
  bool IsForceDependent(int32_t i) const { return forceDep_[static_cast<size_t>(i)] != 0; }
  double GetForceDepOffset(int32_t i) const { return offsets_[static_cast<size_t>(i)]; }
  void SetForceDepOffset(int32_t i, double offset) { offsets_[static_cast<size_t>(i)] = offset; }
  VynReacForce* GetReaction() const { return reaction_; }
  VynKinEqType* GetCType() const { return cType_; }
  VynObjectPtrArray* GetWeightFun() const { return weightFun_; }

 protected:
  /// The state every component gets when the model leaves CType open; none
  /// means Hard.
  void SetDefaultConstraintType(VynEnumState* state) { defaultType_ = state; }

 private:
  void EvaluateWeights(VynVector* target, int order);
  void CheckWeightFunctions();

  VynKinEqType* cType_;
  VynObjectPtrArray* weightFun_;
  VynReacForce* reaction_;
  VynVector* weightPos_;
  VynVector* weightVel_;
  VynVector* weightAcc_;

  int32_t organisedCount_ = 0;
  std::vector<uint8_t> forceDep_;
  std::vector<double> offsets_;
  VynEnumState* defaultType_ = nullptr;
};
