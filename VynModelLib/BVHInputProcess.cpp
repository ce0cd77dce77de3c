// The BVH input's stick-figure model put to work on the data: posed frame by
// frame from the imported motion, it measures the joint angles again, each
// the solution nearest the previous frame's, so that the drivers follow
// continuous angles; and it gives the virtual markers their positions.
#include <algorithm>
#include <string>
#include <vector>

#include "VynModelLib/InputBVHPose.h"
#include "VynModelLib/VynInputBVH.h"
#include "VynModelLib/VynKinLinear.h"
#include "VynModelLib/VynKinMeasureOrg.h"
#include "VynModelLib/VynKinRotational.h"
#include "VynModelLib/VynRefFrame.h"
#include "VynModelLib/VynSeg.h"
#include "VynModelLib/VynVirtualMarkerBVH.h"
#include "VynScript/ConfigFolder.h"
#include "VynScript/ObjectMessages.h"
#include "VynScript/ObjectPtrValue.h"
#include "VynScript/Parser/ObjectData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/OutputFloat.h"
#include "math/Rotation3x3.h"

namespace {

VynObject* PointedObject(const VynValue* pointer) {
  const AData* data = pointer ? pointer->GetData() : nullptr;
  if (!data || data->GetNumberOfElements() < 1) return nullptr;
  const TObjectPtrData* elements = data->GetObjectPtrData();
  return elements ? elements[0].object : nullptr;
}

bvhinput::Pose PoseOf(const VynRefFrame* frame) {
  bvhinput::Pose pose;
  if (!frame) return pose;
  std::copy_n(frame->GetPosition(), 3, pose.position);
  std::copy_n(frame->GetAxes(), 9, pose.orientation);
  return pose;
}

}  // namespace

// Turns frame k of source into the segment's pose, with k counted from the first frame read. The
// data lies channel by channel in compatibility mode and frame by frame otherwise: with 6 channels
// and 100 frames, channel 4 of frame 2 is element 402 or element 16. Channels the joint lacks stay
// zero.
bvhinput::Pose VynInputBVH::PoseAtFrame(const BVHJointRecord& record, const bvhinput::Pose& parent, uint64_t k,
                                        const VynFloat* source) const {
  const size_t c = record.channels.size();
  const double* motion = source->GetData()->GetDoubleData();
  double values[6] = {};
  for (size_t i = 0; i < c && i < 6; ++i) values[i] = compatibility_ ? motion[i * frameCount_ + k] : motion[k * c + i];
  bvhinput::ChannelMap map;
  map.dofs = record.dofs;
  std::copy(record.axes, record.axes + 3, map.axes);
  const double* offset = nullptr;
  // The offset is taken from sRel, which already includes the translation scale; otherwise null is
  // passed on.
  if (TranslatesFromNode(record)) {
    const auto* sRel = dynamic_cast<const VynValue*>(record.node->FindMemberByName(ACollectedStr::Get("sRel")));
    if (sRel) offset = sRel->GetData()->GetDoubleData();
  }
  return bvhinput::ComputeSegmentPose(map, values, offset, parent);
}

// Makes the data update depend on the UpdDesign values of the model's mechanical objects other
// than segments, so that a design change there counts as a change to the data.
void VynInputBVH::DoLoad_LookUpDependencies() {
  if (constructModel_->IsOn()) {
    for (VynObject* object : CollectObjectsOfClass(model_, VynMechObject::RuntimeClass())) {
      if (object->IsKindOf(VynSeg::RuntimeClass())) continue;
      auto* folder = static_cast<VynFolder*>(object);
      if (auto* design = dynamic_cast<VynValue*>(folder->FindMemberByName(ACollectedStr::Get("UpdDesign"))))
        GetUpdData()->AddDependency(design);
    }
  }
  VynDataFileBase::DoLoad_LookUpDependencies();
}

// Gives for each record the indices of the markers on its segment. A frame or segment once found
// is kept in markerRecords_; a marker whose pointer leads to no frame is looked up and reported
// again on the next call. End sites have no segment and so get an empty list.
std::vector<std::vector<size_t>> VynInputBVH::MapMarkersToRecords() {
  std::vector<std::vector<size_t>> map(records_.size());
  for (size_t m = 0; m < markerRecords_.size(); ++m) {
    BVHMarkerRecord& marker = markerRecords_[m];
    if (!marker.frame) {
      VynObjectPtrVar* pointer = marker.marker->GetRefFramePtr();
      marker.frame = VynMechObject::AsRefFrameOrNull(PointedObject(pointer));
      if (!marker.frame)
        VynErrorInObject_IncompleteCppCodedError(pointer, "A marker does not point to an actual reference frame.", 3)
            .Report();
    }
    if (marker.frame && !marker.segment) marker.segment = dynamic_cast<VynSeg*>(marker.frame->GetBaseFrame());
    // A marker on no segment of the model gets no positions.
    if (!marker.segment) continue;
    for (size_t r = 0; r < records_.size(); ++r)
      if (records_[r].segment == marker.segment) map[r].push_back(m);
  }
  return map;
}

// Moves the model itself through the frames, reads measures and marker positions off it, and puts
// it back as it was. In compatibility mode the target is record.motion itself, which works because
// a joint's values for a frame are read before they are overwritten. With rotationFixByModel_ off,
// the angles stay those of the data and the model serves the markers.
void VynInputBVH::ProcessByModel() {
  const bool fix = rotationFixByModel_->IsOn();
  const std::vector<std::vector<size_t>> markersOf = MapMarkersToRecords();
  auto* globalRef = dynamic_cast<VynRefFrame*>(model_->FindMemberByName(ACollectedStr::Get("GlobalRef")));
  // The records that take part, and what the model held before.
  struct Posed {
    BVHJointRecord* record;
    VynFloat* target;
    double saved[7];
    double angles[3];
  };
  std::vector<Posed> posed;
  for (BVHJointRecord& record : records_) {
    VynFloat* target = compatibility_ ? record.motion : record.processedMotion;
    if (!record.segment || !record.linear || !record.orientation || !record.dof || !target || !record.motion) continue;
    // The loops below index the target by frame and channel, so a record whose target has another
    // size is left out.
    if (uint64_t(target->GetData()->GetNumberOfElements()) != frameCount_ * record.channels.size()) continue;
    Posed entry{&record, target, {}, {}};
    record.segment->GetPosCoords(entry.saved);
    record.orientation->GetPos(entry.angles);
    posed.push_back(entry);
  }
  AMechWalkSwitchOff walksOff;
  // The first frame keeps the file's own angles: the measures start from
  // them, as the study's drivers do at their load time.
  for (const Posed& entry : posed) {
    const BVHJointRecord& record = *entry.record;
    const double* motion = record.motion->GetData()->GetDoubleData();
    const size_t c = record.channels.size();
    for (int32_t slot = 0; slot < 3; ++slot) record.orientation->SetApproxPos(0.0, slot);
    // Freedom 3 is rotation slot 0, so freedom 5 goes into slot 2; translations are passed over.
    // The index is that of frame 0 in either layout.
    for (size_t i = 0; i < c; ++i)
      if (record.dofs[i] >= 3)
        record.orientation->SetApproxPos(motion[compatibility_ ? i * frameCount_ : i], record.dofs[i] - 3);
  }
  const size_t jointsCount = records_.size();
  for (uint64_t k = 0; k < frameCount_; ++k) {
    // Parents must come before their children here, because a child reads the pose its parent was
    // given earlier in this same frame. The node moves with the parent too, and has to be up to
    // date before the linear measure reads from it.
    for (const Posed& entry : posed) {
      BVHJointRecord& record = *entry.record;
      const bvhinput::Pose parent = PoseOf(record.parentSegment ? record.parentSegment : globalRef);
      const bvhinput::Pose pose = PoseAtFrame(record, parent, k, record.motion);
      double q[7];
      std::copy_n(pose.position, 3, q);
      AMath::Amatrix2eulerpar(pose.orientation, q + 3);
      record.segment->SetPosCoords(q);
      if (record.node) record.node->UpdatePos();
      const size_t c = record.channels.size();
      double* out = entry.target->GetData()->GetDoubleData();
      if (fix) {
        record.linear->UpdatePos();
        record.orientation->UpdatePos();
        double angles[3];
        record.orientation->GetPos(angles);
        // The measured angles become the starting point of the next frame. If one frame gives 179
        // degrees and the data then says -179, the second is measured as 181 and the driver sees
        // no jump. DOF is updated last because it gathers its values from the two measures.
        for (int32_t slot = 0; slot < 3; ++slot) record.orientation->SetApproxPos(angles[slot], slot);
        record.dof->UpdatePos();
        const double* values = record.channelValue->GetData()->GetDoubleData();
        for (size_t i = 0; i < c; ++i) out[compatibility_ ? i * frameCount_ + k : k * c + i] = values[i];
      } else if (!compatibility_) {
        const double* in = record.motion->GetData()->GetDoubleData();
        std::copy_n(in + k * c, c, out + k * c);
      }
    }
    for (size_t r = 0; r < jointsCount; ++r) {
      for (const size_t m : markersOf[r]) {
        const BVHMarkerRecord& marker = markerRecords_[m];
        // A marker's frame may be nested below its segment, so the chain of owners is brought up
        // to date before the position is read.
        VynRefFrame::UpdatePosAlongOwnerChain(marker.frame);
        double* pos = marker.marker->GetPos()->GetData()->GetDoubleData();
        // Frame k fills elements 3k to 3k + 2, so frame 2 needs at least 9 elements; a shorter
        // array gets no entry for that frame.
        if (uint64_t(marker.marker->GetPos()->GetData()->GetNumberOfElements()) < 3 * (k + 1)) continue;
        std::copy_n(marker.frame->GetPosition(), 3, pos + 3 * k);
      }
    }
  }
  // Back to the pose of before, the angles measured from the same branch.
  for (const Posed& entry : posed) entry.record->segment->SetPosCoords(entry.saved);
  for (const Posed& entry : posed) {
    BVHJointRecord& record = *entry.record;
    if (record.node) record.node->UpdatePos();
    for (int32_t slot = 0; slot < 3; ++slot) record.orientation->SetApproxPos(entry.angles[slot], slot);
    record.linear->UpdatePos();
    record.orientation->UpdatePos();
    record.dof->UpdatePos();
  }
  // End-site nodes have no entry in posed and still stand where the last frame put them.
  for (const BVHJointRecord& record : records_)
    if (!record.segment && record.node) record.node->UpdatePos();
  for (const BVHMarkerRecord& marker : markerRecords_)
    if (marker.frame) VynRefFrame::UpdatePosAlongOwnerChain(marker.frame);
}
