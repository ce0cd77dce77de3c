// The joint drawing's size members.
#include "VynModelLib/VynDrawStdJoint.h"

#include "VynModelLib/ModelLibPlaceholders.h"
#include "VynScript/ClassRecordImpl.h"
#include "VynScript/VynValueClasses.h"

VYN_IMPLEMENT_CLASS(VynDrawStdJoint)

VynDrawStdJoint::VynDrawStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
    : VynDrawObject(owner, name, std::move(attributes)) {
  using M = AMemberAttributes;
  const char* names[kSizeCount] = {"D", "L", "L1", "L2", "G1", "G2"};
  for (int i = 0; i < kSizeCount; ++i)
    sizes_[i] = NewMember<VynVar>({this, names[i], M::Optional, M::Const, M::Normal});
}

VynDrawStdJoint::~VynDrawStdJoint() = default;
