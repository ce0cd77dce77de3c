#include "VynScript/VynValue.h"

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_CLASS(VynValue)
