/*
 * Keeps one table of node makers, replaced whole by each SetDrawNodeMakers call.
 */
#include "VynModelLib/DrawNodeMakers.h"

namespace {

ADrawNodeMakers gMakers;

}  // namespace

void SetDrawNodeMakers(const ADrawNodeMakers& makers) { gMakers = makers; }

const ADrawNodeMakers& GetDrawNodeMakers() { return gMakers; }
