#pragma once
/// "arrcat" joins one to ten arrays or scalars of one value type along
/// their first index; "flatten" gives all elements of its argument as one
/// row. Their signatures are generated: one per value class and argument
/// count, named by the class's stem and the count ("FloatFunction3").

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunArrayCat : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunArrayCat)
  VynFunArrayCat(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 60> signatures_{};  ///< members, not owned
};

class VynFunArrayFlatten : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunArrayFlatten)
  VynFunArrayFlatten(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 6> signatures_{};  ///< members, not owned
};
