#pragma once
// The filtering of one imported value into its filtered twin, shared by the
// motion-file inputs.

#include <cstdint>

class VynFloat;
class VynFunLinFilterBase;

/// Copies source into target when both exist with equal element counts,
/// through filter's first signature along dimension when there is a
/// filter. A filter result of another size is reported on target with
/// sizeMessage (type 4), and the source is copied unfiltered.
void FilterValueInto(const VynFloat* source, VynFloat* target, VynFunLinFilterBase* filter, int32_t dimension,
                     const char* sizeMessage);
