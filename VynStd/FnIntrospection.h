#pragma once
/// The introspection functions: "NameOf", "CompleteNameOf" and "ClassNameOf"
/// answer about the object the argument names (the value a plain reference
/// names, or the object an object pointer holds); "DimOf", "SizesOf" and
/// "NumElemOf" about the shape of the argument's data.

#include "VynStd/StdPlaceholders.h"

class VynFunNameOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunNameOf)
  VynFunNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunCompleteNameOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunCompleteNameOf)
  VynFunCompleteNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunClassNameOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunClassNameOf)
  VynFunClassNameOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunDimOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunDimOf)
  VynFunDimOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunSizesOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunSizesOf)
  VynFunSizesOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

class VynFunNumElemOf : public VynFunInfo {
  VYN_RUNTIME_CLASS(VynFunNumElemOf)
  VynFunNumElemOf(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);
};

/// The object an argument names: for object-pointer data the object of its
/// only element (none when it has no element or several; several sets
/// *several), else the value that owns the data (none for the result of any
/// other expression).
const VynObject* FindNamedObject(const AData& argument, bool* several);
