#pragma once
/// "repmat(Repeat, Value)" stacks Repeat copies of Value along its first
/// dimension; "repmat(RepeatRows, RepeatCols, Value)" tiles a scalar,
/// vector (a column) or matrix into a larger matrix. Float, Int, Enum and
/// ObjectPtr values.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunRepMat : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunRepMat)
  VynFunRepMat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 8> signatures_{};  ///< members, not owned
};
