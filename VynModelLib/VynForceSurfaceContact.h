#pragma once
/// Contact between two measured surfaces: where they penetrate each other a
/// pressure acts, whose resultant puts equal and opposite forces on the two
/// surfaces' frames. The first surface member is the master, the second the
/// slave; with two-sided contact both are sampled and the answers averaged.

#include <cstdint>
#include <memory>
#include <vector>

#include "VynModelLib/VynForce.h"

namespace AMech {
class ASurfSurfKinVertexDist;
class ContactPressureFunction;
class Surface;
}  // namespace AMech
class VynIntVar;
class VynFloatVar;
class VynKinLinear;
class VynKinRotational;
class VynSurface;
class VynSwitchVar;
class VynVar;
class VynVec3;

class VynForceSurfaceContact : public VynAppliedForce {
  VYN_RUNTIME_CLASS(VynForceSurfaceContact)

  VynForceSurfaceContact(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceSurfaceContact() override;

  /// VelVar zeroes the forces, moments and the centre of pressure.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// DesignVar checks the depth window and drops the evaluators, so that
  /// the next computation builds them from the current values.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void CollectDependencies(std::unordered_set<VynObject*>& objects) const override;
  void AfterLoad() override;
  /// The contact, then the force-level walk, then Fin.
  void UpdateForce() override;
  virtual void ComputeContact();

  // What a drawing of the contact reads; empty arrays without an evaluator.
  const std::vector<double>* GetMasterPoints() const;
  const std::vector<double>* GetMasterVectors() const;
  const std::vector<double>* GetMasterValues() const;
  const std::vector<double>* GetSlavePoints() const;
  const std::vector<double>* GetSlaveVectors() const;
  const std::vector<double>* GetSlaveValues() const;
  /// The connector lines from each side's contact points to the closest
  /// points found on the other surface: points, unit directions, lengths.
  const std::vector<double>* GetMasterSlaveConnectorPoints() const;
  const std::vector<double>* GetMasterSlaveConnectorVectors() const;
  const std::vector<double>* GetMasterSlaveConnectorValues() const;
  const std::vector<double>* GetSlaveMasterConnectorPoints() const;
  const std::vector<double>* GetSlaveMasterConnectorVectors() const;
  const std::vector<double>* GetSlaveMasterConnectorValues() const;
  /// The larger bounding radius of the two geometries times the pressure
  /// module of the last computation; 0 before the geometries are taken.
  double GetDrawingScale() const;
  VynSurface* GetMasterSurface() const { return surfaces_[0]; }
  VynSurface* GetSlaveSurface() const { return surfaces_[1]; }
  VynSwitchVar* GetSingleSidedOnOff() const { return singleSided_; }
  bool HasSlaveEvaluator() const { return slaveSide_ != nullptr; }

 private:
  void DropEvaluators();
  std::unique_ptr<AMech::ASurfSurfKinVertexDist> NewEvaluator(const AMech::Surface& own,
                                                              const AMech::Surface& other) const;

  VynObject* viewForceSurface_;
  VynKinLinear* linear0_;
  VynKinRotational* orientation0_;
  VynKinLinear* linear1_;
  VynKinRotational* orientation1_;
  VynVec3 *fMaster_, *fSlave_, *mMaster_, *mSlave_, *mCop_, *cop_;
  VynVar *contactArea_, *maxPenetration_;
  VynIntVar *refinementMaster_, *refinementSlave_;
  VynVar *pressureModule_, *minDepth_, *maxDepth_;
  VynSwitchVar *singleSided_, *forceView_;
  VynFloatVar *thresholdMaster_, *thresholdSlave_;

  VynSurface* surfaces_[2] = {nullptr, nullptr};
  const AMech::Surface* geometries_[2] = {nullptr, nullptr};
  double pressure_ = 0.0;
  std::unique_ptr<AMech::ContactPressureFunction> pressureFunction_;
  std::unique_ptr<AMech::ASurfSurfKinVertexDist> masterSide_, slaveSide_;
  const double* framePos_[2] = {nullptr, nullptr};
  const double* frameAxes_[2] = {nullptr, nullptr};
};
