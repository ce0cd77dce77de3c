/* The extension function of the call benchmark: Return = a * s, element by
 * element over the element storage, for any element count. */
#include "extensions/include/osmira/IOsmira.h"

bool Scale(IAData* ret, IAData** args) {
  const double* a = args[0]->vtbl->GetFloatElementsConst(args[0]);
  double s = 0.0;
  double* out = ret->vtbl->GetFloatElements(ret);
  const int n = ret->vtbl->GetNElements(ret);
  if (!a || !out || args[0]->vtbl->GetNElements(args[0]) != n) return false;
  if (args[1]->vtbl->GetFloat(args[1], &s, 0) != IOsmira_kDataOk) return false;
  for (int i = 0; i < n; ++i) out[i] = a[i] * s;
  return true;
}
