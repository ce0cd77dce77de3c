#pragma once
/// Kinematic measures: named vector functions of the model's coordinates
/// with a value, a velocity and an acceleration per component, and their
/// Jacobians. A frame Jacobian row holds the derivatives of one component's
/// velocity with respect to a frame's global rDot (3 numbers) and global
/// omega (3 numbers), stored as [dependent frame][component][6]; a segment
/// Jacobian holds nDim rows of 6 numbers over the segment's velocity
/// coordinates (rDot global, omega in segment axes).

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "VynModelLib/VynMechObject.h"

class AVynUpdateEngine;
class VynFloat;
class VynIntArray;
class VynIntVar;
class VynKinMeasure;
class VynKinMeasureBase;
class VynObjectPtrArray;
class VynRefFrame;
class VynSeg;
class VynVector;

/// How a unit generalised force along each component of a measure acts at
/// one reference frame: row k of the force and moment tables (global).
struct AForceAtPointMeasure {
  AForceAtPointMeasure(int32_t count, VynKinMeasureBase* measure, VynRefFrame* base, VynRefFrame* frame);
  virtual ~AForceAtPointMeasure();

  int32_t componentCount;
  std::vector<double> force;
  std::vector<double> moment;
  double point[3] = {0.0, 0.0, 0.0};
  VynKinMeasureBase* measure;
  VynRefFrame* base;
  VynRefFrame* frame;
};

class VynKinMeasureBase : public VynMechObject {
  VYN_RUNTIME_CLASS(VynKinMeasureBase)
  // Carries its sub-measures' force records through their velocities.
  friend class VynKinMeasureCombBase;

  VynKinMeasureBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasureBase() override;

  // ---- Owners that fill the measure themselves ----

  /// Claims RefFrames for the owner; the frame is not stored.
  void AddRefFrame(VynRefFrame* frame);
  void SetRefFrameCount(int32_t count);
  void SetRefFrame(VynRefFrame* frame, int32_t index);
  /// Appends the frame unless it is already a dependent frame.
  void AddDependentFrame(VynRefFrame* frame);
  void AddDependentFramesOf(const VynKinMeasureBase* measure);
  /// Claims KinMeasureArr and KinMeasureIndexArr for the owner and makes
  /// KinMeasureArr depend on the measure; it does not add an entry.
  void AddKinMeasure(VynKinMeasureBase* measure);
  /// As AddKinMeasure, with any object as the input KinMeasureArr depends
  /// on (another measure's entries, for instance).
  void AddKinMeasureInput(VynObject* input);
  /// The target receives this measure's frames (mode 1), surfaces (mode 2)
  /// or both (mode 3) whenever RefFrames is evaluated; its RefFrames (and
  /// Surfaces) are claimed for the owner and depend on this measure's.
  void AddSharedFrameTarget(VynKinMeasureBase* target, int32_t mode);
  /// Both entry arrays become n entries long.
  void SetKinMeasureCount(int32_t count);
  /// Entry i selects the component of the measure.
  void SetKinMeasure(VynKinMeasureBase* measure, int32_t component, int32_t index);
  /// Entry i's measure; none beyond the entries or for an entry that is no
  /// measure.
  VynKinMeasure* GetKinMeasure(int32_t index) const;
  int32_t GetEntryCount() const { return entryCount_; }
  bool AreEntriesSetByOwner() const { return entriesSetByOwner_; }

  /// The mechanical object's parents, then the frames of RefFrames.
  void UpdateConfig() override;
  /// Empties the dependent frames and sizes the scratch velocities.
  void AfterLoad() override;
  /// The segments and the dependent frames, one complete name a line under
  /// "Segments:" and "Reference Frames:", then the configuration
  /// dependencies.
  void WriteSystemDescription(std::ostream& os) const override;
  /// A composite linked to the measure, holding the measure's own drawing
  /// node (hidden until a view asks for it) and its member folders' nodes.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  /// The measure's own node and its member folders': every measure has a
  /// node, also one without drawings.
  uint32_t CountSceneNodes() const override;

  // ---- The measure interface ----

  virtual void CollectRefFramesAndSurfaces();
  virtual void CollectKinMeasures() {}
  virtual void ComputeDimension();
  /// The measure's own level from the current inputs, walks off.
  virtual void EvaluatePos();
  virtual void EvaluateVel();
  virtual void EvaluateAcc();
  virtual void EvaluateFrameJacobians();
  virtual void EvaluateSegmentJacobians();
  virtual void SetUpBuffers();
  virtual void SetUpJacobianLayout();
  virtual bool HasVel() const { return true; }
  virtual bool HasAcc() const { return true; }
  virtual void GetPos(double* out) const;
  virtual void GetVel(double* out) const;
  virtual void GetAcc(double* out) const;
  /// Row k of the segment's Jacobian to out + k·stride; zeros for a segment
  /// the measure does not depend on.
  virtual void GetSegmentJacobian(const VynSeg* segment, double* out, int32_t stride) const;
  /// The segment's Jacobian rows as GetSegmentJacobian copies them (nDim
  /// rows of 6 numbers, row after row), or none for a segment the measure
  /// does not depend on. Valid until the measure's layout is set up again.
  const double* FindSegmentJacobianRows(const VynSeg* segment) const;
  /// Start fetching what FindSegmentJacobianRows reads: the measure's
  /// line of buffers first, their blocks once that line has come.
  void PrefetchSegmentBuffers() const { __builtin_prefetch(&jacobians_); }
  void PrefetchSegmentJacobianRows() const {
    __builtin_prefetch(segmentWalk_.data());
    __builtin_prefetch(segmentJacobians_.data());
  }
  virtual int32_t GetSourceCount() const { return 0; }
  virtual VynKinMeasureBase* GetSource(int32_t) const { return nullptr; }
  virtual void CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out, const VynRefFrame* base);

  int32_t GetDim() const { return dim_; }
  int32_t GetFrameCount() const { return static_cast<int32_t>(dependentFrames_.size()); }
  const std::vector<VynRefFrame*>& GetDependentFrames() const { return dependentFrames_; }
  const std::vector<VynSeg*>& GetSegments() const { return segments_; }
  /// The frame Jacobians, [frame][component][6].
  const double* GetFrameJacobians() const { return jacobians_; }
  VynObjectPtrArray* GetRefFramesMember() const { return refFrames_; }
  VynObjectPtrArray* GetKinMeasureArr() const { return kinMeasureArr_; }
  VynIntArray* GetKinMeasureIndexArr() const { return kinMeasureIndexArr_; }
  VynIntVar* GetDimValue() const { return nDim_; }
  /// The value buffers the update levels write.
  const double* PosBuffer() const { return pos_; }
  const double* VelBuffer() const { return vel_; }
  const double* AccBuffer() const { return acc_; }
  bool IsVisited() const { return visited_; }
  void SetVisited(bool visited) { visited_ = visited; }

  /// Registers the measure's sub-measures first, then the measure, each once
  /// per pass (the visited flag).
  static void MarkMeasureTree(VynKinMeasureBase* measure, AVynUpdateEngine& engine,
                              void (VynKinMeasureBase::*callback)());

 protected:
  /// Makes a measure's own drawing node under its composite; the drawing
  /// library installs these.
  using AOwnDrawNodeMaker = asg::ASGCompositeObject* (*)(VynKinMeasureBase& measure, asg::ASGContainer* container,
                                                         asg::ASGCompositeObject* parent, bool groupFlag);
  /// A composite linked to the measure and kept as its node, holding the
  /// drawing node make gives (nothing when make is none: a program without
  /// the drawing library) and then its member folders' nodes.
  asg::ASGCompositeObject* CreateDrawnSceneNode(AOwnDrawNodeMaker make, asg::ASGContainer* container,
                                                asg::ASGCompositeObject* parent, bool flag);
  /// The frames of RefFrames, in order, none skipped.
  std::vector<VynRefFrame*> ReadRefFrames() const;
  /// nDim and the dimension the buffers are sized by.
  void SetDim(int32_t dim);
  /// From the next layout on, the segment rows take each frame's position
  /// as the last RefreshKeptFramePositions found it, kept beside the rows,
  /// instead of reading it from the frame: for a measure whose every
  /// position update ends in that refresh. The frames lie apart in memory,
  /// and a force step passes through hundreds of measures.
  void KeepFramePositions() { keepsFramePositions_ = true; }
  /// The kept positions from the frames (nothing without kept positions).
  void RefreshKeptFramePositions();
  double* MutableFrameJacobians() { return jacobians_; }
  VynIntVar* GetDimMember() const { return nDim_; }
  /// Where EvaluatePos to EvaluateFrameJacobians put the gathered entry
  /// values; a destination left none becomes the own buffer or the
  /// Jacobians data at the layout. Another destination makes the measure
  /// compute its own level and its frame Jacobians by the chain rule.
  void SetGatherDestinations(double* pos, double* vel, double* acc, const double* jacobians);
  /// The values behind the entries' pointers of one level (0 position,
  /// 1 velocity, 2 acceleration) into the own buffer of that level.
  void GatherEntries(int level);
  /// Up to this many components a measure keeps the values of each level
  /// in the object itself (KeepValuesInObject).
  static constexpr int32_t kValuesInObject = 8;
  /// Moves the elements of the level's value member (nDim plain doubles)
  /// into the object's room for that level and answers where they are; a
  /// larger measure, or a member of another shape, keeps its own elements,
  /// which are answered. Call again whenever nDim changed.
  double* KeepValuesInObject(VynFloat* member, int level);
  /// Points the gathers back at the entry vectors wherever they read the
  /// copies kept behind the values in the object: before the values are
  /// resized, which may overwrite those.
  void ForgetEntryCopies();

  double* pos_ = nullptr;
  double* vel_ = nullptr;
  double* acc_ = nullptr;
  int32_t dim_ = 0;

 private:
  // What GatherEntries reads, held beside the buffers it writes: read
  // through the entry lists' own headers, far down the object, a gather
  // began with two more cache misses, and a chain of 100 joints no longer
  // kept its sweeps in the second-level cache.
  int32_t entryCount_ = 0;
  /// entryPos_, entryVel_ and entryAcc_'s elements, by level, or their
  /// copies in levels_.
  const double* const* entryFrom_[3] = {nullptr, nullptr, nullptr};
  // Per level, a small measure's values and then the entry pointers its
  // gather reads, on one or two cache lines of the object: in heap blocks
  // of their own, the values and the pointer lists cost a chain of 100
  // joints two cache misses per gather and level.
  static constexpr size_t kLevelBytes = 128;
  alignas(64) std::byte levels_[3][kLevelBytes];
  double* LevelValues(int level) { return reinterpret_cast<double*>(levels_[level]); }

 protected:
  std::vector<double> scratch_;

 private:
  void WriteRefFrameArr();
  void ShareFramesWithTargets();
  void SetUpEntryPointers();
  void EvaluateChainRuleJacobians();

  VynObjectPtrArray* refFrames_;
  VynObjectPtrArray* surfaces_;
  VynObjectPtrArray* kinMeasureArr_;
  VynIntArray* kinMeasureIndexArr_;
  VynIntVar* nDim_;
  VynFolder* refFrameOutput_;
  VynObjectPtrArray* refFrameArr_;
  VynFloat* jacobiansMember_;
  bool framesSetByOwner_ = false;
  std::vector<std::pair<VynKinMeasureBase*, int32_t>> sharedFrameTargets_;
  bool entriesSetByOwner_ = false;
  double* gatherPos_ = nullptr;
  double* gatherVel_ = nullptr;
  double* gatherAcc_ = nullptr;
  const double* gatherJacobians_ = nullptr;
  std::vector<const double*> entryPos_;
  std::vector<double*> entryVel_;
  std::vector<const double*> entryAcc_;
  /// [dependent frame][entry]: the sub-measure's row, none when it does not
  /// depend on the frame.
  std::vector<std::vector<const double*>> entryRows_;
  /// [entry]: the dependent frames whose row the entry's measure has, with
  /// that row; what the chain rule walks.
  std::vector<std::vector<std::pair<size_t, const double*>>> entryFrames_;
  std::vector<double> entrySaved_;
  bool visited_ = false;
  /// What EvaluateSegmentJacobians walks, in one block, a step per frame
  /// on a segment, segment after segment: the segment, the frame's position,
  /// the frame's index among the dependent frames and the segment's place in
  /// segments_. Read through the frames and three lists instead, a muscle's
  /// rows cost about four more cache misses a step.
  struct AWalkStep {
    const VynSeg* segment;
    const double* position;
    uint32_t frame;
    uint32_t place;
  };
  // What EvaluateFrameJacobians writes and what EvaluateSegmentJacobians and
  // FindSegmentJacobianRows read, on one cache line: a step passes through
  // hundreds of measures, and a via-point muscle's frame rows and segment
  // rows each cost a cache miss more with these fields on two lines.
  alignas(64) double* jacobians_ = nullptr;
  std::vector<AWalkStep> segmentWalk_;
  /// Each segment's nDim rows of 6, segment after segment, and where the
  /// frames' positions are kept, then each walk step's three.
  std::vector<double> segmentJacobians_;
  uint32_t keptPositions_ = 0;
  bool keepsFramePositions_ = false;
  std::vector<VynSeg*> segments_;
  std::vector<VynRefFrame*> dependentFrames_;
  std::unordered_map<const VynRefFrame*, size_t> frameIndex_;
  std::unordered_map<const VynSeg*, size_t> segmentIndex_;
};

class VynKinMeasure : public VynKinMeasureBase {
  VYN_RUNTIME_CLASS(VynKinMeasure)

  VynKinMeasure(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynKinMeasure() override;

  /// Pos, Vel and Acc of nDim zeros, bound as the value buffers.
  void SetUpBuffers() override;
  void ResetUpdateStamps() override;
  void UpdateOutput() override;
  /// The plain folder's node: these measures are drawn by their drawings.
  asg::ASGCompositeObject* CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                           bool flag) override;
  virtual void StoreApproxPos() {}
  virtual void ClearApproxPos() {}
  virtual void SetApproxPos(double, int32_t) {}

  VynObject* GetDrawing() const { return viewKinMeasure_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynVector* posMember_;
  VynVector* velMember_;
  VynVector* accMember_;
  VynObject* viewKinMeasure_;
};

class VynKinMeasureReal : public VynKinMeasure {
  VYN_RUNTIME_CLASS(VynKinMeasureReal)

  using VynKinMeasure::VynKinMeasure;
  ~VynKinMeasureReal() override;

  /// Always the measure's own update, walks off.
  void EvaluatePos() override;
  void EvaluateVel() override;
  void EvaluateAcc() override;
  /// Unit steps on each dependent frame's rDot and omega: the velocity is
  /// linear in them at a fixed pose, so a step of 1 gives the exact row.
  void EvaluateFrameJacobians() override;
  void CollectForceAtPoint(std::vector<std::unique_ptr<AForceAtPointMeasure>>& out, const VynRefFrame* base) override;
  void StoreApproxPos() override;
  void ClearApproxPos() override;
  void SetApproxPos(double value, int32_t index) override;

 protected:
  /// Creates the approximate-position buffer of nDim zeros when missing.
  void EnsureApproxPos();
  const double* GetApproxPos() const { return approx_.empty() ? nullptr : approx_.data(); }

 private:
  std::vector<double> approx_;
};
