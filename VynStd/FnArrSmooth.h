#pragma once
/// Smooth transitions of every element v of a Float Value between Edge1
/// and Edge2: "smootherstep" rises from 0 to 1 along 6x^5 - 15x^4 + 10x^3 of
/// the normalised position x; "smoothramp" follows the same polynomial of
/// half that position up to 0.5 at Edge2 and continues as a straight line
/// without upper limit. The result has Value's shape.

#include <array>

#include "VynStd/FnArrBase.h"

class VynFunSmootherstep : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunSmootherstep)
  VynFunSmootherstep(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 4> signatures_{};  ///< members, not owned
};

class VynFunSmoothramp : public VynFunInit {
  VYN_RUNTIME_CLASS(VynFunSmoothramp)
  VynFunSmoothramp(VynFolder* owner, ACollectedStr name, AMemberAttributes attributes);

 private:
  std::array<VynMonoFunction*, 4> signatures_{};  ///< members, not owned
};

/// The two element maps for edges e1 and e2, in the order of operations
/// the results are defined by (no guard on the divisions).
double CalcSmootherstep(double e1, double e2, double v);
double CalcSmoothramp(double e1, double e2, double v);
