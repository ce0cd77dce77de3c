#pragma once
/// The muscles that differ in their path: `VynGeneralMuscle` along a
/// one-dimensional measure of the model's choice with a selectable force
/// direction, and `VynMuscleViaPoint` (also named `VynViaPointMuscle`)
/// along a via-point line through its frames. `VynMuscleViaPointBase` is
/// the base of every muscle whose path runs through frames, with the
/// drawing of the muscle. `VynMuscleShortestPath` (also named
/// `VynShortestPathMuscle`) follows a wrapping line through its frames and
/// over its surfaces. `VynMuscleSheet` runs along one string of the wrapping
/// sheet among its members.

#include <cstdint>
#include <unordered_set>

#include "VynModelLib/VynMuscle.h"

class VynKinPLine;
class VynKinSPLine;
class VynKinSPSheet;
class VynIntVar;
class VynSurface;
class VynKinMeasureUsr;
class VynRefFrame;

/// A force's own via-point line, created as its member name: its frames
/// are the force's frames, and it is the force's one component.
VynKinPLine* NewViaPointLine(VynKinMeasureUsr* force, const char* name, TObjectAppearanceState appearance);
/// The picked frames as references in the line, in pick order, repeats
/// kept; then the line configured.
void HandFramesToLine(VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* pick, VynKinPLine* line);

class VynGeneralMuscle : public VynMuscle {
  VYN_RUNTIME_CLASS(VynGeneralMuscle)

  VynGeneralMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynGeneralMuscle() override;

  /// The muscle's set-up, then the direction from ForceDirection truncated
  /// towards zero (0 counts as positive).
  void AfterLoad() override;

 private:
  VynVar* forceDirection_;
};

class VynMuscleViaPointBase : public VynMuscle {
  VYN_RUNTIME_CLASS(VynMuscleViaPointBase)

  VynMuscleViaPointBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleViaPointBase() override;

  void CollectDependencies(std::unordered_set<VynObject*>& objects) const override;
  /// The muscle's set-up, then the drawing's default visibility.
  void AfterLoad() override;

  VynObject* GetMuscleDrawing() const { return viewMuscle_; }

 protected:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* GetFramePick() const { return framePick_; }

 private:
  VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* framePick_;
  VynObject* viewMuscle_;
};

class VynMuscleViaPoint : public VynMuscleViaPointBase {
  VYN_RUNTIME_CLASS(VynMuscleViaPoint)

  VynMuscleViaPoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleViaPoint() override;

  /// The frames handed to Line, then the base set-up.
  void AfterLoad() override;

  VynKinPLine* GetLine() const { return line_; }

 private:
  VynKinPLine* line_;
};

class VynViaPointMuscle : public VynMuscleViaPoint {
  VYN_RUNTIME_CLASS(VynViaPointMuscle)
  using VynMuscleViaPoint::VynMuscleViaPoint;
  ~VynViaPointMuscle() override;
};

class VynMuscleShortestPath : public VynMuscleViaPointBase {
  VYN_RUNTIME_CLASS(VynMuscleShortestPath)

  VynMuscleShortestPath(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleShortestPath() override;

  /// The frames (repeats kept) and the surfaces (each once) handed to
  /// SPLine, then the base set-up.
  void AfterLoad() override;

  VynKinSPLine* GetSPLine() const { return line_; }

 private:
  VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>* surfacePick_;
  VynKinSPLine* line_;
};

class VynShortestPathMuscle : public VynMuscleShortestPath {
  VYN_RUNTIME_CLASS(VynShortestPathMuscle)
  using VynMuscleShortestPath::VynMuscleShortestPath;
  ~VynShortestPathMuscle() override;
};

class VynMuscleSheet : public VynMuscleViaPointBase {
  VYN_RUNTIME_CLASS(VynMuscleSheet)

  VynMuscleSheet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynMuscleSheet() override;

  /// The sheet configured and its string SheetIndex made the muscle's one
  /// component, then the base set-up.
  void AfterLoad() override;

  VynKinSPSheet* GetSheet() const { return sheet_; }

 private:
  VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>* surfacePick_;
  VynPick<VynKinSPSheet, VynPick_PickPolicy<VynKinSPSheet>>* sheetPick_;
  VynIntVar* sheetIndex_;
  VynKinSPSheet* sheet_ = nullptr;
};
