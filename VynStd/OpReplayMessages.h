#pragma once
/// The message of a replay that finds a step not recorded in the current state.

#include <cstdint>

#include "base/MessageClass.h"
#include "base/UsrMsg.h"

class VynObject;

/// Type 5, owned by the replay operation.
class AErrorInOperationReplay : public AUsrIO::AStdUsrMsg {
  OSMIRA_MESSAGE_CLASS()

 public:
  AErrorInOperationReplay(const VynObject* operation, int32_t step);
};
