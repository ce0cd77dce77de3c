#pragma once
/// The data interface that extension functions see (the public header
/// extensions/include/osmira/IOsmira.h, whose slot order is binary
/// interface). Its operations answer 0 or a negative IAError code; the codes
/// reach extensions unchanged.

#include "extensions/include/osmira/IOsmira.h"

namespace IOsmira {

/// The implementation side of the interface, between it and the data classes.
class ADataBaseImpl : public IAData {
 protected:
  ~ADataBaseImpl() = default;
};

}  // namespace IOsmira
