#pragma once
/// One-dimensional ranges: "iarr" integers from a start to an end value
/// (step 1 or a given step), "farr" a count of floats from a start value by
/// a positive step, "linspace" a count of floats spread evenly from a start
/// to a stop value, both included.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunIntArray : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunIntArray)
  VynFunIntArray(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 2> signatures_{};  ///< members, not owned
};

class VynFunVector : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunVector)
  VynFunVector(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 1> signatures_{};  ///< members, not owned
};

class VynFunLinspace : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunLinspace)
  VynFunLinspace(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 4> signatures_{};  ///< members, not owned
};
