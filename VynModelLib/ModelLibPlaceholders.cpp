/*
 * Expands each row of ModelLibPlaceholders.def into a VYN_IMPLEMENT_CLASS.
 */
#include "VynModelLib/ModelLibPlaceholders.h"

#include "VynScript/ClassRecordImpl.h"

#define VYN_PLACEHOLDER(Name) VYN_IMPLEMENT_CLASS(Name)
#include "VynModelLib/ModelLibPlaceholders.def"
#undef VYN_PLACEHOLDER
