#pragma once
/// How the style classes create their members: Optional, at the moment
/// given, appearance Normal, stamped with the member class's record. For
/// the style .cpp files only.

#include "VynScript/MemberCreation.h"
#include "VynStd/FnParamSupport.h"

namespace stylemember {

template <class T>
T* NewStyleMember(VynFolder* owner, const char* name, TEvaluationMoment moment) {
  return NewMember<T>({owner, name, AMemberAttributes::Optional, moment});
}

}  // namespace stylemember
