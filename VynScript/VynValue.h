#pragma once
/// Base of every typed value. The object model sets only what folders and
/// the tree walks read of a value: its is-value mark.

#include "VynScript/VynObject.h"

class VynValue : public VynRealObject {
  VYN_RUNTIME_CLASS(VynValue)

  VynValue(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes)
      : VynRealObject(owner, name, std::move(attributes)) {
    MarkValue();
  }
};
