// The process-wide operation host.
#include "VynScript/OperationHost.h"

namespace {

AOperationHost gDetached;
AOperationHost* gHost = nullptr;

}  // namespace

AOperationHost& GetOperationHost() { return gHost ? *gHost : gDetached; }

void SetOperationHost(AOperationHost* host) { gHost = host; }
