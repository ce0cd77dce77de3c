#pragma once
/// Measures that add up forces of a model at output time: a selection of
/// force objects, and from it the resultant force and moment on a frame
/// (with the nodes below it) or on a set of segments.

#include <cstdint>
#include <vector>

#include "VynModelLib/Vec3Ops.h"
#include "VynModelLib/VynForce.h"
#include "VynModelLib/VynMechObject.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynScript/VynValueClasses.h"

class VynObjectPtrArray;
class VynObjectPtrVar;
class VynRefFrameAxis;
class VynSeg;
class VynSwitchVar;

class VynForceMeasure : public VynMechObject {
  VYN_RUNTIME_CLASS(VynForceMeasure)

  VynForceMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceMeasure() override;

  /// ConfigVar checks how the forces are given.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// Selects the forces: IncludeForces when the model gives it, else the
  /// force members; each force once.
  void AfterLoad() override;

  const std::vector<VynForceBase*>& GetForces() const { return forces_; }

 protected:
  void SetForceLimits(int32_t minimum, int32_t maximum) {
    forceMin_ = minimum;
    forceMax_ = maximum;
  }
  /// The member-expectation check of one way of giving objects: by the
  /// pointer member or by members of the class, never both, between
  /// minimum and maximum of them (maximum 0: no limit).
  void CheckGiven(const VynValue* pointer, const VynRuntimeClass* expected, size_t picked, int32_t minimum,
                  int32_t maximum) const;
  /// Adds the frame rows of every selected force about the origin r0 to
  /// force and moment, for the frames the filter accepts.
  template <class Filter>
  void SumFrameRows(const double r0[3], double force[3], double moment[3], Filter accepts) const;

 private:
  VynPick<VynForceBase, VynPick_PickPolicy<VynForceBase>>* forcePick_;
  VynObjectPtrArray* includeForces_;
  std::vector<VynForceBase*> forces_;
  int32_t forceMin_ = 1;
  int32_t forceMax_ = 0;
};

class VynForceMomentMeasure : public VynForceMeasure {
  VYN_RUNTIME_CLASS(VynForceMomentMeasure)

  VynForceMomentMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceMomentMeasure() override;

  /// ConfigVar: the force checks, then the frame checks.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// F and M about the reference frame's origin from the contributions on
  /// that frame and the nodes below it.
  void UpdateOutput() override;
  /// The forces, then the reference frame: RefPoint when it names a frame,
  /// else the first frame member.
  void AfterLoad() override;

  VynRefFrame* GetRefPoint() const { return refPoint_; }
  const double* GetF() const;
  const double* GetM() const;

 protected:
  void SetFrameLimits(int32_t minimum, int32_t maximum) {
    frameMin_ = minimum;
    frameMax_ = maximum;
  }
  void WriteResult(const double force[3], const double moment[3]);

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynObjectPtrVar* refPointMember_;
  VynVec3* f_;
  VynVec3* m_;
  VynRefFrame* refPoint_ = nullptr;
  int32_t frameMin_ = 1;
  int32_t frameMax_ = 1;
};

class VynForceMomentMeasure2 : public VynForceMomentMeasure {
  VYN_RUNTIME_CLASS(VynForceMomentMeasure2)

  VynForceMomentMeasure2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynForceMomentMeasure2() override;

  /// ConfigVar: the force and frame checks, then the segment checks.
  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  /// F and M on the selected segments: the forces on their frames (on the
  /// non-negative side of the cut plane when cut), with their gravity and
  /// inertia wrenches when asked and not cut.
  void UpdateOutput() override;
  /// The forces and the reference frame, then the segments, each once.
  void AfterLoad() override;

  const std::vector<VynSeg*>& GetSelectedSegments() const { return segments_; }

 private:
  void AddSegmentTerms(bool gravity, bool inertia, const double r0[3], double force[3], double moment[3]) const;

  VynPick<VynSeg, VynPickOnce_PickPolicy<VynSeg>>* segmentPick_;
  VynObjectPtrArray* includeSegments_;
  VynSwitchVar* includeGravity_;
  VynSwitchVar* includeInertia_;
  VynSwitchVar* cutSystem_;
  VynRefFrameAxis* cutNormal_;
  std::vector<VynSeg*> segments_;
};

template <class Filter>
void VynForceMeasure::SumFrameRows(const double r0[3], double force[3], double moment[3], Filter accepts) const {
  for (const VynForceBase* f : forces_) {
    const double* F = f->GetFrameForces()->GetData()->GetDoubleData();
    const double* Mf = f->GetFrameMoments()->GetData()->GetDoubleData();
    const std::vector<VynRefFrame*>& frames = f->GetDependentFrames();
    for (size_t j = 0; j < frames.size(); ++j) {
      if (!accepts(frames[j])) continue;
      const double* Fj = F + 3 * j;
      double arm[3], turn[3];
      for (int c = 0; c < 3; ++c) arm[c] = frames[j]->GetPosition()[c] - r0[c];
      vec3::Cross(arm, Fj, turn);
      for (int c = 0; c < 3; ++c) {
        force[c] += Fj[c];
        moment[c] += Mf[3 * j + c] + turn[c];
      }
    }
  }
}
