#pragma once
/// The logical functions: "bool" and "not" map every element of one
/// argument to 1 or 0; "andfun" and "orfun" combine two arguments element
/// by element. All four answer Int data of 0 and 1.

#include "VynStd/StdPlaceholders.h"

class VynFunBool : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunBool)
  VynFunBool(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunNot : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunNot)
  VynFunNot(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunAnd : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunAnd)
  VynFunAnd(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunOr : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunOr)
  VynFunOr(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};
