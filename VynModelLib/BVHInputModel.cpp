// The BVH input's stick-figure model: one segment per joint, placed on its
// parent by a linear and a rotational measure, the channels the file does
// not drive held by constraints and the others driven by the joint's
// motion function; and the initial positions from one frame of the data.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "VynModelLib/InputBVHPose.h"
#include "VynModelLib/ModelLibEnums.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynKinDriver.h"
#include "VynModelLib/VynKinEq.h"
#include "VynModelLib/VynKinEqInterPolDriver.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinMeasureOrg.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynVirtualMarkerBVH.h"
#include "VynScript/FileMessages.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/SystemFolder.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnInterpol.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/OperationSettings.h"
#include "VynStd/OutputFolder.h"
#include "math/dataio/BVHReader.h"

namespace {

using AMath::DataIO::CBVHJoint;
using M = AMemberAttributes;

// Gives null both for a missing member and for one that is not a value. Define and DefineEnum
// accept that null, while the direct uses in ConstructModel count on the member being there.
VynValue* ValueOf(const VynFolder* folder, const char* name) {
  VynObject* object = folder->FindMemberByName(ACollectedStr::Get(name));
  return object != nullptr && object->IsValue() ? static_cast<VynValue*>(object) : nullptr;
}

/// Fills value with values (shaped as a vector), defined by the system:
/// the model may not assign it.
void Define(VynValue* value, const std::vector<double>& values) {
  if (!value) return;
  value->GetMemberAttributes().SetInitialisation(M::Denied);
  AData* data = value->GetData();
  // The dimensions change only when the element count differs, so a value that already holds this
  // many elements keeps its own shape instead of being turned into a vector.
  if (data->GetNumberOfElements() != static_cast<int32_t>(values.size())) {
    const int32_t shape[] = {static_cast<int32_t>(values.size()), ADimensions::kTerminator};
    data->SetDimensions(shape);
  }
  // An integer member (a driver's BsplineOrder) takes the whole number.
  const bool whole = data->GetIntData() != nullptr;
  for (size_t i = 0; i < values.size(); ++i) {
    if (whole)
      data->SetInt(static_cast<int32_t>(std::lround(values[i])), static_cast<int32_t>(i));
    else
      data->SetDouble(values[i], static_cast<int32_t>(i));
  }
  value->SetCodeInitialisationKind(4);
}

// Unlike Define, this sets the dimensions on each call and needs an existing value. An empty list
// gives a first dimension of 0, as for a joint whose six channels leave no freedom to constrain.
void DefineInts(VynValue* value, const std::vector<int32_t>& values) {
  value->GetMemberAttributes().SetInitialisation(M::Denied);
  AData* data = value->GetData();
  const int32_t shape[] = {static_cast<int32_t>(values.size()), ADimensions::kTerminator};
  data->SetDimensions(shape);
  for (size_t i = 0; i < values.size(); ++i) data->SetInt(values[i], static_cast<int32_t>(i));
  value->SetCodeInitialisationKind(4);
}

void DefineEnum(VynFolder* folder, const char* name, int32_t state) {
  VynValue* value = ValueOf(folder, name);
  if (!value) return;
  value->GetMemberAttributes().SetInitialisation(M::Denied);
  fnparam::SetEnumValue(value, state);
  value->SetCodeInitialisationKind(4);
}

template <class T>
T* NewModelObject(VynFolder* owner, const char* name) {
  return NewMember<T>(owner, ACollectedStr::Get(name), AMemberAttributes(M::Denied, M::Const, M::Normal));
}

}  // namespace

// Tells whether the joint's position builds on the node at its offset. With up to three channels
// it does so whenever there is a node; with more, the addTranslationsToOffset_ switch decides. The
// root has no node and gets false. ConstructModel picks the reference of the linear measure by the
// same rule, and the two must stay in step, or PoseAtFrame would place segments differently from
// what the measure reads.
bool VynInputBVH::TranslatesFromNode(const BVHJointRecord& record) const {
  return record.node && (record.channels.size() < 4 || addTranslationsToOffset_->IsOn());
}

// Builds the objects of one joint, then calls itself for the children with the new segment as
// their parent. The joint's place in readJoints_ is also its place in records_, so both lists must
// keep the same order. A joint that is not in readJoints_ is skipped together with everything
// below it.
void VynInputBVH::ConstructModel(const CBVHJoint& joint, VynSeg* parent, VynFolder* parentFolder, int32_t colour) {
  const auto found = std::find(readJoints_.begin(), readJoints_.end(), &joint);
  if (found == readJoints_.end()) return;
  BVHJointRecord& record = records_[size_t(found - readJoints_.begin())];
  double scale = 1.0;
  translationScale_->GetData()->GetDouble(scale, 0);
  const std::string name = bvhinput::JointFolderName(joint.name);
  // The node sits on the parent segment at the scaled offset: with a scale of 0.01, an offset of
  // 0, 25, 0 becomes 0, 0.25, 0. The dependency ties sRel to the scale it was computed from.
  const auto addNode = [&] {
    record.parentSegment = parent;
    record.node = NewModelObject<VynRefNode>(parent, name.c_str());
    VynValue* sRel = ValueOf(record.node, "sRel");
    Define(sRel, {scale * joint.offset[0], scale * joint.offset[1], scale * joint.offset[2]});
    sRel->AddDependency(translationScale_);
  };
  // An end site has no channels of its own, so it becomes just a node on its parent. Its record
  // gets no segment, and the later passes tell it from a moving joint by that.
  if (joint.IsEndSite()) {
    if (parent) addNode();
    return;
  }
  auto* folder = NewModelObject<VynFolder>(parentFolder, name.c_str());
  auto* segment = NewModelObject<VynSeg>(folder, "Seg");
  VynValue* mass = ValueOf(segment, "Mass");
  Define(mass, std::vector<double>(size_t(std::max(mass->GetData()->GetNumberOfElements(), 1)), 0.0));
  Define(ValueOf(segment, "Jii"), {0.0, 0.0, 0.0});
  ValueOf(segment, "r0")->AddDependencyAndUpdateSource(updInitialPos_);
  const std::optional<bvhinput::ChannelMap> map = bvhinput::MapChannels(joint.channels);
  if (!map) throw AErrorInFile(GetFileName(), "Wrong format of the channels in the BVH file.", 0, int32_t{5});
  record.dofs = map->dofs;
  std::copy(map->axes, map->axes + 3, record.axes);
  if (parent) addNode();
  auto* globalRef = dynamic_cast<VynRefFrame*>(model_->FindMemberByName(ACollectedStr::Get("GlobalRef")));
  VynRefFrame* base = parent ? static_cast<VynRefFrame*>(parent) : globalRef;
  const bool fromParentOrigin = joint.channels.size() > 3 && !addTranslationsToOffset_->IsOn();
  record.linear = NewModelObject<VynKinLinear>(folder, "Linear");
  AddReferenceMember(record.node && !fromParentOrigin ? static_cast<VynRefFrame*>(record.node) : base, record.linear,
                     false);
  AddReferenceMember(segment, record.linear, false);
  record.orientation = NewModelObject<VynKinRotational>(folder, "Orientation");
  AddReferenceMember(base, record.orientation, false);
  AddReferenceMember(segment, record.orientation, false);
  DefineEnum(record.orientation, "Type", VynKinRotational::RotAxesAngles);
  const char* axisNames[] = {"Axis1", "Axis2", "Axis3"};
  for (int k = 0; k < 3; ++k) {
    VynValue* axis = ValueOf(record.orientation, axisNames[k]);
    axis->GetMemberAttributes().SetInitialisation(M::Denied);
    axis->GetData()->GetEnumData()[0] = VynRefFrameAxis::Table()[map->axes[k]];
    axis->SetCodeInitialisationKind(4);
  }
  Define(ValueOf(record.linear, "Ref"), {0.0});
  auto* constraints = NewModelObject<VynKinEq>(folder, "Constraints");
  record.dof = NewModelObject<VynKinMeasureOrg>(folder, "DOF");
  // Both organizers take the linear measure first and the orientation second, which gives the
  // numbering 0 to 2 for translations and 3 to 5 for rotations that the dofs lists rely on.
  // Swapping the two calls would make the lists select the wrong rows. For a joint with three
  // rotation channels the constraints hold 0, 1 and 2, and DOF carries the rotations in channel
  // order.
  for (VynKinMeasureOrg* organizer : {static_cast<VynKinMeasureOrg*>(constraints), record.dof}) {
    AddReferenceMember(record.linear, organizer, false);
    AddReferenceMember(record.orientation, organizer, false);
  }
  DefineInts(constraints->GetMeasureOrganizer(), bvhinput::FreeDofs(*map));
  DefineInts(record.dof->GetMeasureOrganizer(), map->dofs);
  record.channelValue = dynamic_cast<VynFloat*>(ValueOf(record.dof, "Pos"));
  record.segment = segment;
  ConstructDriver(folder, record);
  const int32_t next = colour + 1 < colourCount_ ? colour + 1 : 0;
  for (const CBVHJoint* child : joint.children) ConstructModel(*child, segment, folder, next);
}

// Needs record.dof, so ConstructModel calls it after the organizers are made. Outside
// compatibility mode the driver just refers to the joint's motion function; in compatibility mode
// it is an interpolation driver with its own table of times and data.
void VynInputBVH::ConstructDriver(VynFolder* folder, BVHJointRecord& record) {
  if (!compatibility_) {
    auto* driver = NewModelObject<VynKinDriver>(folder, "Driver");
    AddReferenceMember(record.dof, driver, false);
    AddReferenceMember(record.motionFunction, driver, false);
    record.driver = driver;
    return;
  }
  auto* driver = NewModelObject<VynKinEqInterPolDriver>(folder, "Driver");
  AddReferenceMember(record.dof, driver, false);
  VynValue* type = ValueOf(driver, "Type");
  type->GetMemberAttributes().SetInitialisation(M::Denied);
  type->GetData()->GetEnumData()[0] = usedInterpolType_;
  type->SetCodeInitialisationKind(4);
  if (usedInterpolType_ == FindGlobalState("Bspline"))
    Define(ValueOf(driver, "BsplineOrder"), {double(usedBsplineOrder_)});
  // The times start at frame 0 of the file; StartTime does not move them.
  std::vector<double> t(frameCount_);
  // With firstFrame_ 10 and a frame time of 0.01, the first entry is 0.10 and the next 0.11, so a
  // shortened range keeps its place on the time axis.
  for (uint64_t k = 0; k < frameCount_; ++k) t[k] = double(firstFrame_ + k) * frameTime_;
  VynValue* times = ValueOf(driver, "T");
  Define(times, t);
  times->GetMemberAttributes().SetInitialisation(M::Denied);
  VynValue* data = ValueOf(driver, "Data");
  // One row per channel with the frames running fastest, the layout PoseAtFrame expects in
  // compatibility mode. Just the shape is set here; the dependencies below tie the numbers to
  // filteredMotion and to the data update.
  const int32_t shape[] = {static_cast<int32_t>(record.channels.size()), static_cast<int32_t>(frameCount_),
                           ADimensions::kTerminator};
  data->GetData()->SetDimensions(shape);
  data->GetMemberAttributes().SetInitialisation(M::Denied);
  data->AddDependency(record.filteredMotion);
  data->AddDependencyAndUpdateSource(GetUpdData());
  record.driver = driver;
}

// Sets r0 and Axes0 of the segments from a single frame of the filtered motion. Raising the
// counter in updInitialPos_ changes the value that ConstructModel made the r0 values depend on. A
// frame number outside the read range is reported and replaced by the nearest end of the range.
void VynInputBVH::UpdateInitialPositions() {
  int32_t count = 0;
  updInitialPos_->GetData()->GetInt(count, 0);
  updInitialPos_->GetData()->SetInt(count + 1, 0);
  const int64_t requested = IntOf64(initialPosFrameNo_);
  uint64_t f = uint64_t(std::max<int64_t>(requested, 0));
  // The test uses the signed number, so a negative request lands here. With frames 10 to 50 read,
  // a request for 60 gives f = 50 and k = 40, since k counts from the first frame read.
  if (requested < int64_t(firstFrame_)) {
    VynErrorInObject_IncompleteCppCodedError(
        initialPosFrameNo_,
        "The frame number for initial positioning is lower than the start-frame. First frame is used.", 3)
        .Report();
    f = firstFrame_;
  } else if (f > lastFrame_) {
    VynErrorInObject_IncompleteCppCodedError(
        initialPosFrameNo_,
        "The frame number for initial positioning is larger than the end-frame. Last frame is used.", 3)
        .Report();
    f = lastFrame_;
  }
  const uint64_t k = f - firstFrame_;
  auto* globalRef = dynamic_cast<VynRefFrame*>(model_->FindMemberByName(ACollectedStr::Get("GlobalRef")));
  // A child's pose is built on its parent's r0 and Axes0 as written earlier in this same loop, so
  // records_ must list a parent before its children.
  for (const BVHJointRecord& record : records_) {
    if (!record.segment || !record.filteredMotion) continue;
    bvhinput::Pose parent;
    if (record.parentSegment) {
      const double* r0 = ValueOf(record.parentSegment, "r0")->GetData()->GetDoubleData();
      const double* axes0 = ValueOf(record.parentSegment, "Axes0")->GetData()->GetDoubleData();
      std::copy_n(r0, 3, parent.position);
      std::copy_n(axes0, 9, parent.orientation);
    } else if (globalRef) {
      std::copy_n(globalRef->GetPosition(), 3, parent.position);
      std::copy_n(globalRef->GetAxes(), 9, parent.orientation);
    }
    const bvhinput::Pose pose = PoseAtFrame(record, parent, k, record.filteredMotion);
    Define(ValueOf(record.segment, "r0"), std::vector<double>(pose.position, pose.position + 3));
    VynValue* axes0 = ValueOf(record.segment, "Axes0");
    for (int j = 0; j < 9; ++j) axes0->GetData()->SetDouble(pose.orientation[j], j);
    axes0->SetCodeInitialisationKind(4);
  }
}

void VynInputBVH::CreateMarkersFromNames() {
  AData* names = markerNames_->GetData();
  std::set<std::string> seen;
  for (int32_t i = 0; i < names->GetNumberOfElements(); ++i) {
    const char* text = nullptr;
    if (names->GetString(text, i) != 0 || !text) continue;
    // The first marker of a name is kept and later ones are reported and skipped: A, B, A yields
    // two markers and one message. Entries that cannot be read as text are passed over without a
    // message.
    if (!seen.insert(text).second) {
      VynErrorInObject_IncompleteCppCodedError(markerNames_,
                                               "Dublicate marker names found. All marker names must be unique.", 3)
          .Report();
      continue;
    }
    auto* marker = NewMember<VynVirtualMarkerBVH>(
        markers_, ACollectedStr::Get(text),
        AMemberAttributes(AMemberAttributes::Denied, AMemberAttributes::Const, AMemberAttributes::Normal));
    // The model text cannot give a generated marker its frame, so its
    // pointer may stay unset; the marker then gets no positions.
    marker->GetRefFramePtr()->GetMemberAttributes().SetInitialisation(AMemberAttributes::Optional);
  }
}
