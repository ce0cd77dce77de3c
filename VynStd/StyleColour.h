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

  /// Refuses data that is not made of triples (SET.STY2, ends the load);
  /// an empty structure passes. Then moves every component outside [0, 1]
  /// (NaN included) to the nearer bound, 1 for NaN, with one SET.STY1
  /// notice per corrected colour, and runs the value's own check. Runs
  /// after each evaluation of the value's moment, so run-time colours are
  /// checked at every update.
  void ValidateObject() override;
  bool IsCheckedAtEveryUpdate() const override { return true; }
};

/// One colour: a 3-vector (0, 0, 0).
class VynRGB : public VynRGBs {
  VYN_RUNTIME_CLASS(VynRGB)

  VynRGB(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes, bool mostDerived = true);
  ~VynRGB() override;

  /// Sets the three components.
  void SetColour(double red, double green, double blue);
};
