#pragma once
/// The setting folders of mechanical studies: the abstract base every
/// mechanical setting folder derives from, the study's reference-frame
/// folder and the folder that leaves objects out of a study.

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/StdPlaceholders.h"

class VynObjectPtrArray;
class VynObjectPtrVar;
class VynRefFrame;

class VynOprSetMechSolver : public VynOprSet {
  VYN_RUNTIME_CLASS(VynOprSetMechSolver)

  using VynOprSet::VynOprSet;
  ~VynOprSetMechSolver() override;
};

class VynOprSetMechStudyRefFrame : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynOprSetMechStudyRefFrame)

  VynOprSetMechStudyRefFrame(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynOprSetMechStudyRefFrame() override;

  /// What InertialRef points to when that is a reference frame, else none.
  VynRefFrame* GetRefFrame() const;

 private:
  VynObjectPtrVar* inertialRef_;
};

class VynMechObjectExcluder : public VynOprSetMechSolver {
  VYN_RUNTIME_CLASS(VynMechObjectExcluder)

  VynMechObjectExcluder(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMechObjectExcluder() override;

  VynObjectPtrArray* GetObjects() const { return objects_; }

 private:
  VynObjectPtrArray* objects_;
};
