#pragma once
/// The colour value classes the style folders declare their colour members
/// with: VynRGBs, any structure of (red, green, blue) triples stored row
/// after row, and VynRGB, one triple. Components lie in [0, 1].

#include "VynScript/VynValueBasic.h"
#include "VynStd/StdClassTable.h"

/// Colours of any shape whose last extent is 3; starts without elements.
class VynRGBs : public VynFloat {
  VYN_RUNTIME_CLASS(VynRGBs)

  VynRGBs(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynRGBs() override;
};

/// One colour: a 3-vector (0, 0, 0).
class VynRGB : public VynRGBs {
  VYN_RUNTIME_CLASS(VynRGB)

  VynRGB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynRGB() override;

  /// Sets the three components.
  void SetColour(double red, double green, double blue);
};
