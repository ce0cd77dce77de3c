#pragma once
/// Transforms between reference frames: a point given in the axes of one
/// frame expressed in another frame's (or in global) coordinates, with the
/// frames' current posture. VynFunTransform3DLinRef names its frames in
/// members, VynFunTransform3DLinRef2 also takes them as arguments, and the
/// one global function "transf3D" only as arguments.

#include <cstdint>

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/FnTransform3D.h"

class VynObjectPtrVar;
class VynRefFrame;
class VynSwitchVar;

/// The parts of a map between two frames: the source rotation and
/// position, the target rotation and position; null parts are left out.
/// Rotations are row-major and map frame to global coordinates.
struct AFrameParts {
  const double* R1 = nullptr;
  const double* r1 = nullptr;
  const double* R2 = nullptr;
  const double* r2 = nullptr;
};

/// out = R2ᵀ (R1 in + r1 − r2), each part applied only when present.
void TransformBetweenFrames(double* out, const double* in, const AFrameParts& parts);

/// The same map as matrix p + shift (the matrix row-major).
void ComposeFrameParts(const AFrameParts& parts, double matrix[9], double shift[3]);

/// The frame an object of a frame argument or member stands for: frames
/// give themselves, other objects none.
VynRefFrame* FrameOfObject(VynObject* object);
/// The frame a frame is rigidly attached to: the first frame up the owner
/// chain of a node that is no node; the frame itself otherwise.
VynRefFrame* RootFrameOf(VynRefFrame* frame);

class VynFunTransform3DLinRefBase;

/// T(Arg, Ref): from Ref's frame to the owner's target (global for
/// "transf3D" and VynFunTransform3DLinRef2 without RefTarget).
class VynMonoFunTransform3DLinRefArg1 : public VynMonoFunTransform3D {
 public:
  VynMonoFunTransform3DLinRefArg1(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunTransform3DLinRefArg1() override;

  /// Takes its own frame parts from the arguments, then maps the points.
  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;
  /// The owner's target parts with this signature's source parts.
  virtual AFrameParts CallParts(const AFrameParts& owner) const;
  virtual bool IsTranslationOn() const;
  virtual bool IsRotationOn() const;

 protected:
  /// Sets the parts from the arguments' frames (the target only when
  /// withTarget) and drops those the switches leave out.
  void SetParts(const ADataList& arguments, bool withTarget);

  AFrameParts parts_;
  VynFunTransform3DLinRefBase* owner_ = nullptr;
};

/// T(Arg, Ref, RefTarget): from Ref's frame to RefTarget's (none: global).
class VynMonoFunTransform3DLinRefArg2 : public VynMonoFunTransform3DLinRefArg1 {
 public:
  VynMonoFunTransform3DLinRefArg2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunTransform3DLinRefArg2() override;

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;
  /// This signature's own source and target parts.
  AFrameParts CallParts(const AFrameParts& owner) const override;
};

/// T(Arg, Ref, RefTarget, TranslationOnOff, RotationOnOff).
class VynMonoFunTransform3DLinRefArg4 : public VynMonoFunTransform3DLinRefArg2 {
 public:
  VynMonoFunTransform3DLinRefArg4(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMonoFunTransform3DLinRefArg4() override;

  VynValue* Evaluate(VynFunction* function, AExpression3Gen* call, const ADataList& arguments) override;
  bool IsTranslationOn() const override { return translation_; }
  bool IsRotationOn() const override { return rotation_; }

 private:
  bool translation_ = true;
  bool rotation_ = true;
};

class VynFunTransform3DLinRefBase : public VynFunTransform3D {
  VYN_RUNTIME_CLASS(VynFunTransform3DLinRefBase)
  VynFunTransform3DLinRefBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLinRefBase() override;

  /// Resolves the frames when not resolved, then MapPoint.
  void TransformPoint(double* out, const double* in, VynMonoFunTransform3D* signature) override;
  /// Reads the frames' pose parts again at every call (frames may bind
  /// their buffers to other storage while the model loads), then maps every
  /// point with the parts of the call.
  void TransformPoints(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature) override;
  /// TransformBetweenFrames with the parts of the call.
  void MapPoint(double* out, const double* in, VynMonoFunTransform3D* signature);
  /// The parts a call through the signature maps with: the object's own.
  virtual AFrameParts CallParts(VynMonoFunTransform3D* /*signature*/) const { return parts_; }

  bool OnEvaluationMomentStart(TEvaluationMoment moment) override;
  bool OnEvaluationMoment(TEvaluationMoment moment) override;

  bool IsTranslationOn() const { return translation_; }
  bool IsRotationOn() const { return rotation_; }
  const AFrameParts& GetParts() const { return parts_; }

 protected:
  /// At DesignVar, before the values of the moment: forget the parts; the
  /// member-holding class reads its frames and switches here too.
  virtual void ReadMembers() {}
  /// TransformPoints past the one-vertex path, in a function of its own so
  /// that a mesh's vertex pays for none of its frame and registers.
  void TransformPointList(double* out, const double* in, int64_t n, VynMonoFunTransform3D* signature);
  /// Finds the frames once after the moment hook.
  void Resolve();
  /// The pose parts of the frames found, with the switches applied.
  AFrameParts FindParts() const;
  /// FindParts kept as the object's own parts.
  void ReadParts();

  VynObject* source_ = nullptr;
  VynObject* target_ = nullptr;
  bool translation_ = true;
  bool rotation_ = true;
  /// True: without a target the output is global, not the source's root.
  bool globalTarget_ = false;
  /// True: a call without a signature maps with no parts at all (the point
  /// itself); else with the object's own parts. What CallParts gives for no
  /// signature, known without asking it.
  bool plainCallIsIdentity_ = false;

 private:
  AFrameParts parts_;
  VynRefFrame* sourceFrame_ = nullptr;
  VynRefFrame* targetFrame_ = nullptr;
  bool resolved_ = false;
};

class VynFunTransform3DLinRef : public VynFunTransform3DLinRefBase {
  VYN_RUNTIME_CLASS(VynFunTransform3DLinRef)
  VynFunTransform3DLinRef(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLinRef() override;

  /// At DesignVar: Ref and RefTarget must hang on the same root unless the
  /// output may be global.
  bool ValidateValuesOfMoment(TEvaluationMoment moment) override;
  void AddMemberDependencies(std::vector<VynValue*>& chain, bool counting) override;

 protected:
  void ReadMembers() override;

 private:
  VynObjectPtrVar* ref_;
  VynObjectPtrVar* refTarget_;
  VynSwitchVar* translationOnOff_;
  VynSwitchVar* rotationOnOff_;
};

class VynFunTransform3DLinRef2 : public VynFunTransform3DLinRef {
  VYN_RUNTIME_CLASS(VynFunTransform3DLinRef2)
  VynFunTransform3DLinRef2(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLinRef2() override;

  AFrameParts CallParts(VynMonoFunTransform3D* signature) const override;

 private:
  VynMonoFunTransform3DLinRefArg1* ref2Global_;
  VynMonoFunTransform3DLinRefArg2* ref2RefTarget_;
};

/// The class of the global function "transf3D".
class VynFunTransform3DLinRef4Globals : public VynFunTransform3DLinRefBase {
  VYN_RUNTIME_CLASS(VynFunTransform3DLinRef4Globals)
  VynFunTransform3DLinRef4Globals(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynFunTransform3DLinRef4Globals() override;

  /// Through the frame signatures; the plain signature returns the point.
  AFrameParts CallParts(VynMonoFunTransform3D* signature) const override;

 private:
  VynMonoFunTransform3DLinRefArg1* signatures_[3];
};
