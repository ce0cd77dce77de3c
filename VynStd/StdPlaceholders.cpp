/*
 * Expands the placeholder list into class implementations, using a separate macro for classes
 * without a factory.
 */
#include "VynStd/StdPlaceholders.h"

#include "VynScript/ClassRecordImpl.h"

#define VYN_PLACEHOLDER(Name) VYN_IMPLEMENT_CLASS(Name)
#define VYN_PLACEHOLDER_NO_FACTORY(Name) VYN_IMPLEMENT_RUNTIME_CLASS(Name)
#include "VynStd/StdPlaceholders.def"
#undef VYN_PLACEHOLDER
#undef VYN_PLACEHOLDER_NO_FACTORY
