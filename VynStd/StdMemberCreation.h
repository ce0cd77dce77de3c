#pragma once
/// The members of the standard library's common classes, for code that does
/// not include their headers; as VynScript/MemberCreation.h does for the
/// core's.

#include "VynScript/MemberCreation.h"

class VynRGB;
class VynStyleDrawLineCap;

VynRGB* NewRGBMember(const AMemberDeclaration& declaration);
VynStyleDrawLineCap* NewStyleDrawLineCapMember(const AMemberDeclaration& declaration);
