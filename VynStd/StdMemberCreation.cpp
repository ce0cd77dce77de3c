/*
 * Instantiates NewMember for two style classes here, where their full definitions are included.
 */
#include "VynStd/StdMemberCreation.h"

#include "VynStd/StyleColour.h"
#include "VynStd/StyleFolder.h"

VynRGB* NewRGBMember(const AMemberDeclaration& d) { return NewMember<VynRGB>(d); }

VynStyleDrawLineCap* NewStyleDrawLineCapMember(const AMemberDeclaration& d) {
  return NewMember<VynStyleDrawLineCap>(d);
}
