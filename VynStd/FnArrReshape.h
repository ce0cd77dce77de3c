#pragma once
/// "reshape(Arg, NewSizes)": the elements of Arg in their storage order
/// under the extents listed in NewSizes (a one-dimensional integer array).
/// One signature per value class.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunArrayReshape : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunArrayReshape)
  VynFunArrayReshape(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 6> signatures_{};  ///< members, not owned
};
