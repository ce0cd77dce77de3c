#pragma once
/// The mechanical study for kinematics and inverse dynamics without muscles,
/// with the members of earlier versions kept as deprecated ones; the
/// deprecated first-generation study that only says it no longer works; and
/// the model-information operation that lists a study's mechanical system.

#include "VynModelLib/VynKinStudy.h"
#include "VynStd/OperationBase.h"

class VynMechOprInvDynAnl;

class VynMechStudy : public VynKinStudy {
  VYN_RUNTIME_CLASS(VynMechStudy)

  VynMechStudy(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechStudy() override;

  VynMechOprInvDynAnl* GetInverseDynamics() const { return inverseDynamics_; }

 private:
  VynMechOprInvDynAnl* inverseDynamics_;
};

class VynMechStudy1 : public VynMechStudyBase {
  VYN_RUNTIME_CLASS(VynMechStudy1)

  VynMechStudy1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechStudy1() override;

  /// The folder's deprecation lines, then the warning that the class itself
  /// no longer works.
  void ReportDeprecated() const;
};

class VynMechStudyModelInfo : public VynOperation {
  VYN_RUNTIME_CLASS(VynMechStudyModelInfo)

  using VynOperation::VynOperation;
  ~VynMechStudyModelInfo() override;

  void Execute(Control* control) override;
};
