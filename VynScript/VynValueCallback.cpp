#include "VynScript/VynValueCallback.h"

#include <algorithm>

void AVynUpdateEngine::Register(const ACallbackRecord& record) {
  const bool known = std::any_of(records_.begin(), records_.end(),
                                 [&](const std::unique_ptr<ACallbackRecord>& r) { return r->IsSame(record); });
  if (!known) records_.push_back(std::make_unique<ACallbackRecord>(record));
}

void AVynUpdateEngine::CallAll() {
  // An operation may register further operations; they run in this pass too.
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->Call();
}
