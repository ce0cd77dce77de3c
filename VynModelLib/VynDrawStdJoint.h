#pragma once
/// The drawing of a joint. It holds the sizes the joint's drawing is made
/// with; a joint gives those the model leaves open after each load. It draws
/// nothing of its own yet.

#include "VynModelLib/ModelLibClasses.h"
#include "VynStd/DrawObject.h"

class VynVar;

class VynDrawStdJoint : public VynDrawObject {
  VYN_RUNTIME_CLASS(VynDrawStdJoint)

  VynDrawStdJoint(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
  ~VynDrawStdJoint() override;

  /// The size members in the order D, L, L1, L2, G1, G2.
  static constexpr int kSizeCount = 6;
  VynVar* GetSize(int index) const { return sizes_[index]; }

 private:
  VynVar* sizes_[kSizeCount];
};
