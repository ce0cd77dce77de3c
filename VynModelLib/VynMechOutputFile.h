#pragma once
/// The mechanical output files: their base (a C-file writer), the equation
/// export that writes nothing yet, and the force export, which writes per
/// recorded step the motion and mass properties of chosen segments and every
/// force acting on them, for a program that applies the loads elsewhere (a
/// finite-element bone model, say). Plain text by default, XML on request.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/OutputFileBase.h"

class AForceExportWriter;
struct AForceAtPointMeasure;
class VynMechStudyBase;
class VynObjectPtrArray;
class VynObjectPtrVar;
class VynRefFrame;
class VynSeg;
class VynSwitchVar;
template <class T>
class VynPick_PickPolicy;
template <class T, class Policy>
class VynPick;

class VynMechOutputFileBase : public VynOutputFileBase {
  VYN_RUNTIME_CLASS(VynMechOutputFileBase)

  VynMechOutputFileBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynMechOutputFileBase() override;
};

class VynMechOutputFileEquilEqExport : public VynMechOutputFileBase {
  VYN_RUNTIME_CLASS(VynMechOutputFileEquilEqExport)

  using VynMechOutputFileBase::VynMechOutputFileBase;
};

class VynMechOutputFileForceExport : public VynMechOutputFileBase {
  VYN_RUNTIME_CLASS(VynMechOutputFileForceExport)

  VynMechOutputFileForceExport(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                               bool mostDerived = true);
  ~VynMechOutputFileForceExport() override;

  /// At Const: the deprecated segments and frame declared inside the export
  /// become Segments, MeshRefFrames and RefFrame.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// The study, the segment list (the implicit segments, then those chosen
  /// now) and the export frame; throws on inconsistent mesh frames.
  void Prepare(VynStudy* study, VynOperation* operation) override;
  void WriteHeader(Aostream& os) override;
  void WriteRow(Aostream& os) override;
  void WriteEnd(Aostream& os) override;

  const std::vector<VynSeg*>& GetSegmentList() const { return segments_; }

 private:
  void CheckMeshFrames() const;
  void WriteSegmentHeader(AForceExportWriter& out, size_t i) const;
  void WriteSegmentState(AForceExportWriter& out, const VynSeg& segment, const std::string& name, size_t g) const;
  void WriteSegmentForces(AForceExportWriter& out, VynSeg* segment, const std::string& segmentName, size_t g,
                          size_t& k) const;
  bool IsExported(const VynObject* force) const;
  struct ANames {
    std::string complete;
    std::string classPath;
  };
  /// Names do not change during a run, and every step writes them again for
  /// each force: they are built once per run.
  const ANames& NamesOf(const VynObject* object) const;
  /// Into the export frame: a position, a direction, a rotation.
  void Position(const double p[3], double out[3]) const;
  void Direction(const double v[3], double out[3]) const;
  void Rotation(const double a[9], double out[9]) const;

  VynSwitchVar* useRefFrame_;
  VynSwitchVar* allSegments_;
  VynSwitchVar* xmlFormat_;
  VynObjectPtrVar* refFrame_;
  VynObjectPtrArray* segmentsMember_;
  VynObjectPtrArray* meshRefFrames_;
  VynObjectPtrArray* forceExclude_;
  VynObjectPtrArray* forceList_;
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynPick<VynSeg, VynPick_PickPolicy<VynSeg>>* segmentPick_;

  VynMechStudyBase* mechStudy_ = nullptr;
  /// What the deprecated form declared at load; every run starts from it.
  std::vector<VynSeg*> implicitSegments_;
  std::vector<VynSeg*> segments_;
  /// The forces of one segment in one step; kept so that a row reuses its
  /// storage.
  mutable std::vector<std::unique_ptr<AForceAtPointMeasure>> forceEntries_;
  mutable std::unordered_map<const VynObject*, ANames> names_;
  VynRefFrame* exportFrame_ = nullptr;
  size_t sampleCounter_ = 0;
  bool gravityPerSample_ = false;
  bool xml_ = false;
  bool timeSamplesOpen_ = false;
};
