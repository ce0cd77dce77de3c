#pragma once
/// Force constraints: rows over selected components of force objects that
/// the muscle recruitment adds to its problem. A simple bound gives one or
/// two inequality rows on one component; a cone gives one row linearised at
/// given angles over three components.

#include <cstdint>
#include <vector>

#include "VynModelLib/VynMechObject.h"
#include "math/MatrixFR.h"

class VynForceBase;
class VynIntArray;
class VynIntVar;
class VynObjectPtrArray;
class VynSwitchVar;
class VynVector;

class VynForceConstraint : public VynMechObject {
  VYN_RUNTIME_CLASS(VynForceConstraint)

  VynForceConstraint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceConstraint() override;

  /// ForceArr taken from the members waits for their dimensions; a
  /// ForceIndexArr of the model without a ForceArr is refused.
  void DoLoad_LookUpDependencies() override;
  /// Checks every entry's component against its force and sizes the rows
  /// to the row count; a failed check leaves the constraint without rows.
  void UpdateConfig() override;
  /// Fills the entries the model leaves open; nothing here.
  virtual void SetDefaultForces() {}
  virtual int32_t GetRowKind(int32_t /*row*/) const { return 0; }

  double GetCoefficient(int32_t row, int32_t column) const;
  double GetConstant(int32_t row) const;
  AMath::LinAlg::MatrixFR<double>* GetRowMatrix(int32_t row);
  AMath::LinAlg::Vector<double>* GetRowOffset(int32_t row);
  AMath::LinAlg::Vector<double>* GetRowAngles(int32_t row);
  void SetRowCount(int32_t count) { rowCount_ = count; }
  int32_t GetRowCount() const { return rowCount_; }
  /// The force of entry k (none when the entry is empty or no force).
  VynForceBase* GetForce(int32_t entry) const;
  int32_t GetForceIndex(int32_t entry) const;
  int32_t GetEntryCount() const;

 protected:
  bool HasRow(int32_t row) const { return built_ && row >= 0 && row < rowCount_; }
  void SetCoefficient(int32_t row, double value);
  void SetConstant(int32_t row, double value) { constants_[row] = value; }
  /// The forces among the members, each once, refilled.
  std::vector<VynForceBase*> PickForces();
  /// Sets the fixed shape of both entry lists and the member expectation.
  void SetEntryCount(int32_t count, uint64_t maximumForces);
  VynObjectPtrArray* GetForceArr() const { return forceArr_; }
  VynIntArray* GetForceIndexArr() const { return forceIndexArr_; }
  /// The rows are built (the set-up passed its checks).
  bool RowsBuilt() const { return built_; }
  void DropRows() { built_ = false; }

 private:
  void RunSetDefaultForces() { SetDefaultForces(); }
  bool CheckEntries();

  VynPick<VynForceBase, VynPickOnce_PickPolicy<VynForceBase>>* forcePick_;
  VynObjectPtrArray* forceArr_;
  VynIntArray* forceIndexArr_;
  int32_t rowCount_ = -1;
  bool built_ = false;
  std::vector<AMath::LinAlg::Vector<double>> coefficients_;
  AMath::LinAlg::Vector<double> constants_;
  std::vector<AMath::LinAlg::MatrixFR<double>> matrices_;
  std::vector<AMath::LinAlg::Vector<double>> offsets_;
  std::vector<AMath::LinAlg::Vector<double>> angles_;
};

class VynForceConSimpleBound : public VynForceConstraint {
  VYN_RUNTIME_CLASS(VynForceConSimpleBound)

  VynForceConSimpleBound(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceConSimpleBound() override;

  /// VelVar takes the bounds anew into the constants.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Findex checked, then a row per bound switched on, the lower first.
  void UpdateConfig() override;
  void SetDefaultForces() override;
  int32_t GetRowKind(int32_t /*row*/) const override { return 1; }

 private:
  void WriteConstants();

  VynIntVar* findex_;
  VynSwitchVar* lowerOn_;
  VynVar* lower_;
  VynSwitchVar* upperOn_;
  VynVar* upper_;
};

class VynForceConBasisCone : public VynForceConstraint {
  VYN_RUNTIME_CLASS(VynForceConBasisCone)

  VynForceConBasisCone(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceConBasisCone() override;

  /// VelVar copies A, b and the angles into the cone row.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  /// Findex checked against the forces, then one cone row sized.
  void UpdateConfig() override;
  /// One force serves all three entries, two give (first, second, first).
  void SetDefaultForces() override;
  int32_t GetRowKind(int32_t /*row*/) const override { return 3; }

 private:
  VynIntArray* findex_;
  VynVector* angleSteps_;
  VynMat33* amat_;
  VynVec3* bvec_;
};
