/*
 * Keeps a borrowed pointer in a plain global, without locking; the returned former one lets a
 * caller restore it.
 */
#include "VynScript/Parser/DataObjectAccess.h"

namespace {
const ADataObjectAccess* installed = nullptr;
}  // namespace

const ADataObjectAccess* GetDataObjectAccess() { return installed; }

const ADataObjectAccess* SetDataObjectAccess(const ADataObjectAccess* access) {
  const ADataObjectAccess* before = installed;
  installed = access;
  return before;
}
