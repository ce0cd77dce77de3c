#pragma once
/// The value classes models declare their variables with: VynVar for a
/// number, VynVec3 for a point, VynMatrix for a table of numbers,
/// VynStringArray for a list of texts... Each fixes the shape its data starts
/// with and nothing else; the member attributes always come from the
/// declaration or the creating class.

#include "VynScript/ObjectPtrValue.h"
#include "VynScript/VynValueBasic.h"

#define VALUE_CLASS(Name, Base, ...)                                          \
  class Name : public Base {                                                  \
    VYN_RUNTIME_CLASS(Name)                                                   \
    Name(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes); \
    ~Name() override;                                                         \
  };
#define VALUE_SUBCLASS(Name, Base) VALUE_CLASS(Name, Base)
#include "VynScript/ValueClasses.def"
#undef VALUE_CLASS
#undef VALUE_SUBCLASS
