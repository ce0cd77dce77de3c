#pragma once
/// The comparison functions "eqfun", "neqfun", "ltfun", "lteqfun", "gtfun"
/// and "gteqfun": element by element 1 where the relation holds, else 0.
/// The equality functions also compare strings, enumeration states (by
/// integer value) and object pointers (by complete name).

#include "VynStd/StdPlaceholders.h"

class AData;
class VynInt;

class VynFunEq : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunEq)
  VynFunEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunNotEq : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunNotEq)
  VynFunNotEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunLessThan : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunLessThan)
  VynFunLessThan(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunLessThanEq : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunLessThanEq)
  VynFunLessThanEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunGreaterThan : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunGreaterThan)
  VynFunGreaterThan(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunGreaterThanEq : public VynFunLogical {
  VYN_RUNTIME_CLASS(VynFunGreaterThanEq)
  VynFunGreaterThanEq(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

/// Object pointers paired as the comparisons pair, equal when the complete
/// names of the objects are equal (no object: the empty name); Return gets
/// 1 for equal (resp. different) pairs.
void CompareObjectPtrDataEqual(const AData& first, const AData& second, VynInt* ret);
void CompareObjectPtrDataNotEqual(const AData& first, const AData& second, VynInt* ret);
