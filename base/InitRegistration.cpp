#include "base/InitRegistration.h"

#include <algorithm>

AInitRegistration::AInitRegistration(Function function, int32_t priority) : function_(function), priority_(priority) {
  AInitRegistrationList& list = InitRegistrationList();
  auto before = std::find_if(list.begin(), list.end(),
                             [priority](const AInitRegistration* r) { return r->GetPriority() > priority; });
  list.insert(before, this);
}

AInitRegistrationList& InitRegistrationList() {
  static AInitRegistrationList list;
  return list;
}

void CallInitRegistrations(AInitRegistrationList& list) {
  // By index: a called function may insert into the list.
  for (size_t i = 0; i < list.size(); ++i) {
    if (AInitRegistration::Function f = list[i]->GetFunction()) f();
  }
}
