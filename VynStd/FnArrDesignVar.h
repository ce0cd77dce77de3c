#pragma once
/// "DesignVar(Arg)" answers its argument unchanged; what it changes is the
/// moment: the function object carries the DesignVar moment, so a value
/// whose expression calls it (directly, or through operators and braced
/// lists) is evaluated with the design variables, after the constants, and
/// again whenever a study updates its design variables.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunDesignVar : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunDesignVar)
  VynFunDesignVar(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 6> signatures_{};  ///< members, not owned
};
