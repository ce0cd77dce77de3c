// The general, via-point and wrapping muscles, and the via-point line the
// via-point muscle shares with the via-point ligament.
#include "VynModelLib/VynMusclePath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynModelLib/VynKinPLine.h"
#include "VynModelLib/VynKinSPLine.h"
#include "VynModelLib/VynKinSPSheet.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"

// Sets up muscles whose paths are a via-point line, a wrapping line or one string of a sheet, and
// the force direction of a muscle that takes any one-dimensional measure. Constructors create the
// members and picks; the work that depends on the loaded model waits for AfterLoad. There a path
// class refreshes its picks, hands frames and surfaces to its measure or looks up its sheet,
// configures that measure, and then calls the base AfterLoad. That order matters because the
// shared base refuses a muscle whose measure slot 0 is still empty.
VYN_IMPLEMENT_CLASS(VynGeneralMuscle)
VYN_IMPLEMENT_CLASS(VynMuscleViaPointBase)
VYN_IMPLEMENT_CLASS(VynMuscleViaPoint)
VYN_IMPLEMENT_CLASS(VynViaPointMuscle)
VYN_IMPLEMENT_CLASS(VynMuscleShortestPath)
VYN_IMPLEMENT_CLASS(VynShortestPathMuscle)
VYN_IMPLEMENT_CLASS(VynMuscleSheet)

namespace {

using M = AMemberAttributes;

// A path class whose measure comes with a later part of the system leaves
// the slot empty; the force's set-up would read through it.
constexpr const char* kNoPath = "The path measure of this muscle class is not available";

}  // namespace

// The force gets exactly one component: component 0 of the line, placed in slot 0. The caller
// keeps the returned pointer so that its AfterLoad can pass the line to HandFramesToLine, since
// the line has no frames of its own yet.
VynKinPLine* NewViaPointLine(VynKinMeasureUsr* force, const char* name, TObjectAppearanceState appearance) {
  auto* line = NewMember<VynKinPLine>({force, name, M::Denied, M::Const, appearance});
  force->AddSharedFrameTarget(line, 1);
  force->AddKinMeasure(line);
  force->SetKinMeasureCount(1);
  force->SetKinMeasure(line, 0, 0);
  return line;
}

// The pick is refreshed first because its size and entries are read straight afterwards. Configure
// comes last so that it runs with all the frame references in place. Picked frames F1, F2, F1 give
// three references, as a path may return to a frame.
void HandFramesToLine(VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>* pick, VynKinPLine* line) {
  pick->Refresh();
  for (size_t i = 0; i < pick->Size(); ++i) AddReferenceMember(pick->GetAt(i), line, true);
  VynConfigFolder::Configure(line);
}

// ---- VynGeneralMuscle ----

VynGeneralMuscle::VynGeneralMuscle(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscle(owner, name, std::move(attributes)) {
  // The default of -1 matches the starting value of the local variable in AfterLoad, so both
  // places must change together.
  forceDirection_ = NewVarMember({this, "ForceDirection", M::Optional, M::Const, M::Detailed});
  forceDirection_->SetAllElements(-1.0);
}

VynGeneralMuscle::~VynGeneralMuscle() = default;

// Examples of the conversion: -1.7 becomes -1, while -0.5 truncates to zero and so counts as
// positive. NaN is turned into 0 first, because std::clamp would pass it on and its conversion to
// an integer is undefined. A value such as 1e12 is held at 1e9, which fits in 32 bits.
void VynGeneralMuscle::AfterLoad() {
  VynMuscle::AfterLoad();
  double direction = -1.0;
  forceDirection_->GetData()->GetDouble(direction, 0);
  // Only the sign is used; the clamp keeps the conversion defined.
  const double truncated = std::isnan(direction) ? 0.0 : std::clamp(std::trunc(direction), -1e9, 1e9);
  SetDirection(static_cast<int32_t>(truncated));
}

// ---- VynMuscleViaPointBase ----

VynMuscleViaPointBase::VynMuscleViaPointBase(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscle(owner, name, std::move(attributes)),
      framePick_(new VynPick<VynRefFrame, VynPick_PickPolicy<VynRefFrame>>(this)) {
  viewMuscle_ = NewMember<VynDrawMuscle>({this, "viewMuscle", M::Optional, M::Const, M::Detailed});
  // A muscle of this family does not take a measure among its declared members; its path comes
  // from frames instead, so the expected classes are exchanged.
  GetExpectedMembers().Remove(VynKinMeasure::RuntimeClass());
  GetExpectedMembers().Add(VynRefFrame::RuntimeClass(), 2, 0, 0);
  // Slot 0 is reserved but left null here. A derived class has to fill it with SetKinMeasure, in
  // its constructor or in its AfterLoad before calling the base one.
  AddKinMeasure(nullptr);
  SetKinMeasureCount(1);
  // The drawing starts hidden, and AfterLoad settles whether it is shown by default.
  VynRefFrame::HideDrawing(viewMuscle_);
  MarkDefaultDrawing(viewMuscle_);
}

VynMuscleViaPointBase::~VynMuscleViaPointBase() = default;

// The drawing is added to what the muscle already reports. The set takes care of duplicates if it
// is in there already.
void VynMuscleViaPointBase::CollectDependencies(std::unordered_set<VynObject*>& objects) const {
  VynMuscle::CollectDependencies(objects);
  objects.insert(viewMuscle_);
}

void VynMuscleViaPointBase::AfterLoad() {
  // This test has to precede VynMuscle::AfterLoad, which would otherwise start its set-up on an
  // empty slot.
  if (GetKinMeasure(0) == nullptr) VynErrorInObject_IncompleteCppCodedError(this, kNoPath, 5).Raise();
  VynMuscle::AfterLoad();
  VynRefFrame::ShowDefaultDrawingOf(this, viewMuscle_, "VynMuscleOnOff");
}

// ---- VynMuscleViaPoint ----

VynMuscleViaPoint::VynMuscleViaPoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleViaPointBase(owner, name, std::move(attributes)) {
  // The line replaces the empty slot 0 left by the base constructor, so the base check in
  // AfterLoad passes for this class.
  line_ = NewViaPointLine(this, "Line", M::Detailed);
}

VynMuscleViaPoint::~VynMuscleViaPoint() = default;

// The line must have its frames and be configured before the base set-up starts to use it as the
// muscle's path.
void VynMuscleViaPoint::AfterLoad() {
  HandFramesToLine(GetFramePick(), line_);
  VynMuscleViaPointBase::AfterLoad();
}

VynViaPointMuscle::~VynViaPointMuscle() = default;

// ---- VynMuscleShortestPath ----

VynMuscleShortestPath::VynMuscleShortestPath(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleViaPointBase(owner, name, std::move(attributes)),
      surfacePick_(new VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>(this)) {
  GetExpectedMembers().Add(VynSurface::RuntimeClass(), 0, 0, 0);
  line_ = NewMember<VynKinSPLine>({this, "SPLine", M::Denied, M::Const, M::Detailed});
  AddSharedFrameTarget(line_, 3);
  AddKinMeasure(line_);
  SetKinMeasureCount(1);
  // Component 0 of the wrapping line takes over slot 0, which the base constructor left null.
  SetKinMeasure(line_, 0, 0);
}

VynMuscleShortestPath::~VynMuscleShortestPath() = default;

// Frames go in first, then surfaces, and the line is configured once both are complete. The base
// set-up follows because it works on the finished path.
void VynMuscleShortestPath::AfterLoad() {
  auto* frames = GetFramePick();
  frames->Refresh();
  for (size_t i = 0; i < frames->Size(); ++i) AddReferenceMember(frames->GetAt(i), line_, true);
  surfacePick_->Refresh();
  // The set only answers whether a surface was handed over before; the loop still runs in pick
  // order. Picks A, B, A therefore give the references A, B.
  std::unordered_set<VynSurface*> handed;
  for (size_t i = 0; i < surfacePick_->Size(); ++i)
    if (handed.insert(surfacePick_->GetAt(i)).second) AddReferenceMember(surfacePick_->GetAt(i), line_, true);
  VynConfigFolder::Configure(line_);
  VynMuscleViaPointBase::AfterLoad();
}

VynShortestPathMuscle::~VynShortestPathMuscle() = default;

// ---- VynMuscleSheet ----

VynMuscleSheet::VynMuscleSheet(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynMuscleViaPointBase(owner, name, std::move(attributes)),
      surfacePick_(new VynPick<VynSurface, VynPick_PickPolicy<VynSurface>>(this)),
      sheetPick_(new VynPick<VynKinSPSheet, VynPick_PickPolicy<VynKinSPSheet>>(this)) {
  sheetIndex_ = NewIntVarMember({this, "SheetIndex", M::Optional, M::Const, M::Detailed});
  sheetIndex_->GetData()->SetInt(0, 0);
  // The path is the sheet's: frames and surfaces declared here only draw a
  // warning.
  GetExpectedMembers().Remove(VynRefFrame::RuntimeClass());
  GetExpectedMembers().Add(VynKinSPSheet::RuntimeClass(), 1, 1, 0);
  // Both the frames and the measure array depend on which string is chosen, so they are made
  // dependent on SheetIndex.
  GetRefFramesMember()->AddDependency(sheetIndex_);
  GetKinMeasureArr()->AddDependency(sheetIndex_);
}

VynMuscleSheet::~VynMuscleSheet() = default;

// Unlike the line muscles, this one fills its measure slot here rather than in the constructor,
// because the sheet is known only after the pick. Each early step serves a later one: the sheet is
// configured before its frames, surfaces and string count are read, and the slot is set before the
// base set-up tests it.
void VynMuscleSheet::AfterLoad() {
  sheetPick_->Refresh();
  sheet_ = sheetPick_->Size() > 0 ? sheetPick_->GetAt(0) : nullptr;
  // Without a sheet nothing here fills slot 0, so the base call ends in its error about the
  // unavailable path. If several sheets are picked, the first is used.
  if (sheet_ == nullptr) {
    VynMuscleViaPointBase::AfterLoad();
    return;
  }
  VynConfigFolder::Configure(sheet_);
  auto* frames = GetFramePick();
  frames->Refresh();
  const std::vector<VynRefFrame*>& sheetFrames = sheet_->GetFrames();
  char text[160];
  // A frame that the sheet also lists passes silently. Any other is reported with its zero-based
  // position in the pick, and loading goes on, since it does not alter the path.
  for (size_t i = 0; i < frames->Size(); ++i) {
    if (std::find(sheetFrames.begin(), sheetFrames.end(), frames->GetAt(i)) != sheetFrames.end()) continue;
    std::snprintf(text, sizeof text,
                  "VynRefFrame no %zu not declared in measure VynKinSPSheet. Declaration does not have any effect", i);
    VynErrorInObject_IncompleteCppCodedError(this, text, 3).Report();
  }
  surfacePick_->Refresh();
  const std::vector<VynSurface*>& sheetSurfaces = sheet_->GetSurfaces();
  for (size_t i = 0; i < surfacePick_->Size(); ++i) {
    if (std::find(sheetSurfaces.begin(), sheetSurfaces.end(), surfacePick_->GetAt(i)) != sheetSurfaces.end()) continue;
    std::snprintf(text, sizeof text,
                  "Surface no %zu not declared in measure VynKinSPSheet. Declaration does not have any effect", i);
    VynErrorInObject_IncompleteCppCodedError(this, text, 3).Report();
  }
  int32_t index = 0;
  sheetIndex_->GetData()->GetInt(index, 0);
  const int strings = sheet_->GetStringCount();
  // Any other string number would read past the sheet's values.
  if (index < 0 || index >= strings) {
    const std::string message = "SheetIndex " + std::to_string(index) + " is not a string of the sheet (0 to " +
                                std::to_string(strings - 1) + ").";
    VynErrorInObject_IncompleteCppCodedError(this, message.c_str(), 5).Raise();
  }
  // The string number selects the component of the sheet, and the last argument is the muscle's
  // own slot. With 4 strings, 0 to 3 reach this line and 4 is refused above; a sheet without
  // strings refuses every index.
  SetKinMeasure(sheet_, index, 0);
  VynMuscleViaPointBase::AfterLoad();
}
