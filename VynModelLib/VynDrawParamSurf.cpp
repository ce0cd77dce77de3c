/*
 * Sets up two rigid drawings, one for a parametric surface and one for an STL file, and leaves the
 * making of their scene nodes to registered maker functions. The constructors write the defaults
 * straight into the members, and the getters turn member data into plain arrays for whoever draws.
 * The STL drawing also checks its file once the name has been evaluated. Both report a bounding
 * box that is a single point, whatever the size of the shape.
 */
#include "VynModelLib/VynDrawParamSurf.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/VynSurface.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/FileMessages.h"
#include "VynScript/FileValue.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/Parser/FileData.h"
#include "VynScript/SwitchValue.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"
#include "math/Rotation3x3.h"

VYN_IMPLEMENT_CLASS(VynDrawParamSurf)
VYN_IMPLEMENT_CLASS(VynDrawSTL)

namespace {

using M = AMemberAttributes;

// Overwrites both corners with the drawing's default position, so the result has no extent and the
// caller's earlier values are lost.
void AtPosition(const VynDrawObjectRigid& drawing, double min[3], double max[3]) {
  const auto p = drawing.GetDefaultPosition();
  for (int i = 0; i < 3; ++i) min[i] = max[i] = p[i];
}

}  // namespace

// ---- VynDrawParamSurf ----

VynDrawParamSurf::VynDrawParamSurf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)),
      wireFrameOnOff_(NewMember<VynSwitchVar>({this, "WireFrameOnOff", M::Optional, M::Const, M::Normal})),
      surface_(dynamic_cast<VynParamSurf*>(owner)) {
  // The list is cleared first so that a VynParamSurf is the only owner class left in it. For an
  // owner of another class the dynamic_cast above leaves surface_ null.
  GetAcceptedOwners().Clear();
  GetAcceptedOwners().Add(VynParamSurf::RuntimeClass(), true);
  fnparam::SetEnumValue(wireFrameOnOff_, 0);
  GetRGB()->SetColour(0.65, 0.65, 0.65);
}

VynDrawParamSurf::~VynDrawParamSurf() = default;

// The node has to exist before the member nodes, which are hung below it. Without a registered
// maker the call goes to the base class.
asg::ASGCompositeObject* VynDrawParamSurf::CreateSceneNode(asg::ASGContainer* container,
                                                           asg::ASGCompositeObject* parent, bool flag) {
  if (const auto make = GetDrawNodeMakers().paramSurf) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

// Asks VynFolder directly and adds one for this drawing's own node, so a count added by a class in
// between does not enter.
uint32_t VynDrawParamSurf::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

void VynDrawParamSurf::GetBoundingBox(double min[3], double max[3]) { AtPosition(*this, min, max); }

std::array<double, 3> VynDrawParamSurf::GetScale() const { return fnparam::ThreeOf(GetScaleXYZ()); }

bool VynDrawParamSurf::IsWireFrameOn() const { return wireFrameOnOff_->IsOn(); }

// ---- VynDrawSTL ----

VynDrawSTL::VynDrawSTL(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool)
    : VynDrawObjectRigidFormatted(owner, name, std::move(attributes)),
      fileName_(NewMember<VynFileVar>({this, "FileName", M::Obligatory, M::Const, M::Normal})),
      relPos_(NewMember<VynVec3>({this, "RelPos", M::Optional, M::RuntimeVar, M::Normal})),
      relRotMat_(NewMember<VynMat33>({this, "RelRotMat", M::Optional, M::RuntimeVar, M::Normal})) {
  // The defaults leave the triangles where the frame puts them: no offset, no rotation and a scale
  // of 1. In the nine matrix entries, k % 4 == 0 picks 0, 4 and 8, the diagonal.
  for (int32_t k = 0; k < 3; ++k) relPos_->GetData()->SetDouble(0.0, k);
  for (int32_t k = 0; k < 9; ++k) relRotMat_->GetData()->SetDouble(k % 4 == 0 ? 1.0 : 0.0, k);
  GetRGB()->SetColour(0.65, 0.65, 0.65);
  for (int32_t k = 0; k < 3; ++k) GetScaleXYZ()->GetData()->SetDouble(1.0, k);
}

VynDrawSTL::~VynDrawSTL() = default;

std::string VynDrawSTL::GetFilePath() const { return std::string(fileName_->GetData()->GetFileName(0).Str()); }

// The base class checks first, and its answer is returned whatever the file test finds. The test
// waits for the moment of FileName because the path is not evaluated before it.
bool VynDrawSTL::ValidateValuesOfMoment(TEvaluationMoment moment) {
  const bool reacted = VynDrawObjectRigidFormatted::ValidateValuesOfMoment(moment);
  if (moment == fileName_->GetMemberAttributes().GetEvalMoment()) {
    // With an error code, exists returns false instead of throwing. A path that cannot be queried
    // is therefore reported in the same way as a missing file.
    std::error_code error;
    const bool exists = std::filesystem::exists(GetFilePath(), error);
    if (!exists || error) AErrorInFile(fileName_, "STL file is not found.\n", 0, int32_t{5}).Report();
  }
  return reacted;
}

// Follows the same steps as the surface drawing, with the maker registered for STL files.
asg::ASGCompositeObject* VynDrawSTL::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                     bool flag) {
  if (const auto make = GetDrawNodeMakers().stl) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObjectRigidFormatted::CreateSceneNode(container, parent, flag);
}

uint32_t VynDrawSTL::CountSceneNodes() const { return 1u + VynFolder::CountSceneNodes(); }

void VynDrawSTL::GetBoundingBox(double min[3], double max[3]) { AtPosition(*this, min, max); }

std::array<double, 3> VynDrawSTL::GetRelPos() const { return fnparam::ThreeOf(relPos_); }

// The result starts as the unit rotation (1, 0, 0, 0) and keeps that value if the matrix holds
// fewer than nine numbers, so the conversion never reads past the data.
std::array<double, 4> VynDrawSTL::GetRelOrientation() const {
  const std::span<const double> m = fnparam::FloatsOf(relRotMat_);
  std::array<double, 4> e{1.0, 0.0, 0.0, 0.0};
  if (m.size() >= 9) AMath::Amatrix2eulerpar(m.data(), e.data());
  return e;
}
