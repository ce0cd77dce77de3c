#pragma once
/// The conditional "iffun(Condition, Result1, Result2)": element by element
/// the element of Result1 where the condition holds, else that of Result2.

#include "VynStd/StdPlaceholders.h"

class VynFunIf : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunIf)
  VynFunIf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};
