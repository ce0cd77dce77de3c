#pragma once
/// The string value of members that hold object search strings: the name
/// patterns with which output definitions, chart axes and similar objects
/// find objects. A class of its own so that models can declare such members
/// and documentation can name it; it behaves exactly as VynString.

#include "VynScript/VynValueBasic.h"

class VynObjectSearchString : public VynString {
  VYN_RUNTIME_CLASS(VynObjectSearchString)

  /// As VynString's; the factory passes no shape.
  VynObjectSearchString(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                        const int32_t* dimensions = nullptr);
  ~VynObjectSearchString() override;
};
