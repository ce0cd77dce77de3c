#pragma once
/// Float matrices of given sizes: "eye" (ones on the main diagonal, square
/// from one count, rectangular from two), "ones" and "zeros". Every result
/// is two-dimensional, a 1 x 1 result included.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunEye : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunEye)
  VynFunEye(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 2> signatures_{};  ///< members, not owned
};

class VynFunOnes : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunOnes)
  VynFunOnes(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 1> signatures_{};  ///< members, not owned
};

class VynFunZeros : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunZeros)
  VynFunZeros(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 1> signatures_{};  ///< members, not owned
};
