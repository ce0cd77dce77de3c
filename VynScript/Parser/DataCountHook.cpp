/*
 * Keeps the hook in one plain global pointer, without locking; null drops reports.
 */
#include "VynScript/Parser/DataCountHook.h"

namespace {

void (*gHook)(VynValue&) = nullptr;

}  // namespace

void SetDataCountChangedHook(void (*hook)(VynValue& value)) { gHook = hook; }

void ReportDataCountChanged(VynValue& value) {
  if (gHook) gHook(value);
}
