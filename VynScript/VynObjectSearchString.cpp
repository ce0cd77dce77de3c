#include "VynScript/VynObjectSearchString.h"

#include "VynScript/ClassRecordImpl.h"

VYN_IMPLEMENT_CLASS(VynObjectSearchString)

VynObjectSearchString::VynObjectSearchString(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes,
                                             const int32_t* dimensions)
    : VynString(owner, name, std::move(attributes), dimensions) {}

VynObjectSearchString::~VynObjectSearchString() = default;
