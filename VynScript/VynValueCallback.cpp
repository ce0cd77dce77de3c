#include "VynScript/VynValueCallback.h"

#include <algorithm>

void AVynUpdateEngine::Register(const ACallbackRecord& record) {
  const bool known =
      std::any_of(records_.begin(), records_.end(), [&](const ACallbackRecord& r) { return r.IsSame(record); });
  if (!known) records_.push_back(record);
}

void AVynUpdateEngine::CallAll() {
  // An operation may register further operations; they run in this pass
  // too. Registering may move the list: a record is read through before its
  // operation starts (Invoke copies the operation out first), and not after.
  // The objects lie apart in memory and a pass goes through hundreds: the
  // object a few records on is fetched while this operation runs, so its
  // operation does not start by waiting for it.
  constexpr size_t kAhead = 3;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (i + kAhead < records_.size()) __builtin_prefetch(records_[i + kAhead].GetObject());
    records_[i].Call();
  }
}
