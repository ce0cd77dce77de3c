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
  for (size_t i = 0; i < records_.size(); ++i) records_[i].Call();
}
