/*
 * Works out how many element pairs two arguments form and which side repeats: 1 element against 5
 * gives 5 pairs.
 */
#include "VynStd/FnTruth.h"

namespace fn {

APairing PairArguments(const AData& first, const AData& second) {
  const int32_t c1 = first.GetNumberOfElements();
  const int32_t c2 = second.GetNumberOfElements();
  APairing p = c1 < c2 ? APairing{c1, &first, false, false} : APairing{c2, &second, false, false};
  if (c1 == 1) p = {c2, &second, true, false};
  if (c2 == 1) p = {c1, &first, p.repeatFirst, true};
  return p;
}

}  // namespace fn
