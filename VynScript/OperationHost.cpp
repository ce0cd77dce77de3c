// The process-wide operation host.
#include "VynScript/OperationHost.h"

namespace {

AOperationHost gDetached;
AOperationHost* gOperationHost = nullptr;

}  // namespace

AOperationHost& GetOperationHost() { return gOperationHost ? *gOperationHost : gDetached; }

void SetOperationHost(AOperationHost* host) { gOperationHost = host; }
