/*
 * Holds a joint drawing's colour and six sizes, makes its scene node and adds its extent to the
 * scene's box. The owner joint is looked up once, at construction, and may be absent. Sizes are
 * read from the members at each call, so values written later count without further steps.
 */
#include "VynModelLib/VynDrawStdJoint.h"

#include <algorithm>

#include "VynModelLib/DrawNodeMakers.h"
#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/MemberCreation.h"
#include "VynScript/VynValueClasses.h"
#include "VynStd/FnParamSupport.h"
#include "VynStd/StyleColour.h"

VYN_IMPLEMENT_CLASS(VynDrawStdJoint)

VynDrawStdJoint::VynDrawStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)), joint_(dynamic_cast<VynStdJoint*>(owner)) {
  using M = AMemberAttributes;
  rgb_ = NewMember<VynRGB>({this, "RGB", M::Optional, M::ModelSceneVar, M::Normal});
  rgb_->SetColour(0.65, 0.65, 0.65);
  // The order fixes the indices behind the named getters: GetL1 reads sizes_[2].
  const char* names[kSizeCount] = {"D", "L", "L1", "L2", "G1", "G2"};
  for (int i = 0; i < kSizeCount; ++i) {
    sizes_[i] = NewMember<VynVar>({this, names[i], M::Optional, M::Const, M::Normal});
    sizes_[i]->GetData()->SetDouble(0.0, 0);
  }
  GetAcceptedOwners().Add(VynStdJoint::RuntimeClass(), true);
}

VynDrawStdJoint::~VynDrawStdJoint() = default;

asg::ASGCompositeObject* VynDrawStdJoint::CreateSceneNode(asg::ASGContainer* container, asg::ASGCompositeObject* parent,
                                                          bool flag) {
  if (const auto make = GetDrawNodeMakers().stdJoint) {
    asg::ASGCompositeObject* node = make(*this, container, parent, flag);
    CreateMemberSceneNodes(container, node);
    return node;
  }
  return VynDrawObject::CreateSceneNode(container, parent, flag);
}

const VynRuntimeClass* VynDrawStdJoint::GetJointClass() const { return joint_ ? joint_->GetRuntimeClass() : nullptr; }

double VynDrawStdJoint::GetSizeValue(int index) const { return fnparam::FloatOf(sizes_[index], 0.0); }

double VynDrawStdJoint::GetModelSize(int index) const {
  return sizes_[index]->IsDefinedInModel() ? GetSizeValue(index) : 0.0;
}

std::array<double, 3> VynDrawStdJoint::GetRGBValue() const {
  const std::span<const double> v = fnparam::FloatsOf(rgb_);
  // Components the member lacks keep the default grey: a lone 0.2 gives (0.2, 0.65, 0.65).
  std::array<double, 3> out{0.65, 0.65, 0.65};
  for (size_t k = 0; k < 3 && k < v.size(); ++k) out[k] = v[k];
  return out;
}

// Widens the caller's box, and leaves it alone without a joint, a first frame or a position.
void VynDrawStdJoint::GetBoundingBox(double min[3], double max[3]) {
  if (!joint_) return;
  const auto* frames = joint_->GetRefFramesMember()->GetData();
  const VynRefFrame* first =
      frames->GetNumberOfElements() > 0 ? VynMechObject::AsRefFrameOrNull(frames->At(0).object) : nullptr;
  const double* centre = first ? first->GetPosition() : nullptr;
  if (!centre) return;
  // With L = 0.2, L1 = L2 = 0.1 and G1 = G2 = 0.05 the sum is 0.5, and the box reaches 0.25 to
  // each side.
  const double a = 0.5 * (GetL2() + GetL1() + GetL() + GetG1() + GetG2());
  for (int i = 0; i < 3; ++i) {
    min[i] = std::min(min[i], centre[i] - a);
    max[i] = std::max(max[i], centre[i] + a);
  }
}
